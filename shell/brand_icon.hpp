#pragma once

#include "shell/glib/handles.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace q7::shell {

/// The product's icon as a square of `pixels`, in 8-bit RGBA. Null if the image cannot be decoded.
Ref<GdkPixbuf> brand_icon(int pixels);

} // namespace q7::shell
