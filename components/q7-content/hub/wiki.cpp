#include "q7-content/hub/wiki.hpp"

#include "q7-base/text.hpp"
#include "q7-content/lists.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

namespace q7::content {
namespace {

constexpr std::uint32_t cache_format = 1;
constexpr std::chrono::seconds page_lifetime = std::chrono::weeks(1);
constexpr std::chrono::seconds absence_lifetime = std::chrono::days(1);

constexpr std::size_t min_word_bytes = 3;
constexpr std::array<std::string_view, 11> common_words{
    "mod", "mods", "lib", "library", "api", "the", "for", "and", "fabric", "forge", "neoforge",
};

std::string ascii_key(std::string_view name)
{
    auto key = text::to_lower(name);
    std::erase_if(key, [](char c) { return !text::is_alnum(c); });
    return key;
}

std::vector<std::string> telling_words(std::string_view title)
{
    std::vector<std::string> words(1);
    for (const char32_t c : text::to_chars(text::to_unicode_lower(title))) {
        if (text::is_unicode_alnum(c)) {
            text::append_char(words.back(), c);
        } else {
            words.emplace_back();
        }
    }
    std::erase_if(words, [](const auto& word) { return word.size() < min_word_bytes || contains(common_words, word); });
    return words;
}

} // namespace

const WikiCache::Entry* WikiCache::fresh_entry(const std::string& mod_id, Timestamp now) const
{
    const auto* entry = value_at(by_modid, mod_id);
    if (!entry) {
        return nullptr;
    }
    const auto oldest = unix_seconds(now - (entry->page ? page_lifetime : absence_lifetime));
    return std::cmp_greater(entry->at, oldest) ? entry : nullptr;
}

void WikiCache::remember(const std::string& mod_id, std::optional<WikiPage> page, Timestamp now)
{
    by_modid[mod_id] = {.page = std::move(page), .at = static_cast<std::uint64_t>(unix_seconds(now))};
}

fs::path wiki_cache_path(const fs::path& data_home)
{
    return data_home / "cache" / "wiki-modid.json";
}

WikiCache load_wiki_cache(const fs::path& path)
{
    return json::parse<WikiCache>(os::read_file(path).value_or(""), path.native()).value_or(WikiCache());
}

void save_wiki_cache(const fs::path& path, WikiCache cache)
{
    cache.v = cache_format;
    (void)os::write_file_atomic(path, json::compact(cache));
}

std::optional<std::string> hub_item_modid(const HubItem& item)
{
    auto id = item.modid.value_or(std::string(item.data["modid"].text().value_or("")));
    return id.empty() ? std::nullopt : std::optional(std::move(id));
}

bool wiki_page_fits(std::string_view mod_id, const std::optional<std::string>& mod_name, const WikiPage& page)
{
    const auto id_key = ascii_key(mod_id);
    const auto slug = text::split(text::trim_end(page.url, "/"), "/").back();
    return (!id_key.empty() && ascii_key(slug).starts_with(id_key)) ||
           (mod_name && share_any(telling_words(*mod_name), telling_words(page.title)));
}

} // namespace q7::content
