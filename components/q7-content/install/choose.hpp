#pragma once

// Which version of a project an instance should get: of those for its game version (and, for a mod, its loader) the
// newest release, else the newest. A version that is asked for by its id must only suit the loader.
//
// What no catalog could install, a modpack or a mod for vanilla, fails with the code `unsupported`. When only this
// catalog has nothing that fits, the code is `not_found`.

#include "q7-content/catalogs.hpp"
#include "q7-content/curseforge/records.hpp"
#include "q7-content/hub/records.hpp"
#include "q7-content/install/version.hpp"
#include "q7-content/modrinth/records.hpp"

namespace q7::content {

// Modrinth.

/// `project` is an id or a slug.
Result<InstallVersion> choose_modrinth_version(const ModrinthClient& client, const Instance& instance,
                                               std::string_view project, const std::optional<std::string>& version_id);
Result<std::optional<MrVersion>> pick_release_version(const ModrinthClient& client, const MrProject& project,
                                                      const Instance& instance);
/// The mod whose slug is `mod_id`, when Modrinth answers and has a version of it for the instance.
std::optional<InstallVersion> find_modrinth_match(const ModrinthClient& client, const Instance& instance,
                                                  std::string_view mod_id);
/// The version with its main file. Its kind and slug are the project's, and left to the caller.
Result<InstallVersion> validate_version_file(const MrVersion& version);
Result<net::FileSpec> modrinth_file_spec(const MrFile& file);

// CurseForge. Further reasons: `cfModpack`, `cfWorld`, `cfNoFit`, `cfUnavailable`.

Result<InstallVersion> choose_cf_version(const CfClient& client, const Instance& instance, std::uint32_t project,
                                         std::optional<std::uint32_t> file_id);
Result<InstallVersion> cf_install_version(const CfMod& project, const CfFile& file);

// The maker's catalog. Further reasons: `hubModpack`, `hubMap`, `hubNotContent`, `hubNoFit`.

/// How sure it is that a file of the catalog fits.
enum class PickTrust { jar, modrinth_hash, not_verified };
Q7_ENUM(PickTrust, jar, modrinth_hash, not_verified);

struct HubChoice {
    HubFile file;
    PickTrust trust = PickTrust::not_verified;
};

Result<InstallVersion> choose_hub_version(const Catalogs& catalogs, const Instance& instance, std::string_view id,
                                          const std::optional<std::string>& md5);
/// The file that an install would take. A mod that the catalog has not cleared for one-click installs is taken only
/// when Modrinth knows the same file for the instance.
std::optional<HubChoice> plan_hub_install(const ModrinthClient& modrinth, const HubProject& project,
                                          const Instance& instance, const std::optional<std::string>& md5 = {});
/// Whether a mod's file is for the instance's loader and game version.
bool hub_file_fits(const HubFile& file, const Instance& instance);
/// "this Korvane entry can't be installed automatically", with the entry's page as the detail `source_url`.
ErrorInfo manual_install_error(const HubItem& item, std::string_view reason);

/// For a dependency of something that came from `source`. A pinned version that does not fit gives way to one that
/// does.
Result<InstallVersion> choose_dependency(const Catalogs& catalogs, const Instance& instance, ContentSource source,
                                         const Dependency& dependency);

} // namespace q7::content
