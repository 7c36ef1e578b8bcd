#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace q7::app {

struct WallpaperFile {
    /// By the file's first bytes: every wallpaper is named ".jpg", whatever it holds.
    std::string_view content_type;
    std::string bytes;
};

/// The folder whose images pages see as `q7bg://localhost/<name>`.
std::filesystem::path wallpaper_dir(const std::filesystem::path& home);

/// The cached wallpaper that the path of such a URL names. Nothing for a missing file, and for any name that is not
/// made of lower-case letters, digits and hyphens followed by ".jpg".
std::optional<WallpaperFile> read_wallpaper_file(const std::filesystem::path& home, std::string_view url_path);

} // namespace q7::app
