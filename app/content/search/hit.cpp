#include "app/content/search/hit.hpp"

#include "q7-content/curseforge/files.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"

namespace q7::app {
namespace {

using namespace content;
using Texts = std::vector<std::string>;

/// A title without letters or digits gives no key: it would be the key of all such titles.
Texts keys_by_name(const Texts& slugs, std::string_view title, Texts keys = {})
{
    const auto add = [&](const char* prefix, const std::string& value) {
        if (!value.empty()) {
            keys.push_back(prefix + value);
        }
    };
    for (const auto& slug : slugs) {
        add("slug:", normalize_slug(slug));
    }
    add("name:", strip_kind_suffix(title));
    sort_unique(keys);
    return keys;
}

std::optional<std::string> cf_icon(const CfMod& project)
{
    const auto logo = project.logo.value_or(CfLogo());
    auto url = logo.thumbnail_url ? logo.thumbnail_url : logo.url;
    return url && is_https_url(*url) ? url : std::nullopt;
}

Texts cf_loader_names(const CfMod& project)
{
    Texts names;
    for (const auto& index : project.latest_files_indexes) {
        if (const auto loader = cf_loader_from_type(index.mod_loader)) {
            names.emplace_back(enum_name(*loader));
        }
    }
    sort_unique(names);
    return names;
}

Texts cf_game_versions(const CfMod& project)
{
    Texts versions;
    for (const auto& index : project.latest_files_indexes) {
        if (is_dotted_number(index.game_version)) {
            versions.push_back(index.game_version);
        }
    }
    sort_by_version_number(versions);
    return versions;
}

/// The other catalogs' projects that are known to be this entry.
Texts known_keys(const HubItem& item, const HubEvidence& evidence)
{
    auto keys = evidence.cross_keys.value_or(Texts());
    if (evidence.primary_on_modrinth) {
        keys.push_back(*evidence.primary_on_modrinth);
    }
    const auto external = item.external.value_or(External());
    for (const auto& project : external.curseforge) {
        keys.push_back(cf_key(project.id));
    }
    for (const auto& project : external.modrinth) {
        keys.push_back(mr_key(project.id));
    }
    sort_unique(keys);
    return keys;
}

/// Names are guessed from only where nobody has looked at the files.
void identify(SearchHit& hit, const HubItem& item, const HubEvidence& evidence)
{
    hit.keys = known_keys(item, evidence);
    if (!hit.keys.empty()) {
        return;
    }
    if (item.external && item.external->checked) {
        hit.onlykvn = OnlyInCatalog::checked;
    } else if (evidence.cross_keys) {
        hit.onlykvn = OnlyInCatalog::verified;
    } else {
        auto mod_ids = item.modids;
        mod_ids.push_back(item.primary_modid.value_or(""));
        hit.keys = keys_by_name(mod_ids, item.title);
    }
}

McMatchView view_of(const McMatch& match)
{
    return {match.mc, match.loader, match.installable, match.file ? std::optional(match.file->name) : std::nullopt};
}

} // namespace

std::string cf_key(std::uint32_t project)
{
    return "cf:" + std::to_string(project);
}

std::string mr_key(std::string_view project)
{
    return "mr:" + std::string(project);
}

SearchHit search_item_from_cf(const CfMod& project, std::size_t position)
{
    return {
        .info = {.id = std::to_string(project.id),
                 .slug = project.slug,
                 .title = project.name,
                 .description = project.summary,
                 .content_type = cf_content_kind(project),
                 .downloads = whole_count(project.download_count),
                 .icon_url = cf_icon(project),
                 .author = project.authors.empty() ? "" : project.authors.front().name,
                 .categories = cf_loader_names(project),
                 .versions = cf_game_versions(project),
                 .date_modified = project.date_modified},
        .source = HitSource::curseforge,
        .website_url = cf_project_page(project),
        .alt = {.cf = project.id},
        .keys = keys_by_name({project.slug}, project.name, {cf_key(project.id)}),
        .position = position,
    };
}

SearchHit search_item_from_modrinth(const MrHit& project, std::size_t position)
{
    return {
        .info = {.id = project.project_id,
                 .slug = project.slug,
                 .title = project.title,
                 .description = project.description,
                 .content_type = kind_of_project_type(project.project_type),
                 .downloads = project.downloads,
                 .follows = project.follows,
                 .icon_url = project.icon_url,
                 .author = project.author,
                 .categories = project.categories,
                 .versions = project.versions,
                 .date_modified = project.date_modified},
        .source = HitSource::modrinth,
        .alt = {.mr = project.project_id},
        .keys = keys_by_name({project.slug}, project.title, {mr_key(project.project_id)}),
        .position = position,
    };
}

SearchHit search_item_from_hub(const HubItem& item, std::size_t position, const HubEvidence& evidence)
{
    SearchHit hit{
        .info = {.id = item.id,
                 .slug = item.id.contains(':') ? item.id.substr(item.id.find(':') + 1) : "",
                 .title = short_title(item.title),
                 .description = item.summary,
                 .content_type = content_kind_from_name(item.type).value_or(ContentKind::mod),
                 .downloads = whole_count(item.pop),
                 .icon_url = item.thumb.empty() ? std::nullopt : std::optional(item.thumb),
                 .author = item.author.value_or(""),
                 .categories = item.loaders,
                 .versions = item.mc,
                 .date_modified = item.updated},
        .source = HitSource::hubkvn,
        .source_url = is_korvane_url(item.source_url) ? std::optional(item.source_url) : std::nullopt,
        .action = item.action,
        .installable = item.action == install_action && (item.mc_match ? item.mc_match->installable : item.installable),
        .alt = {.hub = item.id},
        .mc_match = item.mc_match ? std::optional(view_of(*item.mc_match)) : std::nullopt,
        .position = position,
    };
    identify(hit, item, evidence);
    return hit;
}

} // namespace q7::app
