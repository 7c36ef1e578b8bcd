/*
 * Turns the background setting into a picture file in the local cache and an address that pages
 * can load. `bg_current` takes the picked entry, or one of the popular entries by the local date,
 * and downloads its picture if the cache has no file of that name. `bg_list` offers pages of the
 * same search. Both judge a picture by `pick_wallpaper_image`, so an entry listed there meets the
 * same width limit when it is later picked. Daily candidates stay in the app state for an hour.
 */
#include "app/catalog/wallpapers.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/settings.hpp"
#include "app/pages/wallpaper_file.hpp"
#include "app/toolsave/tool_download.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/sanitize.hpp"
#include "q7-content/links.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <algorithm>
#include <cstdio>

namespace q7::app {
namespace {

using namespace content;

constexpr std::string_view wallpaper_prefix = "wallpapers:";
constexpr std::size_t max_name_chars = 100;
constexpr std::uint32_t min_width = 1280;
constexpr std::uint32_t max_width = 8000;
/// Smaller, for a picture that the player did not choose.
constexpr std::uint32_t max_daily_width = 3840;
constexpr std::uint32_t max_list_page = 50;
constexpr std::uint32_t cards_per_page = 24;
constexpr std::uint32_t daily_candidates = 50;
constexpr auto daily_lifetime = std::chrono::seconds(3600);
constexpr std::uint64_t max_image_bytes = 40ULL * 1024 * 1024;
constexpr std::size_t cached_wallpapers = 6;
constexpr std::size_t max_title_chars = 120;
/// 0001-01-01 is day 1.
constexpr std::int64_t days_before_1970 = 719163;

struct DailyList {
    Guarded<std::optional<std::pair<Clock::time_point, std::vector<HubItem>>>> list;
};

std::uint32_t whole_number(const json::Value* value)
{
    const auto number = value ? value->u64() : std::nullopt;
    return number && *number <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(*number) : 0;
}

HubQuery wallpaper_query(std::uint32_t page, std::uint32_t limit)
{
    return {.sub = {"wallpapers"}, .sort = "popular", .page = page, .limit = limit};
}

Result<std::vector<HubItem>> daily_list(AppState& app)
{
    auto& daily = app.part<DailyList>();
    // Works on a copy, so that the lock is not held during the search below. Two callers with an
    // expired list may both search, and the later answer stays.
    if (auto kept = daily.list.copy(); kept && Clock::now() - kept->first < daily_lifetime) {
        return kept->second;
    }
    auto found = TRY(hub_search(catalogs(app).hub, wallpaper_query(1, daily_candidates)));
    *daily.list.lock() = std::pair(Clock::now(), found.hits);
    return found.hits;
}

/// The entry that the settings name, with the widest picture that may be taken for it.
Result<std::optional<std::pair<HubItem, std::uint32_t>>> chosen_wallpaper(AppState& app)
{
    const auto settings = app.settings().current();
    if (settings.bg_mode == BgMode::pick && settings.bg_id) {
        return std::pair(TRY(fetch_hub_project(catalogs(app).hub, *settings.bg_id)).item, max_width);
    }
    // Pick mode without an id ends here too, and counts as no wallpaper.
    if (settings.bg_mode != BgMode::daily) {
        return std::nullopt;
    }
    // Only those with a picture that fits are candidates, so that no day goes without one.
    auto list = TRY(daily_list(app));
    // Must come before the index is taken: if 47 of 50 hits fit, the day number is taken modulo
    // 47.
    std::erase_if(list, [](const HubItem& item) { return !pick_wallpaper_image(item, max_daily_width); });
    if (list.empty()) {
        return std::nullopt;
    }
    return std::pair(std::move(list[daily_index(now(), list.size())]), max_daily_width);
}

bool is_image(std::string_view bytes)
{
    constexpr std::size_t riff_header = 8;
    // JPEG and PNG show in their first bytes, WebP by its name after the eight bytes of the RIFF
    // header. The length is tested first because `substr` throws when it starts beyond the end.
    return bytes.starts_with("\xff\xd8") || bytes.starts_with("\x89PNG") ||
           (bytes.size() >= riff_header + 4 && bytes.substr(riff_header, 4) == "WEBP");
}

/// Keeps the newest few, so that the cache does not grow with every day's picture.
void prune_wallpapers(const fs::path& dir)
{
    auto entries = os::list_dir(dir).value_or(std::vector<os::DirEntry>());
    // Newest first, by time of change. Showing a picture from the cache does not write it, so it
    // grows no newer by use. With 8 files, those at index 6 and 7 go.
    std::ranges::sort(entries, std::greater(), [](const os::DirEntry& entry) { return entry.info.modified; });
    for (std::size_t index = cached_wallpapers; index < entries.size(); ++index) {
        (void)os::remove_file(entries[index].path);
    }
}

Result<void> cache_wallpaper(AppState& app, const fs::path& file, const std::string& url)
{
    // The file's presence is the whole test, so nothing but a complete picture may stand under
    // this name: hence the image check and the atomic write below.
    if (os::is_file(file)) {
        return {};
    }
    TRY(os::create_dirs(file.parent_path()));
    // A picture of many megabytes may take minutes on a slow line: it has the time of a tool's download.
    const auto bytes = TRY(fetch_save_url(app.http(), url, max_image_bytes));
    if (!is_image(bytes)) {
        return ErrorInfo(ErrorCode::parse, "wallpaper is not an image");
    }
    TRY(os::write_file_atomic(file, bytes));
    prune_wallpapers(file.parent_path());
    return {};
}

} // namespace

std::optional<WallpaperImage> pick_wallpaper_image(const HubItem& item, std::uint32_t widest)
{
    const auto* image = item.data.is_object() ? item.data.find("image_hd") : nullptr;
    const auto* url = image && image->is_object() ? image->find("url") : nullptr;
    if (!url || !url->text()) {
        return std::nullopt;
    }
    const auto width = whole_number(image->find("width"));
    const auto height = whole_number(image->find("height"));
    // Sizes that could not be read are 0. A height of 0 needs its own test, since any width would
    // pass as landscape. 3840 by 2160 passes both limits, 5120 by 2880 passes for a pick but not
    // for the daily picture, and 1440 by 2560 is refused as upright.
    if (height == 0 || width > widest || width < min_width || width <= height ||
        !is_korvane_download_url(*url->text())) {
        return std::nullopt;
    }
    return WallpaperImage{.url = std::string(*url->text()), .width = width};
}

std::string wallpaper_cache_name(std::string_view id)
{
    while (id.starts_with(wallpaper_prefix)) {
        id.remove_prefix(wallpaper_prefix.size());
    }
    std::string name;
    // Goes by characters, so a letter outside ASCII gives one dash and not one per byte.
    // "wallpapers:Blue_Sky.2" becomes "blue-sky-2.jpg". Slashes turn to dashes too, which keeps
    // the name a single file in the cache directory.
    for (const char32_t c : text::to_chars(text::first_chars(id, max_name_chars))) {
        const bool kept = c < 0x80 && text::is_alnum(static_cast<char>(c));
        name += kept ? text::to_lower(static_cast<char>(c)) : '-';
    }
    return name + ".jpg";
}

std::size_t daily_index(Timestamp time, std::size_t count)
{
    // The local date is written out and read back, so that days turn at local midnight and not at
    // that of UTC. `count` must not be 0. For 1970-01-02 the day number is 1 + 719163 = 719164,
    // and with 50 candidates the index is 14.
    const auto local = format_local(time, "%Y-%m-%d");
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    (void)std::sscanf(local.c_str(), "%d-%u-%u", &year, &month, &day);
    const std::chrono::sys_days date{std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)};
    const auto days = date.time_since_epoch().count() + days_before_1970;
    return static_cast<std::size_t>(days) % count;
}

Result<std::vector<HubCard>> bg_list(AppState& app, const std::optional<std::uint32_t>& page)
{
    const auto number = std::clamp(page.value_or(1), 1U, max_list_page);
    const auto found = TRY(hub_search(catalogs(app).hub, wallpaper_query(number, cards_per_page)));
    std::vector<HubCard> cards;
    for (const auto& item : found.hits) {
        // Filtered after the search, so a page can hold fewer than 24 cards, or none, while later
        // pages still have some.
        if (pick_wallpaper_image(item, max_width)) {
            cards.push_back(hub_item_view(item));
        }
    }
    return cards;
}

Result<std::optional<BgCurrent>> bg_current(AppState& app)
{
    const auto chosen = TRY(chosen_wallpaper(app));
    if (!chosen) {
        return std::nullopt;
    }
    const auto& [item, widest] = *chosen;
    // The daily entry has passed this test already with the same width; for a picked one it is the
    // first check.
    const auto image = pick_wallpaper_image(item, widest);
    if (!image) {
        return ErrorInfo(ErrorCode::not_found, "wallpaper has no large image").with_detail("reason", "hubNoFile");
    }
    const auto name = wallpaper_cache_name(item.id);
    TRY(cache_wallpaper(app, wallpaper_dir(app.paths().home()) / name, image->url));
    return BgCurrent{
        .url = "q7bg://localhost/" + name,
        .id = item.id,
        .title = clean_text(item.title, max_title_chars),
        .source_url = is_korvane_url(item.source_url) ? item.source_url : "",
    };
}

void register_wallpaper_commands(Commands& commands)
{
    commands.async("bg_list", bg_list, {"page"});
    commands.async("bg_current", bg_current).writes_data();
}

} // namespace q7::app
