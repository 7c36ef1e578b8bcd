#pragma once

#include "q7-model/instance.hpp"

namespace q7::app {

class AppState;

/// One piece of an instance's content, with what the catalogs know of it.
struct ContentRow {
    /// Below the game folder; the name by which the other commands take it.
    std::string file;
    /// Without its folder and any ".disabled".
    std::string file_name;
    /// Empty for a folder, and for a file that cannot be read.
    std::string sha1;
    bool enabled = true;
    bool locked = false;
    bool from_pack = false;
    ContentKind content_type = ContentKind::mod;
    ContentSource source = ContentSource::local;
    std::optional<std::string> project_id;
    std::optional<std::string> version_id;
    std::optional<std::string> slug;
    std::optional<std::string> title;
    std::optional<std::string> icon_url;
    std::optional<std::string> version_number;
    /// The launcher installed it, and not the player by hand.
    bool managed = false;
    bool is_dir = false;
    /// A performance level installed it.
    bool perf = false;
};
Q7_RECORD(ContentRow, file, file_name, sha1, enabled, locked, from_pack, content_type, source, project_id, version_id,
          slug, title, icon_url, version_number, managed, is_dir, perf);

/// The recorded content, then the player's own files, which are recognised by their hashes on Modrinth or else on
/// CurseForge. Hashes and answers are remembered, and a catalog that fails only leaves the rows poorer.
Result<std::vector<ContentRow>> identify_local_files(AppState& app, std::string_view id);

} // namespace q7::app
