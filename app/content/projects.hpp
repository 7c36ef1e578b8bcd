#pragma once

// The pages of Modrinth and CurseForge projects.

#include "app/content/search/hit.hpp"

namespace q7::app {

class AppState;

struct ProjectDetail {
    ProjectInfo info;
    /// Markdown with any HTML, as its author wrote it: the page must sanitise it.
    std::string body;
    std::vector<std::string> loaders;
    std::vector<std::string> game_versions;
};
Q7_RECORD(ProjectDetail, (info, flattened), body, loaders, game_versions);

struct VersionRow {
    std::string id;
    std::string name;
    std::string version_number;
    std::string version_type;
    std::vector<std::string> game_versions;
    std::vector<std::string> loaders;
    std::string date_published;
    std::uint64_t downloads = 0;
    std::optional<std::string> file_name;
    std::optional<std::uint64_t> file_size;
};
Q7_RECORD(VersionRow, id, name, version_number, version_type, game_versions, loaders, date_published, downloads,
          file_name, file_size);

Result<ProjectDetail> modrinth_project_detail(AppState& app, std::string_view id);
Result<std::vector<VersionRow>> project_versions(AppState& app, std::string_view id,
                                                 const std::optional<std::string>& mc,
                                                 std::optional<LoaderKind> loader);

struct CfFileRow {
    std::uint32_t id = 0;
    std::string name;
    std::string display_name;
    content::Stability release_type = content::Stability::release;
    std::vector<std::string> mc;
    std::vector<LoaderKind> loaders;
    std::uint64_t size = 0;
    std::string date;
    bool blocked = false;
    bool fits = false;
};
Q7_RECORD(CfFileRow, id, name, display_name, release_type, mc, loaders, size, date, blocked, fits);

struct CfProjectFiles {
    SearchHit hit;
    std::vector<CfFileRow> files;
    /// The file that an install would take.
    std::optional<std::uint32_t> pick;
};
Q7_RECORD(CfProjectFiles, (hit, flattened), files, pick);

/// With an instance that can take the project, only the files that fit it. One that cannot be loaded counts as none.
Result<CfProjectFiles> cf_project(AppState& app, std::uint32_t id, const std::optional<std::string>& instance_id);

struct CfStatus {
    bool off = false;
    std::optional<std::string> why;
    std::uint64_t calls = 0;
};
Q7_RECORD(CfStatus, off, why, calls);

CfStatus cf_status(AppState& app);

/// Opens a page of CurseForge's site in the browser, and no other.
Result<void> cf_open_page(const std::string& url);

} // namespace q7::app
