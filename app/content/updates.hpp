#pragma once

#include "app/core/jobs.hpp"
#include "q7-content/kinds.hpp"

namespace q7::app {

struct UpdateVersion {
    std::string version_id;
    std::string version_number;
    content::Stability version_type = content::Stability::release;
};
Q7_RECORD(UpdateVersion, version_id, version_number, version_type);

/// By the SHA-1 of the installed file. Only Modrinth's failure is one: the other catalogs then have no updates.
Result<std::map<std::string, UpdateVersion>> check_updates(AppState& app, std::string_view id);

/// Updates the files with these SHA-1s, or all. Modrinth's are replaced together or not at all; any other that fails
/// is a note.
Result<JobId> update_content(AppState& app, const std::string& id, const std::optional<std::vector<std::string>>& sha1s,
                             const std::string& title);

} // namespace q7::app
