#pragma once

// One version of one project, in the form that all three catalogs are turned into for installing.

#include "q7-model/instance.hpp"
#include "q7-net/download.hpp"

namespace q7::content {

/// Another project of the same catalog, named by whichever of the ids that catalog gives.
struct Dependency {
    enum class Kind { required, optional, incompatible, embedded };

    Kind kind = Kind::optional;
    std::optional<std::string> project_id;
    std::optional<std::string> version_id;
    std::optional<std::string> mod_id;
    /// The versions that an incompatibility is about, for `range_matches`.
    std::optional<std::string> range;
};

/// How a file's bytes are come by.
enum class Access {
    direct,  ///< From its own addresses.
    gateway, ///< Through the CurseForge gateway.
    blocked, ///< Its author forbids that: from another catalog, or by hand.
    ticket,  ///< With a download ticket of the maker's catalog.
};

struct InstallVersion {
    ProjectRef project;
    std::string version_id;
    /// The project's name, for people.
    std::string title;
    std::optional<std::string> slug;
    ContentKind kind = ContentKind::mod;
    /// Its path is the bare file name, and its SHA-1 is given.
    net::FileSpec file;
    Access access = Access::direct;
    /// Where a person can download a CurseForge file.
    std::string page_url;
    std::vector<Dependency> dependencies;
    /// False for a version that was asked for by its id and does not list the instance's game version.
    bool for_game_version = true;
};

/// A name that a catalog gives a file. One with a folder in it fails with `unsafe_path`, as any unsafe one does.
Result<RelPath> check_file_name(std::string_view name);

/// The SHA-1 that the file is kept under in the store. Without one nothing is installed.
Result<Sha1> sha1_of(const net::FileSpec& file);

/// A mod for a vanilla instance fails with the code `unsupported` and the reason `vanillaMods`.
Result<void> check_instance_takes(const Instance& instance, ContentKind kind);

/// Code `not_found`, with the details `title` and `slug`.
ErrorInfo no_fitting_version(std::string_view title, std::string_view slug);

} // namespace q7::content
