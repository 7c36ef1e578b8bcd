/*
 * Runs an installer's processors against the installed game, or finds that an earlier run still
 * holds. Under a lock for the game version, a marker file is compared with the installer's profile
 * and with the libraries on disk. If it doesn't fit, the profile's data is turned into variables,
 * a Java is installed, the processors run, and a new marker is written. The order matters: the
 * working folder must exist before data files are unpacked into it, and the marker comes last so
 * that it vouches only for a finished run.
 */
#include "q7-loader/forge/patching.hpp"

#include "q7-base/text.hpp"
#include "q7-java/platform_check.hpp"
#include "q7-java/select.hpp"
#include "q7-loader/paths.hpp"
#include "q7-net/file_sha1.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/file_lock.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"

#include <algorithm>

namespace q7::loader {
namespace {

// Written by mark_done and read back by is_done, so both must agree on what the fields mean.
struct DoneMarker {
    std::string profile_sha1;
    /// The libraries that the profile's data names, each with its SHA-1 after the run.
    std::vector<std::pair<fs::path, std::string>> files;
};
Q7_RECORD_WITH(DoneMarker, (snake_case), profile_sha1, files);

bool is_done(const fs::path& marker_file, const Installer& installer)
{
    const auto marker = os::read_json_file<DoneMarker>(marker_file);
    const auto intact = [](const auto& file) { return net::file_sha1(file.first) == file.second; };
    // An empty list must be refused on its own, because all_of is true for it and nothing would
    // have been checked. A file that yields no digest differs from its noted one, so a library
    // that has been deleted also causes a new run.
    return marker && marker->profile_sha1 == installer.profile_sha1.str() && !marker->files.empty() &&
           std::ranges::all_of(marker->files, intact);
}

/// The client's values of the profile's "data", by name. Some profiles have an empty list there.
Variables client_data(const Installer& installer)
{
    Variables data;
    for (const auto& [name, sides] : installer.profile["data"].members()) {
        if (const auto value = sides["client"].text()) {
            data[name] = *value;
        }
    }
    return data;
}

Result<void> mark_done(const fs::path& marker_file, const Installer& installer, const Variables& variables)
{
    DoneMarker marker{.profile_sha1 = installer.profile_sha1.str()};
    for (const auto& [name, value] : client_data(installer)) {
        // `variables` has to come from prepare_variables for the same installer, which sets an
        // entry for every name in client_data; at() throws for a name that is not there.
        const auto& file = variables.at(name);
        // Only values in square brackets name libraries. Literals and files unpacked from the
        // installer are left out, as is a library for which no digest can be had.
        if (auto sha1 = value.starts_with('[') ? net::file_sha1(file) : std::nullopt) {
            marker.files.emplace_back(file, std::move(*sha1));
        }
    }
    return os::write_json_file(marker_file, marker);
}

Result<std::string> unpack_data_file(Installer& installer, std::string_view entry, const fs::path& work_dir)
{
    // The slash marks the value as an entry of the installer but is not part of the entry's name:
    // "/data/client.lzma" is read as "data/client.lzma". It would also make the path absolute, and
    // joining that to `work_dir` would discard the folder.
    const auto name = TRY(normalize_rel_path(text::trim_start(entry, "/")));
    const auto missing = ErrorInfo(ErrorCode::parse, "installer is missing a data file").with_detail("entry", entry);
    const auto bytes = TRY(installer.jar.read(name.str(), missing));
    const auto file = work_dir / name;
    TRY(os::write_file_atomic(file, bytes));
    return file.string();
}

Result<Variables> prepare_variables(const DataPaths& paths, Installer& installer, const meta::LaunchPlan& game,
                                    const fs::path& work_dir)
{
    Variables variables{
        {"SIDE", "client"},
        {"MINECRAFT_JAR", paths.shared_dir() / game.client_jar},
        {"MINECRAFT_VERSION", game.version.id},
        {"ROOT", paths.shared_dir()},
        {"INSTALLER", installer.jar.path()},
        {"LIBRARY_DIR", paths.shared_libraries_dir()},
    };
    // The profile's data is entered after the built-in variables, so an entry with the same name
    // replaces the built-in one.
    for (const auto& [name, value] : client_data(installer)) {
        // A value that starts with a slash becomes the path of its unpacked file,
        // "[group:name:version]" a path among the libraries, and "'abc'" plain abc. The empty set
        // of variables means that a "{NAME}" inside the data is an error, not a reference to
        // another entry.
        variables[name] =
            TRY(value.starts_with('/') ? unpack_data_file(installer, value, work_dir)
                                       : resolve_processor_value(value, {}, paths.shared_libraries_dir()));
    }
    return variables;
}

Result<fs::path> install_processor_java(const LoaderContext& context, const meta::VersionJson& game)
{
    // When the platform check yields no target, the client's own is used.
    const auto target = java::check_platform_support(context.java, game).target().value_or(context.java.own_target());
    const auto need = java::java_need_of(game);
    return TRY(java::install_java_runtime(context.java, context.index, target, need, context.progress)).java;
}

} // namespace

Result<ProcessorCounts> patch_game(const LoaderContext& context, Installer& installer, const meta::LaunchPlan& game,
                                   std::string_view version_id, std::span<const Processor> processors)
{
    const auto& paths = context.meta.paths();
    const auto& stop = context.meta.http().quit_token();
    // Both names become parts of file paths below, so they are normalized before anything is
    // locked or written.
    const auto id = TRY(normalize_rel_path(version_id));
    const auto mc = TRY(normalize_rel_path(game.version.id));

    // All builds for one game version make some of the same files, and processors write them in place.
    const auto lock = TRY(os::FileLock::acquire(processor_lock_path(paths, mc), {.stop = stop}));
    // The marker is read only with the lock held. A process that waited for another one's run then
    // sees the result and need not repeat it.
    const auto marker_file = done_marker_path(paths, id);
    if (is_done(marker_file, installer)) {
        return ProcessorCounts{.skipped = static_cast<std::uint32_t>(processors.size())};
    }

    ProcessorSetting setting{
        .libraries_dir = paths.shared_libraries_dir(),
        .work_dir = processor_work_dir(paths, id),
        .stop = stop,
    };
    TRY(os::create_dirs(setting.work_dir));
    setting.variables = TRY(prepare_variables(paths, installer, game, setting.work_dir));
    setting.java = TRY(install_processor_java(context, game.version));

    const auto counts = TRY(run_processors(processors, setting));
    // A failed or stopped run returns before this and writes no marker. The next attempt still
    // skips processors whose declared outputs are intact.
    TRY(mark_done(marker_file, installer, setting.variables));
    return counts;
}

} // namespace q7::loader
