/*
 * Turns a game folder into a scan with one choice for each usable version. The profiles are read
 * first into a map from version to game folder, then each entry of "versions" is matched with its
 * JSON file and that map. A version that no profile places elsewhere uses the common folder. Mods
 * are not listed here; a choice carries the game folder in which they are to be sought.
 */
#include "q7-pack/import/game_folder.hpp"

#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-pack/import/foreign_files.hpp"
#include "q7-pack/import/version_loader.hpp"

#include <algorithm>

namespace q7::pack {
namespace {

using GameDirs = std::map<std::string, fs::path>;

/// By version. Of several profiles for one version, TLauncher's wins, and then that with the last key.
GameDirs profile_game_dirs(const fs::path& folder)
{
    GameDirs dirs;
    for (const auto* file : {"launcher_profiles.json", "tlauncher_profiles.json"}) {
        const auto document = document_of(folder / file);
        const auto members = document["profiles"].members();
        json::Object profiles(members.begin(), members.end());
        // Later assignments overwrite earlier ones, so sorting by key makes the winner independent
        // of the order in the file: of the keys "a" and "b" for one version, "b" wins.
        std::ranges::stable_sort(profiles, {}, &json::Member::key);
        for (const auto& [key, profile] : profiles) {
            const auto version = profile["lastVersionId"].text();
            const fs::path dir = profile["gameDir"].text().value_or("");
            // A profile without a game folder, or with a relative or vanished one, is ignored and
            // the version keeps the common folder.
            if (version && dir.is_absolute() && os::is_dir(dir)) {
                dirs[std::string(*version)] = dir;
            }
        }
    }
    return dirs;
}

std::string version_label(LoaderKind loader, const std::string& mc)
{
    return (loader == LoaderKind::vanilla ? "Minecraft" : debug_text(loader)) + " " + mc;
}

std::optional<ImportChoice> read_version(const os::DirEntry& version, const fs::path& folder, const GameDirs& dirs)
{
    const auto file = version_json_path(version.path);
    // A missing JSON file is passed on as a null document; a version whose game version stays
    // unknown is left out of the scan.
    auto [mc, loader, notes] = detect_version_loader(file ? document_of(*file) : nullptr);
    if (!mc) {
        return std::nullopt;
    }
    // The lookup needs the raw folder name; only the key handed out below is made valid UTF-8.
    const auto own_dir = dirs.find(version.name);
    const auto game_dir = own_dir == dirs.end() ? folder : own_dir->second;
    return ImportChoice{
        .key = text::to_valid_utf8(version.name),
        .label = version_label(loader.loader, *mc),
        .mc = *mc,
        .loader = loader,
        // Profiles often spell out the common folder, which is no less shared for that.
        .shared_mods = os::real_path(without_final_slash(game_dir)) == os::real_path(folder),
        .notes = std::move(notes),
        .game_dir = game_dir,
    };
}

} // namespace

std::optional<fs::path> version_json_path(const fs::path& version_folder)
{
    // The suffix is appended because replacing the extension would turn "1.20.1" into "1.20.json".
    auto file = os::path_with_suffix(version_folder / version_folder.filename(), ".json");
    return os::is_file(file) ? std::optional(std::move(file)) : std::nullopt;
}

Result<FolderScan> scan_game_folder(const fs::path& folder)
{
    // Listed directly rather than through entries_of, so that a folder without "versions" is
    // reported and not taken for an empty one.
    const auto versions = os::list_dir(folder / "versions");
    if (!versions) {
        return versions.error().with_detail("reason", "notMinecraftDir");
    }
    const auto dirs = profile_game_dirs(folder);
    FolderScan scan{.path = folder, .kind = SourceKind::minecraft, .label = std::string(game_folder_label)};
    for (const auto& version : *versions) {
        if (auto choice = read_version(version, folder, dirs)) {
            scan.choices.push_back(std::move(*choice));
        }
    }
    if (scan.choices.empty()) {
        return ErrorInfo(ErrorCode::not_found, "no game versions found in this folder")
            .with_detail("reason", "noVersions")
            .with_detail("path", folder);
    }
    // The stable form keeps the order of the listing within both groups.
    std::ranges::stable_partition(
        scan.choices, [](const ImportChoice& choice) { return choice.loader.loader != LoaderKind::vanilla; });
    return scan;
}

} // namespace q7::pack
