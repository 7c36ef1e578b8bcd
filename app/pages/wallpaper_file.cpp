/*
 * Reads cached wallpapers for pages: the URL's path is cut down to a file name, the name is
 * checked, and the type is told from the bytes read. The check comes before the name is joined to
 * the folder, so a slash or a dot in the stem never reaches the file system.
 */
#include "app/pages/wallpaper_file.hpp"

#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::app {
namespace {

// Includes the suffix, which leaves 116 characters for the stem.
constexpr std::size_t max_name_length = 120;
// A RIFF file starts with a tag of four bytes and a size of four; the name of the format follows.
constexpr std::size_t riff_header_size = 8;

bool is_wallpaper_name(std::string_view name)
{
    const auto stem = text::strip_suffix(name, ".jpg");
    return stem && name.size() <= max_name_length && !text::has_char_outside(*stem, "-") &&
           std::ranges::none_of(*stem, text::is_upper);
}

std::string_view image_type(std::string_view bytes)
{
    if (bytes.starts_with("\x89PNG")) {
        return "image/png";
    }
    // The size is tested first because `substr` throws when it starts beyond the end.
    const bool is_webp = bytes.size() > riff_header_size && bytes.substr(riff_header_size).starts_with("WEBP");
    return is_webp ? "image/webp" : "image/jpeg";
}

} // namespace

fs::path wallpaper_dir(const fs::path& home)
{
    return home / "cache" / "wallpaper";
}

std::optional<WallpaperFile> read_wallpaper_file(const fs::path& home, std::string_view url_path)
{
    const auto name = text::trim_start(url_path.substr(0, url_path.find_first_of("?#")), "/");
    if (!is_wallpaper_name(name)) {
        return std::nullopt;
    }
    auto bytes = os::read_file(wallpaper_dir(home) / name);
    if (!bytes) {
        return std::nullopt;
    }
    // Has to be found before the bytes are moved away. The view stays valid, as it refers to a
    // literal.
    const auto content_type = image_type(*bytes);
    return WallpaperFile{content_type, std::move(*bytes)};
}

} // namespace q7::app
