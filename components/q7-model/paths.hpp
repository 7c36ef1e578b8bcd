#pragma once

#include "q7-base/error.hpp"

#include <string>
#include <string_view>

namespace q7 {

/// The layout of the data folder. It only builds paths: nothing is checked or created, so an id or a version that
/// came from outside must have passed `normalize_rel_path`. A feature's own files are named by that feature.
class DataPaths {
public:
    explicit DataPaths(fs::path home) : home_(std::move(home)) {}

    const fs::path& home() const { return home_; }

    fs::path instances_dir() const;
    fs::path instance_dir(std::string_view id) const;
    fs::path instance_json_path(std::string_view id) const;
    /// The game's working folder, and the base of every content path.
    fs::path game_dir(std::string_view id) const;
    /// What instances share by the player's choice: packs, screenshots, options, the server list.
    fs::path common_dir() const;

    fs::path store_objects_dir() const;
    /// For downloads on their way into the store.
    fs::path store_tmp_dir() const;
    fs::path database_path() const;

    /// The game files that all instances use: versions, libraries, assets, natives.
    fs::path shared_dir() const;
    fs::path shared_libraries_dir() const;
    /// Cached documents of the metadata services.
    fs::path meta_dir() const;
    /// The file that holds the id of an installed loader profile.
    fs::path loader_id_path(std::string_view loader, std::string_view mc, std::string_view loader_version) const;
    fs::path java_dir() const;

    fs::path logs_dir() const;
    /// One file for each run of the instance's game.
    fs::path game_logs_dir(std::string_view id) const;
    fs::path backups_dir() const;
    fs::path tmp_dir() const;

private:
    fs::path home_;
};

/// `KVNLauncher` in the user's data folder.
Result<fs::path> default_data_home();

/// `Q7_HOME` when it is set and not empty, else the default. Always absolute.
Result<fs::path> data_home();

/// Two folders are the same when their keys are equal: absolute, links resolved, no "/" at the end.
std::string normalize_path_key(const fs::path& path);

} // namespace q7
