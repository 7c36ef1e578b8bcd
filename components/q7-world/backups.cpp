/*
 * Packs a world's files into a zip, lists and prunes such zips, and unpacks one as a new world.
 * The file name is the only index: world and time are written into it, and listing splits them out
 * again. A backup is written, synced and only then followed by pruning, and an error on the way
 * returns before anything old is deleted. A restore first checks the place of every entry, then
 * extracts into a staged world, which gets its final name as the last step.
 */
#include "q7-world/backups.hpp"

#include "q7-archive/zip_reader.hpp"
#include "q7-archive/zip_writer.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-world/saves.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::world {
namespace {

constexpr std::string_view name_separator = "__";

std::optional<WorldBackup> backup_of(const std::string& file, const os::FileInfo& info)
{
    // Splits at the last separator, so a world's own name may hold one: "my__base__<time>.zip"
    // belongs to "my__base". A name without ".zip" becomes empty text, which has no separator and
    // is passed over.
    const auto halves = text::rsplit_once(text::strip_suffix(file, ".zip").value_or(""), name_separator);
    if (!halves) {
        return std::nullopt;
    }
    return WorldBackup{file, std::string(halves->first), info.size,
                       std::max<std::int64_t>(unix_millis(info.modified), 0)};
}

Result<std::vector<archive::ZipItem>> world_items(const fs::path& world, const std::stop_token& stop)
{
    std::vector<archive::ZipItem> items;
    const auto collect = [&](const os::TreeEntry& entry) -> Result<os::Walk> {
        if (entry.info.is_file() && is_world_data(entry)) {
            // The world's folder name goes in front of each path because a restore demands exactly
            // one top folder. Only files are collected, so empty folders are not backed up.
            items.push_back({text::to_valid_utf8(world.filename().native() + "/" + entry.relative), entry.path});
        }
        return os::Walk::onward;
    };
    TRY(os::walk_tree(world, collect, stop));
    return items;
}

/// The new backup stays whatever its name: the clock may have gone back.
void prune_backups(const fs::path& backups_dir, const WorldBackup& newest)
{
    // Starts at 1 for the new backup itself. With a limit of 5, the next four of this world raise
    // it to 5 and stay; the fifth makes it 6 and is deleted. `++kept` comes last in the condition
    // so that other worlds' files are not counted.
    std::size_t kept = 1;
    for (const auto& backup : list_world_backups(backups_dir)) {
        if (backup.world == newest.world && backup.file != newest.file && ++kept > world_backup_keep) {
            (void)os::remove_file(backups_dir / backup.file);
        }
    }
}

/// Where an entry of a backup belongs.
struct Place {
    std::string world;
    fs::path below; ///< Empty for the world's folder itself.
};

/// Below its top folder a world may hold any name that this system allows, so only traversal is refused there.
Result<Place> place_of(const archive::ZipEntry& entry)
{
    // Ours always hold a "/"; without one, the archive's maker wrote "\" between the names.
    const auto name = entry.name.contains('/') ? entry.name : text::replace_all(entry.name, "\\", "/");
    // "w/data/a.dat" gives the world "w" and "data/a.dat" below it. A name with no separator is
    // all world, with nothing below.
    const auto [top, rest] = text::split_once(name, "/").value_or(text::Halves(name, ""));
    const auto world = TRY(normalize_rel_path(top));
    Place place{world.str(), {}};
    for (const auto component : text::split_any(rest, "/")) {
        if (component == "." || component == "..") {
            return normalize_rel_path(name).error();
        }
        place.below /= component;
    }
    return place;
}

// An archive with "\" between its names marks a folder by a trailing "\".
bool is_folder(const archive::ZipEntry& entry)
{
    return entry.is_dir() || (!entry.name.contains('/') && entry.name.ends_with('\\'));
}

/// The name of the archive's one world; every entry is checked before anything is written.
Result<std::string> only_world_in(const archive::ZipReader& zip, const fs::path& archive)
{
    if (zip.entries().empty()) {
        return ErrorInfo(ErrorCode::parse, "empty backup").with_detail("path", archive);
    }
    auto world = TRY(place_of(zip.entries().front())).world;
    for (const auto& entry : zip.entries()) {
        const auto place = TRY(place_of(entry));
        // Refuses a second top folder, a top name that normalises to several parts, and a file
        // beside the world folder: a bare "level.dat" would count as a world with nothing below
        // it, yet it is no folder.
        if (place.world != world || world.contains('/') || (place.below.empty() && !is_folder(entry))) {
            return ErrorInfo(ErrorCode::parse, "backup must contain one world folder").with_detail("path", archive);
        }
    }
    return world;
}

} // namespace

std::vector<WorldBackup> list_world_backups(const fs::path& backups_dir)
{
    std::vector<WorldBackup> backups;
    // A folder that cannot be read, or does not exist yet, counts as having no backups.
    for (const auto& entry : os::list_dir(backups_dir).value_or(std::vector<os::DirEntry>())) {
        if (auto backup = backup_of(entry.name, entry.info)) {
            backups.push_back(std::move(*backup));
        }
    }
    std::ranges::reverse(backups);
    return backups;
}

Result<WorldBackup> backup_world_zip(const fs::path& backups_dir, const fs::path& game_dir, std::string_view dir,
                                     const std::stop_token& stop)
{
    const auto world = TRY(world_dir(game_dir, dir));
    if (!os::path_exists(world / level_file)) {
        return ErrorInfo(ErrorCode::not_found, "world not found").with_detail("world", dir);
    }
    // The time runs from year down to second at fixed width, so sorting one world's files by name
    // sorts them by time.
    const auto file =
        fmt::format("{}{}{}.zip", world.filename().native(), name_separator, format_local(now(), "%Y%m%d-%H%M%S"));
    TRY(archive::write_zip(backups_dir / file, TRY(world_items(world, stop)), stop));

    auto written = TRY(os::File::open(backups_dir / file));
    TRY(written.sync());
    // Cannot be empty: the name was built just above with the separator and ".zip".
    auto backup = backup_of(file, TRY(written.info())).value();
    prune_backups(backups_dir, backup);
    return backup;
}

Result<std::string> restore_world_backup(const fs::path& backups_dir, const fs::path& game_dir, std::string_view file,
                                         const std::stop_token& stop)
{
    const auto archive = backups_dir / TRY(normalize_rel_path(file));
    auto zip = TRY(archive::ZipReader::open(archive));
    const auto name = TRY(only_world_in(zip, archive));

    auto world = TRY(StagedWorld::create(game_dir));
    std::size_t links = 0;
    for (const auto& entry : zip.entries()) {
        // A link is not made: it could lead anywhere, and the game writes none.
        if (entry.link) {
            ++links;
        } else if (!is_folder(entry)) {
            const auto place = TRY(place_of(entry));
            TRY(zip.extract(entry, world.path() / place.below, stop));
        }
    }
    if (links > 0) {
        log::line("[q7] {}: left out {} symbolic link(s), which a world does not hold", file, links);
    }
    return world.place(name);
}

} // namespace q7::world
