/*
 * Turns typed calls into gateway paths, queries and JSON bodies, and unwraps the records from the
 * replies. Single records go straight through `fetch`; lists of ids are sorted, stripped of
 * duplicates and sent in batches. Searches and file lists build a query whose values are first
 * brought within the gateway's limits. An error from a request is handed to the caller in place of
 * a partial result.
 */
#include "q7-content/curseforge/api.hpp"

#include "q7-base/text.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/lists.hpp"
#include "q7-net/url.hpp"

#include <fmt/core.h>

namespace q7::content {
namespace {

constexpr Duration record_lifetime = 1h;
constexpr Duration search_lifetime = 10min;

constexpr std::size_t mods_per_request = 50;
constexpr std::size_t files_per_request = 100;
/// A match carries whole file records, so that the reply to a batch stays far inside what a document may hold.
constexpr std::size_t fingerprints_per_request = 100;
constexpr std::uint32_t minecraft_game_id = 432;

constexpr std::uint32_t max_page_size = 50;
/// CurseForge shows no result beyond this one.
constexpr std::uint32_t max_results = 10'000;
constexpr std::size_t max_search_chars = 100;
constexpr std::uint32_t first_unknown_loader_type = 7;

using Ids = std::vector<std::uint32_t>;

template <class Data>
Result<Envelope<Data>> fetch_envelope(const CfClient& client, const std::string& path,
                                      const std::optional<json::Value>& body, Duration lifetime)
{
    const auto reply = TRY(cf_send(client, path, body, lifetime));
    return json::parse<Envelope<Data>>(*reply, path);
}

// Keeps only the envelope's data and uses the lifetime for records. Calls that need the paging
// details, or another lifetime, use `fetch_envelope`.
template <class Data>
Result<Data> fetch(const CfClient& client, const std::string& path, const std::optional<json::Value>& body = {})
{
    return TRY(fetch_envelope<Data>(client, path, body, record_lifetime)).data;
}

json::Value ids_body(std::string_view key, const Ids& ids)
{
    return json::Object{{std::string(key), json::to_value(ids)}};
}

void add_game_version(net::Query& query, const std::optional<std::string>& version)
{
    // Another kind of version, such as the snapshot "24w14a", leaves the filter out, so the answer
    // may hold files for other versions.
    if (version && is_dotted_number(*version)) {
        query.add("gameVersion", *version);
    }
}

void add_number(net::Query& query, std::string_view name, std::optional<std::uint32_t> number)
{
    if (number) {
        query.add(name, *number);
    }
}

net::Query cf_search_query(const CfSearchQuery& search)
{
    net::Query query;
    add_number(query, "classId", search.class_id);
    // Trimming comes first so that outer spaces do not use up the 100 characters. The cut counts
    // characters, not bytes, so it does not split one.
    query.add_nonempty("searchFilter",
                       text::to_unicode_lower(text::first_chars(text::trim(search.query), max_search_chars)));
    add_game_version(query, search.game_version);
    // The gateway knows no loader numbers beyond NeoForge's.
    add_number(query, "modLoaderType", search.mod_loader_type.and_then([](std::uint32_t type) {
        // Type 6 is sent, while 7 and above drop the filter and widen the search.
        return type < first_unknown_loader_type ? std::optional(type) : std::nullopt;
    }));
    query.add_nonempty("slug", search.slug);
    // The direction is sent only along with a field to sort by.
    if (search.sort_field) {
        query.add("sortField", std::to_underlying(*search.sort_field))
            .add("sortOrder", search.sort_desc ? "desc" : "asc");
    }
    // The size is settled first because the index depends on it: with 50 per page the index stops
    // at 9950, so that the page ends at result 10,000. A size of 0 becomes 1.
    const auto page_size = std::clamp(search.page_size, 1U, max_page_size);
    return query.add("index", std::min(search.index, max_results - page_size)).add("pageSize", page_size);
}

} // namespace

Result<CfMod> cf_mod(const CfClient& client, std::uint32_t id)
{
    return fetch<CfMod>(client, fmt::format("mods/{}", id));
}

Result<std::vector<CfMod>> cf_mods(const CfClient& client, Ids ids)
{
    // Works on the function's own copy. The same set of ids gives the same batches whatever order
    // the caller had them in, but the answer does not follow the caller's order.
    sort_unique(ids);
    return fetch_in_batches(ids, mods_per_request, [&](const Ids& batch) {
        return fetch<std::vector<CfMod>>(client, "mods", ids_body("modIds", batch));
    });
}

Result<CfFile> cf_file(const CfClient& client, std::uint32_t mod_id, std::uint32_t file_id)
{
    return fetch<CfFile>(client, fmt::format("mods/{}/files/{}", mod_id, file_id));
}

Result<std::vector<CfFile>> cf_files(const CfClient& client, Ids ids)
{
    // Callers should find files by their id rather than by position, since unknown ids leave no
    // gap.
    sort_unique(ids);
    return fetch_in_batches(ids, files_per_request, [&](const Ids& batch) {
        return fetch<std::vector<CfFile>>(client, "mods/files", ids_body("fileIds", batch));
    });
}

Result<std::vector<CfFile>> cf_mod_files(const CfClient& client, std::uint32_t mod_id, const CfFileFilter& filter)
{
    net::Query query;
    add_game_version(query, filter.game_version);
    query.add("pageSize", std::clamp(filter.page_size, 1U, max_page_size));
    add_number(query, "modLoaderType", filter.mod_loader_type);
    return fetch<std::vector<CfFile>>(client, query.after(fmt::format("mods/{}/files", mod_id)));
}

// Asks once for each loader type and collects what fits, so files come grouped by the order of the
// types. One failed request fails the whole call.
Result<std::vector<CfFile>> cf_files_for_instance(const CfClient& client, const Instance& instance,
                                                  std::uint32_t mod_id, ContentKind kind)
{
    std::vector<CfFile> fitting;
    const auto gather = [&](std::optional<std::uint32_t> loader_type) -> Result<void> {
        const CfFileFilter filter{.game_version = instance.mc, .mod_loader_type = loader_type};
        for (auto& file : TRY(cf_mod_files(client, mod_id, filter))) {
            // A file that supports two loaders is listed under both; the first copy is kept.
            const bool known = std::ranges::find(fitting, file.id, &CfFile::id) != fitting.end();
            // The query is only a first filter, as `add_game_version` may have dropped the
            // version, so each file is judged again.
            if (!known && cf_mod_supports_version(file, instance, kind)) {
                fitting.push_back(std::move(file));
            }
        }
        return {};
    };
    // For anything but mods the list is empty, and only the request without a loader below is
    // made.
    for (const auto type : kind == ContentKind::mod ? cf_loader_types(instance.loader.loader) : Ids()) {
        TRY(gather(type));
    }
    // Packs, and the mods of the days of one loader, name none: a loader filter hides them.
    if (fitting.empty()) {
        TRY(gather(std::nullopt));
    }
    return fitting;
}

Result<std::map<std::uint32_t, CfFile>> cf_fingerprint_matches(const CfClient& client, Ids fingerprints)
{
    sort_unique(fingerprints);
    const auto match_batch = [&](const Ids& batch) -> Result<std::vector<FpMatch>> {
        const auto path = fmt::format("fingerprints/{}", minecraft_game_id);
        return TRY(fetch<FpResult>(client, path, ids_body("fingerprints", batch))).exact_matches;
    };
    std::map<std::uint32_t, CfFile> files;
    for (auto& match : TRY(fetch_in_batches(fingerprints, fingerprints_per_request, match_batch))) {
        // A match without a fingerprint cannot be tied to what was asked, so it is left out.
        if (const auto fingerprint = match.file.file_fingerprint) {
            // The key has the type of the fingerprints that were asked for. If two matches share
            // one, the later replaces the earlier.
            files[static_cast<std::uint32_t>(*fingerprint)] = std::move(match.file);
        }
    }
    return files;
}

Result<CfSearch> cf_search(const CfClient& client, const CfSearchQuery& query)
{
    const auto path = cf_search_query(query).after("mods/search");
    // Takes the whole envelope, because the total stands beside the data and `fetch` would discard
    // it.
    auto page = TRY(fetch_envelope<std::vector<CfMod>>(client, path, std::nullopt, search_lifetime));
    // Must come before the hits are moved out, as it may count them. Without paging details, the
    // total is just this page's size.
    const auto total = page.pagination ? page.pagination->total_count : page.data.size();
    return CfSearch{.hits = std::move(page.data), .total = total};
}

} // namespace q7::content
