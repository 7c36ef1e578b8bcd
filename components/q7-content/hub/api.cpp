#include "q7-content/hub/api.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/text.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"

namespace q7::content {
namespace {

constexpr std::uint32_t max_hits = 50;
constexpr std::size_t max_external_ids = 100;
constexpr std::size_t max_external_id_bytes = 64;
constexpr Duration ticket_timeout = 10s;

Result<HubVersionsByHash> post_hashes(const HubClient& client, const std::string& path,
                                      const std::vector<std::string>& sha1s, json::Value body = {})
{
    HubVersionsByHash known;
    if (sha1s.empty()) {
        return known;
    }
    body.set("sha1", json::to_value(sha1s));
    using Answer = std::map<std::string, std::optional<HubVersion>>;
    for (auto& [sha1, version] : TRY(hub_post_json<Answer>(client, path, body))) {
        if (version) {
            known.emplace(text::to_lower(sha1), std::move(*version));
        }
    }
    return known;
}

} // namespace

void normalize_hub_item(HubItem& item)
{
    if (item.source_url.empty()) {
        item.source_url = item.url;
    }
}

net::Query hub_search_query(const HubQuery& query)
{
    net::Query terms;
    terms.add_nonempty("q", text::trim(query.q))
        .add_list("type", query.type)
        .add_list("sub", query.sub)
        .add_nonempty("action", query.action)
        .add_nonempty("edition", query.edition)
        .add_nonempty("mc", query.mc)
        .add_nonempty("loader", query.loader)
        .add_nonempty("mc_mode", query.mc_mode)
        .add_nonempty("sort", query.sort);
    if (query.installable) {
        terms.add("installable", 1);
    }
    if (query.mc_any && !query.mc.value_or("").empty()) {
        terms.add("mc_any", 1);
    }
    return terms.add("page", std::max(query.page, 1U)).add("limit", std::clamp(query.limit, 1U, max_hits));
}

Result<HubSearch> hub_search(const HubClient& client, const HubQuery& query, std::string_view path)
{
    auto page = TRY(hub_get_json<HubSearch>(client, hub_search_query(query).after(path)));
    std::ranges::for_each(page.hits, normalize_hub_item);
    return page;
}

Result<HubProject> fetch_hub_project(const HubClient& client, std::string_view id)
{
    TRY(check_hub_id(id));
    auto project = TRY(hub_get_json<HubProject>(client, "/project/" + encode_hub_id(id)));
    normalize_hub_item(project.item);
    return project;
}

Result<std::optional<HubResolve>> hub_resolve(const HubClient& client, std::string_view mod_id, std::string_view mc,
                                              LoaderKind loader)
{
    const auto query = net::Query().add("modid", mod_id).add("mc", mc).add("loader", catalog_loader_name(loader));
    auto answer = hub_get_json<HubResolve>(client, query.after("/resolve"));
    if (failed_with(answer, ErrorCode::not_found)) {
        return std::nullopt;
    }
    auto resolved = TRY(std::move(answer));
    normalize_hub_item(resolved.project);
    return resolved;
}

Result<ByExternal> hub_by_external(const HubClient& client, std::vector<std::uint32_t> curseforge_ids,
                                   std::vector<std::string> modrinth_ids)
{
    sort_unique(curseforge_ids);
    keep_first(curseforge_ids, max_external_ids);
    std::vector<std::string> decimal_ids;
    std::ranges::transform(curseforge_ids, std::back_inserter(decimal_ids), [](auto id) { return std::to_string(id); });

    std::erase_if(modrinth_ids, [](const std::string& id) {
        return id.empty() || id.size() > max_external_id_bytes || text::has_char_outside_key_chars(id);
    });
    sort_unique(modrinth_ids);
    keep_first(modrinth_ids, max_external_ids);

    const auto query = net::Query().add_list("cf", decimal_ids).add_list("mr", modrinth_ids);
    return query.str().empty() ? ByExternal() : hub_get_json<ByExternal>(client, query.after("/by-external"));
}

Result<Ticket> fetch_download_ticket(const HubClient& client, std::string_view md5)
{
    if (!is_hub_file_id(md5)) {
        return ErrorInfo(ErrorCode::other, "bad file id").with_detail("id", md5);
    }
    const json::Value wanted = json::Object{{"file", md5}};
    auto ticket = TRY(hub_post_json<Ticket>(client.within(ticket_timeout), "/dl-ticket", wanted));
    if (!text::equals_ignore_case(ticket.md5, md5)) {
        return ErrorInfo(ErrorCode::parse, "download ticket is for a different file")
            .with_detail("want", md5)
            .with_detail("got", ticket.md5);
    }
    if (!is_allowed_ticket_url(ticket.url)) {
        return ErrorInfo(ErrorCode::unsupported, "download ticket URL is not https").with_detail("md5", md5);
    }
    return ticket;
}

Result<HubVersionsByHash> lookup_catalog_files(const HubClient& client, const std::vector<std::string>& sha1s)
{
    return post_hashes(client, "/files/lookup", sha1s);
}

Result<HubVersionsByHash> hub_latest_by_hash(const HubClient& client, const std::vector<std::string>& sha1s,
                                             std::string_view mc, LoaderKind loader)
{
    return post_hashes(client, "/files/updates", sha1s,
                       json::Object{{"mc", mc}, {"loaders", json::to_value(compatible_loaders(loader))}});
}

bool is_deleted_reply(const json::Value& reply, std::string_view code)
{
    if (reply["already_deleted"].boolean().value_or(false)) {
        return true;
    }
    if (const auto deleted = reply["deleted"].boolean()) {
        return *deleted;
    }
    return reply["deleted"].text() == code;
}

} // namespace q7::content
