/*
 * Unpacks the embedded PNG and lets GdkPixbuf scale it while decoding.
 */
#include "shell/brand_icon.hpp"

#include "shell/embedded.hpp"

#include <gio/gio.h>

namespace q7::shell {

Ref<GdkPixbuf> brand_icon(int pixels)
{
    const std::string png = read_embedded(icon_files(), "/korvane-launcher.png").value_or("");
    // The stream borrows the bytes without copying them, so the string must outlive it.
    const Ref<GInputStream> stream(
        g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr));
    return Ref<GdkPixbuf>(gdk_pixbuf_new_from_stream_at_scale(stream.get(), pixels, pixels, TRUE, nullptr, nullptr));
}

} // namespace q7::shell
