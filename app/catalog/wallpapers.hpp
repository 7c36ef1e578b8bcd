#pragma once

// Wallpapers of the maker's catalog behind the window: which entries have a picture that fits, the picked or daily
// one, and its file in the cache that pages see under the `q7bg` scheme.

#include "app/catalog/hub_pages.hpp"

namespace q7::app {

struct WallpaperImage {
    std::string url;
    std::uint32_t width = 0;
};

/// The entry's large landscape picture on the maker's file host, at least 1280 and at most `max_width` wide.
std::optional<WallpaperImage> pick_wallpaper_image(const content::HubItem& item, std::uint32_t max_width);

/// The id without "wallpapers:", its first hundred characters in lower-case letters, digits and "-", and ".jpg".
std::string wallpaper_cache_name(std::string_view id);

/// The `n`th of `count` daily choices for the local day of `time`, which moves on at midnight.
std::size_t daily_index(Timestamp time, std::size_t count);

struct BgCurrent {
    /// Under the `q7bg` scheme.
    std::string url;
    std::string id;
    std::string title;
    std::string source_url;
};
Q7_RECORD(BgCurrent, url, id, title, source_url);

/// One page of wallpapers, from 1; those whose picture does not fit are left out.
Result<std::vector<HubCard>> bg_list(AppState& app, const std::optional<std::uint32_t>& page);
/// The wallpaper that the settings ask for, downloaded into the cache when it is not there yet. None when they ask
/// for none.
Result<std::optional<BgCurrent>> bg_current(AppState& app);

void register_wallpaper_commands(class Commands& commands);

} // namespace q7::app
