/*
 * Finds a wiki page for each mod file by its mod ids. `find_wiki_links` normalizes the ids and
 * gives them to a `WikiFinder`, which answers what it can from a cache file and asks the catalog's
 * mod id route for the rest. If the route fails, the ids it left unanswered go through batched
 * text searches instead. Results gather in `pages_` for this run and in the cache for later ones,
 * absences included. Back in `find_wiki_links`, a page becomes a link only if it fits the mod's
 * name or id.
 */
#include "q7-content/hub/wiki.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"
#include "q7-net/url.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"

namespace q7::content {
namespace {

constexpr std::uint32_t cache_format = 1;
constexpr std::chrono::seconds page_lifetime = std::chrono::weeks(1);
// An absence is believed for a shorter time than a page, so that a newly written page shows up
// within about a day.
constexpr std::chrono::seconds absence_lifetime = std::chrono::days(1);

constexpr std::size_t min_modid_bytes = 2;
constexpr std::size_t max_modid_bytes = 64;
constexpr std::size_t ids_per_request = 100;
// Bounds the work of one run, halved groups included.
constexpr std::size_t max_searches = 40;
constexpr std::size_t forms_per_group = 8;
constexpr std::uint32_t hits_per_search = 50;

constexpr std::size_t min_word_bytes = 3;
constexpr std::array<std::string_view, 11> common_words{
    "mod", "mods", "lib", "library", "api", "the", "for", "and", "fabric", "forge", "neoforge",
};

// Spelling differences vanish: "My-Mod" and "my_mod" both give "mymod". A name without such
// characters gives an empty key, which callers must guard against.
std::string ascii_key(std::string_view name)
{
    auto key = text::to_lower(name);
    std::erase_if(key, [](char c) { return !text::is_alnum(c); });
    return key;
}

std::vector<std::string> telling_words(std::string_view title)
{
    // Starts with one empty word so that `back()` is valid from the first character on. Runs of
    // separators leave empty words behind, which the length check below removes.
    std::vector<std::string> words(1);
    for (const char32_t c : text::to_chars(text::to_unicode_lower(title))) {
        if (text::is_unicode_alnum(c)) {
            text::append_char(words.back(), c);
        } else {
            words.emplace_back();
        }
    }
    // "Just Enough Items (Forge)" leaves "just", "enough" and "items". The length is in bytes, so
    // a single character of three UTF-8 bytes is long enough.
    std::erase_if(words, [](const auto& word) { return word.size() < min_word_bytes || contains(common_words, word); });
    return words;
}

std::optional<WikiPage> page_of(std::string_view title, const std::string& url, const std::string& source_url)
{
    // The source page is preferred when it is on the site; otherwise the hit's own URL must be.
    const auto& page_url = is_korvane_url(source_url) ? source_url : url;
    if (!is_korvane_url(page_url)) {
        return std::nullopt;
    }
    return WikiPage{.url = page_url, .title = short_title(title)};
}

// Ids that differ only in "-" and "_" share one form, so a group searches for both with one word.
std::string search_form(std::string id)
{
    std::ranges::replace(id, '-', '_');
    return id;
}

std::string alnum_of(std::string_view text)
{
    std::string kept(text);
    std::erase_if(kept, [](char c) { return !text::is_alnum(c); });
    return kept;
}

/// 2 when the hit's last id segment is the mod id, 1 when it begins with it.
int hit_score(const HubItem& hit, std::string_view mod_id)
{
    // Without a slash, `rfind` gives `npos`, and adding 1 wraps to 0, so the whole id is the
    // segment. For the mod id "my_mod", "wiki/my-mod" scores 2 and "wiki/my-mod-addon" scores 1.
    const auto segment = alnum_of(std::string_view(hit.id).substr(hit.id.rfind('/') + 1));
    const auto id = alnum_of(mod_id);
    if (segment == id) {
        return 2;
    }
    return segment.size() > id.size() && segment.starts_with(id) ? 1 : 0;
}

using Group = std::vector<std::string>;

std::vector<std::string> distinct_forms(const Group& group)
{
    std::vector<std::string> forms;
    for (const auto& id : group) {
        if (auto form = search_form(id); !contains(forms, form)) {
            forms.push_back(std::move(form));
        }
    }
    return forms;
}

/// The sorted ids in groups of eight search forms, an id whose form is its group's last joining it all the same. The
/// last group comes first.
std::vector<Group> search_groups(std::vector<std::string> ids)
{
    std::ranges::sort(ids);
    std::vector<Group> stack;
    Group group;
    for (auto& id : ids) {
        const bool same_form = !group.empty() && search_form(group.back()) == search_form(id);
        // Twenty ids with different forms make groups of 8, 8 and 4, and `search` takes the group
        // of 4 first.
        if (distinct_forms(group).size() >= forms_per_group && !same_form) {
            stack.push_back(std::move(group));
            // A moved-from vector has no promised contents, so it is cleared before it is filled
            // again.
            group.clear();
        }
        group.push_back(std::move(id));
    }
    if (!group.empty()) {
        stack.push_back(std::move(group));
    }
    return stack;
}

// Holds the state of one lookup run. It keeps a reference to the client, which must outlive it.
class WikiFinder {
public:
    WikiFinder(const HubClient& client, fs::path cache_path) : client_(client), cache_path_(std::move(cache_path)) {}

    void find(const std::vector<std::string>& ids)
    {
        const auto unanswered = ask_route(ids);
        if (unanswered) {
            search(*unanswered);
        }
    }

    // Null for an id without a recorded answer, an empty optional for one recorded as having no
    // page. `find_wiki_links` treats both as no page.
    const std::optional<WikiPage>* page(const std::string& id) const { return value_at(pages_, id); }

    std::size_t requests = 0;
    std::size_t cache_hits = 0;

private:
    /// The ids that the route was asked about and never answered, when it failed.
    std::optional<std::vector<std::string>> ask_route(const std::vector<std::string>& ids)
    {
        cache_ = load_wiki_cache(cache_path_);
        now_ = q7::now();
        const auto wanted = not_cached(ids);
        bool changed = false;
        std::optional<std::vector<std::string>> unanswered;
        for (std::size_t start = 0; start < wanted.size(); start += ids_per_request) {
            // With 250 ids wanted, the chunks hold 100, 100 and 50.
            const auto chunk = std::span(wanted).subspan(start, std::min(ids_per_request, wanted.size() - start));
            auto answer = ask_chunk(chunk);
            if (!answer) {
                log::line("[q7] wiki: tuyến /wiki?modid= lỗi ({}) — lùi về tìm theo lô", answer.error().message);
                // Takes the failed chunk and all after it. If the second of three chunks fails,
                // the first one's answers stay and still reach the cache file below.
                unanswered.emplace(wanted.begin() + static_cast<std::ptrdiff_t>(start), wanted.end());
                break;
            }
            for (const auto& id : chunk) {
                const auto* hit = value_at(answer->results, id);
                // An id that the answer leaves out has no page, and this is remembered too, so
                // that it isn't asked about again on each run.
                auto page = hit ? page_of(hit->title, hit->url, hit->source_url) : std::nullopt;
                // `remember` gets its copy before the next line moves the page away.
                cache_.remember(id, page, now_);
                pages_[id] = std::move(page);
                changed = true;
            }
        }
        if (changed) {
            save_wiki_cache(cache_path_, cache_);
        }
        return unanswered;
    }

    std::vector<std::string> not_cached(const std::vector<std::string>& ids)
    {
        std::vector<std::string> wanted;
        for (const auto& id : ids) {
            const auto* known = value_at(pages_, id);
            // Skips repeated ids, and those whose page this run already has.
            if (contains(wanted, id) || (known && *known)) {
                continue;
            }
            if (const auto* entry = cache_.fresh_entry(id, now_)) {
                ++cache_hits;
                pages_[id] = entry->page;
            } else {
                wanted.push_back(id);
            }
        }
        return wanted;
    }

    Result<WikiByModid> ask_chunk(std::span<const std::string> chunk)
    {
        std::vector<std::string> encoded;
        for (const auto& id : chunk) {
            // Each id is encoded by itself, so that the commas between them stay separators.
            encoded.push_back(net::percent_encode(id));
        }
        ++requests;
        return hub_get_json<WikiByModid>(client_, "/wiki?modid=" + text::join(encoded, ","));
    }

    void search(const std::vector<std::string>& unanswered)
    {
        // Loaded again, so that the save at the end keeps what `ask_route` has just written.
        cache_ = load_wiki_cache(cache_path_);
        now_ = q7::now();
        auto stack = search_groups(not_cached(unanswered));
        bool changed = false;
        std::size_t searches = 0;
        // Groups still on the stack when the limit is reached are not remembered as absent, so a
        // later run can ask about them again.
        while (!stack.empty() && searches < max_searches) {
            auto group = std::move(stack.back());
            stack.pop_back();
            ++searches;
            ++requests;
            const auto found = hub_search(
                client_,
                {.q = text::join(distinct_forms(group), " "), .sub = {"wiki"}, .page = 1, .limit = hits_per_search});
            if (!found) {
                // A failed search proves nothing, so its ids are neither remembered nor tried
                // again in this run.
                continue;
            }
            changed = true;
            auto rest = take_hits(group, *found);
            // Decides whether a missing hit means a missing page. For a single id it does. For
            // several, all hits must have fit into the answer, and its match must not be "all";
            // otherwise the ids left over are searched again in smaller groups.
            const bool conclusive =
                group.size() == 1 || (found->hits.size() >= found->total && found->match.text() != "all");
            if (conclusive) {
                for (const auto& id : rest) {
                    // Goes to the cache only; without an entry in `pages_`, `page` gives null for
                    // these ids.
                    cache_.remember(id, std::nullopt, now_);
                }
            } else if (!rest.empty()) {
                // The first half gets the odd id and is pushed last, so it is searched next: five
                // ids become three, then two.
                const auto half = static_cast<std::ptrdiff_t>((rest.size() + 1) / 2);
                stack.emplace_back(rest.begin() + half, rest.end());
                stack.emplace_back(rest.begin(), rest.begin() + half);
            }
        }
        if (changed) {
            save_wiki_cache(cache_path_, cache_);
        }
    }

    /// Keeps the best page for each id of the group, and gives the ids that got none.
    Group take_hits(const Group& group, const HubSearch& found)
    {
        std::map<std::string, std::pair<int, WikiPage>> best;
        for (const auto& hit : found.hits) {
            // Lower-cased to match the normalized ids of the group. A hit without a mod id gives
            // an empty string, which no group contains.
            const auto id = text::to_lower(hub_item_modid(hit).value_or(""));
            auto page = page_of(hit.title, hit.url, hit.source_url);
            if (!contains(group, id) || !page) {
                continue;
            }
            const auto score = hit_score(hit, id);
            // Only a higher score replaces a page, so among equal hits the first in the catalog's
            // order wins.
            if (const auto* kept = value_at(best, id); !kept || score > kept->first) {
                best[id] = {score, std::move(*page)};
            }
        }
        Group rest;
        for (const auto& id : group) {
            if (const auto* kept = value_at(best, id)) {
                cache_.remember(id, kept->second, now_);
                pages_[id] = kept->second;
            } else {
                rest.push_back(id);
            }
        }
        return rest;
    }

    const HubClient& client_;
    fs::path cache_path_;
    WikiCache cache_;
    Timestamp now_;
    std::map<std::string, std::optional<WikiPage>> pages_;
};

} // namespace

// Gives the one spelling used for requests, cache keys and `page`. Ids outside 2 to 64 bytes or
// with other characters are left out of the lookup.
std::optional<std::string> normalize_wiki_modid(std::string_view id)
{
    auto normal = text::to_lower(text::trim(id));
    const bool fits =
        normal.size() >= min_modid_bytes && normal.size() <= max_modid_bytes && std::ranges::all_of(normal, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        });
    return fits ? std::optional(std::move(normal)) : std::nullopt;
}

WikiLinks find_wiki_links(const HubClient& client, const std::vector<ModFile>& files, const fs::path& cache_path)
{
    const auto began = Clock::now();
    std::vector<std::string> ids;
    for (const auto& file : files) {
        for (const auto& id : file.mod_ids) {
            if (auto normal = normalize_wiki_modid(id)) {
                // The same id may come from several files; `not_cached` sees to it that it is
                // asked about once.
                ids.push_back(std::move(*normal));
            }
        }
    }
    WikiFinder finder(client, cache_path);
    if (!ids.empty()) {
        finder.find(ids);
    }

    WikiLinks links;
    std::size_t found = 0;
    for (const auto& file : files) {
        for (const auto& id : file.mod_ids) {
            // Normalized again in the same way, because the finder knows the ids only in that
            // form.
            const auto normal = normalize_wiki_modid(id);
            const auto* page = normal ? finder.page(*normal) : nullptr;
            if (!page || !*page) {
                continue;
            }
            ++found;
            const auto& [url, title] = **page;
            if (!wiki_page_fits(*normal, file.name, **page)) {
                log::line("[q7] wiki: bỏ trang {} cho modid {} (tên mod {} không khớp tiêu đề \"{}\")", url, *normal,
                          file.name.value_or(""), title);
            } else if (is_korvane_url(url)) {
                // The URL is checked here as well, because a page may come from the cache file and
                // not from `page_of`.
                links[file.file] = {.modid = *normal, .url = url, .title = title};
            }
            // The first id with a page decides for the file. Even if that page was left out as
            // unfitting, later ids are not tried.
            break;
        }
    }
    log::line("[q7] wiki: {} mod, {} modid, {} lượt gọi Hub, {} từ đệm, {} có trang, {} ms", files.size(), ids.size(),
              finder.requests, finder.cache_hits, found, elapsed_since(began).count());
    return links;
}

const WikiCache::Entry* WikiCache::fresh_entry(const std::string& mod_id, Timestamp now) const
{
    const auto* entry = value_at(by_modid, mod_id);
    if (!entry) {
        return nullptr;
    }
    const auto oldest = unix_seconds(now - (entry->page ? page_lifetime : absence_lifetime));
    // An entry exactly as old as its lifetime is stale. `cmp_greater` compares the unsigned time
    // with the signed one by value. The pointer leads into `by_modid`, so it is meant for use
    // before the entry changes.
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

// A file that is missing or can't be read gives an empty cache, and the ids are simply asked about
// again.
WikiCache load_wiki_cache(const fs::path& path)
{
    return os::read_json_file<WikiCache>(path).value_or(WikiCache());
}

// Takes the cache by value, so the format number is set on a copy. A failed write is ignored, as
// it costs only repeated requests later.
void save_wiki_cache(const fs::path& path, WikiCache cache)
{
    cache.v = cache_format;
    (void)os::write_file_atomic(path, json::compact(cache));
}

std::optional<std::string> hub_item_modid(const HubItem& item)
{
    // The item's own field comes first; `data` is read only when that field is missing, not when
    // it is empty.
    auto id = item.modid.value_or(std::string(item.data["modid"].text().value_or("")));
    return id.empty() ? std::nullopt : std::optional(std::move(id));
}

bool wiki_page_fits(std::string_view mod_id, const std::optional<std::string>& mod_name, const WikiPage& page)
{
    const auto id_key = ascii_key(mod_id);
    const auto slug = text::split(text::trim_end(page.url, "/"), "/").back();
    // An empty key must be ruled out, because every text starts with it; the id "__" would
    // otherwise fit each page. The slug "my-mod-guide" fits the id "my_mod", as "mymodguide"
    // begins with "mymod". Failing that, one telling word shared by the mod's name and the title
    // is enough.
    return (!id_key.empty() && ascii_key(slug).starts_with(id_key)) ||
           (mod_name && share_any(telling_words(*mod_name), telling_words(page.title)));
}

} // namespace q7::content
