/*
 * Turns the answers of the Modrinth and CurseForge clients into the records that a project's page
 * shows, and also reports the state of CurseForge and opens its pages. Requests that fail are
 * passed on to the caller as errors. For CurseForge, the instance decides which files are asked
 * for, which one is picked and which rows are marked as fitting.
 */
#include "app/content/projects.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/links/openers.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/install/version.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-model/endpoints.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

using namespace content;

constexpr std::uint32_t unfiltered_page_size = 30;
constexpr std::size_t max_file_rows = 50;

// A version without a main file still gets a row, with its file name and size left empty.
VersionRow modrinth_version_row(const MrVersion& version)
{
    const auto* file = version.main_file();
    return {
        .id = version.id,
        .name = version.name,
        .version_number = version.version_number,
        .version_type = version.is_release() ? "release" : version.version_type,
        .game_versions = version.game_versions,
        .loaders = version.loaders,
        .date_published = version.date_published,
        .downloads = version.downloads,
        .file_name = file ? std::optional(file->filename) : std::nullopt,
        .file_size = file ? file->size : std::nullopt,
    };
}

// `instance` may hold an error, which stands for no instance; `fits` is then false for the row.
CfFileRow content_version_row(const CfFile& file, const Result<Instance>& instance, ContentKind kind)
{
    CfFileRow row{
        .id = file.id,
        .name = file.file_name,
        .display_name = file.display_name,
        .release_type = cf_stability(file.release_type),
        .loaders = cf_file_loaders(file),
        .size = file.file_length,
        .date = file.file_date,
        .blocked = file.blocked,
        .fits = instance && cf_mod_supports_version(file, *instance, kind),
    };
    // CurseForge mixes loader names and the like into the game versions: of "1.20.1" and "Forge",
    // only the first goes into `mc`.
    std::ranges::copy_if(file.game_versions, std::back_inserter(row.mc), is_dotted_number);
    return row;
}

} // namespace

// The same game versions go out twice, as `info.versions` and as `game_versions`.
Result<ProjectDetail> modrinth_project_detail(AppState& app, std::string_view id)
{
    const auto project = TRY(modrinth_project(catalogs(app).modrinth, id));
    return ProjectDetail{
        .info = {.id = project.id,
                 .slug = project.slug,
                 .title = project.title,
                 .description = project.description,
                 .content_type = kind_of_project_type(project.project_type),
                 .downloads = project.downloads,
                 .follows = project.followers,
                 .icon_url = project.icon_url,
                 .categories = project.categories,
                 .versions = project.game_versions,
                 .date_modified = project.updated},
        .body = project.body,
        .loaders = project.loaders,
        .game_versions = project.game_versions,
    };
}

Result<std::vector<VersionRow>> project_versions(AppState& app, std::string_view id,
                                                 const std::optional<std::string>& mc, std::optional<LoaderKind> loader)
{
    // A part that the caller leaves out stays empty: with "1.20.1" and no loader, only the game
    // version is set. One loader may stand for several, as compatible_loaders decides.
    MrVersionFilter filter;
    if (loader) {
        filter.loaders = compatible_loaders(*loader);
    }
    if (mc) {
        filter.game_versions = {*mc};
    }
    const auto versions = TRY(modrinth_project_versions(catalogs(app).modrinth, id, filter));
    std::vector<VersionRow> rows;
    std::ranges::transform(versions, std::back_inserter(rows), modrinth_version_row);
    return rows;
}

Result<CfProjectFiles> cf_project(AppState& app, std::uint32_t id, const std::optional<std::string>& instance_id)
{
    const auto& client = catalogs(app).curseforge;
    const auto project = TRY(cf_mod(client, id));
    const auto kind = cf_content_kind(project);
    // An instance that was not named and one that fails to load both become an error here, so the
    // page is still shown, without an instance.
    const auto instance = instance_id ? app.instances().load(*instance_id) : Result<Instance>(ErrorInfo());
    // The order matters: `*instance` may be read only after the check that it loaded. A modpack is
    // not matched against an instance.
    const bool for_instance = instance && kind != ContentKind::modpack && check_instance_takes(*instance, kind);
    // Without a suitable instance, one page of 30 files is requested with no filter.
    auto files = TRY(for_instance ? cf_files_for_instance(client, *instance, id, kind)
                                  : cf_mod_files(client, id, {.page_size = unfiltered_page_size}));

    CfProjectFiles page{.hit = search_item_from_cf(project, 0)};
    // Picked before the list is cut, so the choice is made among all the files received. A pick in
    // 60th place would be named by its id although its row is not among the 50 shown.
    if (const auto picked = for_instance ? pick_cf_file(files, *instance, kind) : std::nullopt) {
        page.pick = picked->id;
    }
    keep_first(files, max_file_rows);
    // The instance is passed even when the files were not filtered by it, so `fits` is worked out
    // for those rows too.
    for (const auto& file : files) {
        page.files.push_back(content_version_row(file, instance, kind));
    }
    return page;
}

// `off` is derived from the reason, so the two cannot disagree: there is a reason exactly when
// CurseForge is off.
CfStatus cf_status(AppState& app)
{
    const auto& client = catalogs(app).curseforge;
    const auto why = cf_disabled_reason(client);
    return {.off = why.has_value(), .why = why, .calls = client.shared->calls};
}

Result<void> cf_open_page(const std::string& url)
{
    // Stands before the opener, so a URL that is not a CurseForge page never gets to it. The error
    // carries the refused URL as a detail.
    if (!is_cf_page_url(url)) {
        return ErrorInfo(ErrorCode::unsupported,
                         fmt::format("only pages of {} can be opened here", endpoints::curseforge_domain))
            .with_detail("url", url);
    }
    return open_https_url(url);
}

} // namespace q7::app
