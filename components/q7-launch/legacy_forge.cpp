/*
 * Fits a game folder and the JVM arguments to old Forge before the game's command is built. The
 * decisions rest on the version's id, main class and libraries, and for the splash on the
 * instance's own loader and game version. Files that Forge needs go into the shared libraries
 * first and are then linked or copied into the game folder, so instances share one download. Each
 * step looks at what is already there, which lets the whole run before every start.
 */
#include "q7-launch/legacy_forge.hpp"

#include "q7-base/log.hpp"
#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-meta/dotted_version.hpp"
#include "q7-net/download.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-store/objects.hpp"

#include <algorithm>

namespace q7::launch {

namespace {

struct KnownFile {
    const char* name;
    const char* sha1;
    std::uint64_t size;
};

constexpr KnownFile java_fixer{"legacyjavafixer-1.0.jar", "a11b502bef19f49bfc199722b94da5f3d7b470a8", 6245};
constexpr std::string_view java_fixer_folder = "net/minecraftforge/lex/legacyjavafixer/1.0";

constexpr KnownFile fml_data{"deobfuscation_data_1.5.2.zip", "446e55cd986582c70fcf12cb27bc00114c5adfd9", 201404};
constexpr std::string_view fml_data_game_version = "1.5.2";

// The trailing colon ends the artifact's name. `is_legacy_forge` accepts this name alone, while
// `needs_java_fixer` also takes `net.minecraftforge:forge:`.
constexpr std::string_view oldest_forge_library = "net.minecraftforge:minecraftforge:";

// Takes the id up to its first hyphen: "1.5.2-Forge" gives "1.5.2", and an id without a hyphen is
// taken whole. The view points into `version.id`, so it must not outlive the version.
std::string_view game_version_of(const meta::VersionJson& version)
{
    return std::string_view(version.id).substr(0, version.id.find('-'));
}

bool has_library(const meta::VersionJson& version, std::string_view prefix)
{
    return std::ranges::any_of(version.libraries,
                               [&](const auto& library) { return library.name.starts_with(prefix); });
}

/// Before 1.12, launchwrapper sorts a list while it walks it, which Java 8 refuses.
bool needs_java_fixer(const meta::VersionJson& version)
{
    // The pattern names the minor versions 0 to 11, with an optional plus sign and leading zeros
    // before the number.
    static const Regex old_launchwrapper(R"(net\.minecraft:launchwrapper:1\.\+?0*(\d|10|11))");
    static const Regex release(R"(1\.[\d.]*)");
    const auto is_old_launchwrapper = [](const auto& library) {
        return old_launchwrapper.match(library.name).has_value();
    };
    // All four conditions must hold; the last leaves out snapshots such as "13w41a", whose names
    // do not begin with "1.".
    return version.main_class == "net.minecraft.launchwrapper.Launch" &&
           (has_library(version, oldest_forge_library) || has_library(version, "net.minecraftforge:forge:")) &&
           std::ranges::any_of(version.libraries, is_old_launchwrapper) && release.match(game_version_of(version));
}

// Compares the length alone, without reading the content; a file that cannot be examined counts as
// not intact.
bool has_size_of(const fs::path& path, const KnownFile& file)
{
    const auto info = os::file_info(path);
    return info && info->size == file.size;
}

// Reads the whole file for its hash, so this costs more than `has_size_of` but also notices
// changed content of the same length.
bool file_matches(const fs::path& path, const KnownFile& file)
{
    const auto found = net::hash_file(path);
    return found && found->size == file.size && found->hashes.sha1 == file.sha1;
}

struct Placement {
    const KnownFile& file;
    std::string source_url;
    /// Below the shared libraries.
    std::string_view stored_in;
    // Judges both the shared copy and the one in the game folder, so one rule decides on
    // downloading and on placing.
    bool (*is_intact)(const fs::path&, const KnownFile&);
    /// Below the game folder.
    fs::path folder;
    std::string notice;
};

Result<void> place(const LegacyForgeContext& context, const Placement& placement)
{
    const auto& file = placement.file;
    const net::FileSpec stored{
        .urls = {fmt::format("{}/{}", placement.source_url, file.name)},
        .path = RelPath::trusted(fmt::format("{}/{}", placement.stored_in, file.name)),
        .size = file.size,
        .hashes = {.sha1 = file.sha1},
    };
    const auto libraries = context.paths.shared_libraries_dir();
    // The shared copy has to be in order before it is linked; a failed download returns here with
    // the game folder untouched.
    if (!placement.is_intact(libraries / stored.path, file)) {
        TRY(net::download_file(context.http, stored, libraries, context.progress));
    }
    // The notice belongs to this branch, so a later start that finds the file in place says
    // nothing.
    if (const auto target = placement.folder / file.name; !placement.is_intact(target, file)) {
        TRY(store::link_or_copy_file(libraries / stored.path, target));
        context.progress.notice(placement.notice, LogStream::out);
    }
    return {};
}

Result<void> add_java_fixer(const LegacyForgeContext& context, const fs::path& game_dir, std::string_view mc)
{
    // The version becomes a folder name below `mods`, so it must pass as a relative path before
    // anything is fetched.
    const auto folder = TRY(normalize_rel_path(mc));
    return place(context,
                 {
                     .file = java_fixer,
                     .source_url = fmt::format("{}/{}", context.forge_maven, java_fixer_folder),
                     .stored_in = java_fixer_folder,
                     .is_intact = has_size_of,
                     .folder = game_dir / "mods" / folder,
                     .notice = fmt::format("old Forge on Java 8: added Forge's LegacyJavaFixer to mods/{}/", mc),
                 });
}

Result<void> add_fml_data(const LegacyForgeContext& context, const fs::path& game_dir)
{
    return place(context, {
                              .file = fml_data,
                              .source_url = context.fml_libraries,
                              .stored_in = "fmllibs",
                              .is_intact = file_matches,
                              .folder = game_dir / "lib",
                              .notice = fmt::format("old Forge: added FML file lib/{}", fml_data.name),
                          });
}

// A file or link that already has this name stays, and with it the player's own setting. A failed
// write is only logged, since the game can start with the splash.
void disable_forge_splash(const fs::path& game_dir)
{
    if (const auto file = game_dir / "config" / "splash.properties"; !os::name_taken(file)) {
        log::if_failed(os::write_file_atomic(file, "enabled=false\n"), "Forge's splash not turned off");
    }
}

/// The oldest Forge takes ".minecraft" in the user's home for the game folder, whatever it is told.
Result<std::vector<std::string>> link_legacy_minecraft_dir(const fs::path& game_dir, const ProgressReporter& progress)
{
    const auto home = game_dir.parent_path();
    const auto link = home / ".minecraft";
    // A real folder may hold a player's worlds, so it is not replaced. No argument is returned
    // either, as the changed home would lead Forge into that folder instead of the game's.
    if (os::name_taken(link) && !os::is_link(link)) {
        progress.notice(fmt::format("old Forge: {} is a real folder — left as is", link.native()));
        return {};
    }
    // A link to another place, or a dangling one, is removed first because a symlink cannot be
    // created over an existing name.
    if (!os::same_file(link, game_dir)) {
        TRY(os::remove_file_if_exists(link));
        TRY(os::create_relative_symlink(game_dir, link));
    }
    // Java's `user.home` becomes the parent of the game folder, so that ".minecraft" below it
    // resolves through the link to `game_dir`.
    return std::vector{"-Duser.home=" + home.native()};
}

} // namespace

bool is_legacy_forge(const meta::VersionJson& version)
{
    const auto mc = game_version_of(version);
    return has_library(version, oldest_forge_library) && mc.starts_with("1.") &&
           std::is_lt(meta::compare_dotted(mc, "1.6"));
}

Result<std::vector<std::string>> prepare_legacy_forge(const LegacyForgeContext& context, const Instance& instance,
                                                      const meta::VersionJson& version)
{
    const auto game_dir = context.paths.game_dir(instance.id);
    const auto mc = game_version_of(version);
    if (needs_java_fixer(version)) {
        TRY(add_java_fixer(context, game_dir, mc));
    }
    if (is_legacy_forge(version) && mc == fml_data_game_version) {
        TRY(add_fml_data(context, game_dir));
    }
    // Goes by what the instance is set to, not by the version's id or libraries as the steps above
    // do.
    if (instance.loader.loader == LoaderKind::forge && instance.mc == "1.7.10") {
        disable_forge_splash(game_dir);
    }
    return is_legacy_forge(version) ? link_legacy_minecraft_dir(game_dir, context.progress)
                                    : std::vector<std::string>();
}

} // namespace q7::launch
