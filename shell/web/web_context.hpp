#pragma once

#include "shell/glib/handles.hpp"

#include <webkit2/webkit2.h>

#include <filesystem>

namespace q7::shell {

struct WebFolders {
    /// The launcher's data folder, which holds the wallpapers.
    std::filesystem::path home;
    /// Cookies and local storage.
    std::filesystem::path storage;
    std::filesystem::path cache;
};

/// What all web views share: sandboxed web processes, the embedded pages under `app:` and the wallpapers under `q7bg:`.
Ref<WebKitWebContext> make_web_context(const WebFolders& folders);

} // namespace q7::shell
