/*
 * Offers the commands that bring instances and modpacks in from elsewhere. Detecting, picking a
 * folder or picking an archive registers a source in ImportSources and hands back a token. A scan
 * then lists what the source holds and is kept under that token, and import_run takes the source
 * out to start the job. A picked modpack skips these steps and begins its install at once. Tokens
 * no longer wanted are given up through import_forget, which also clears unpacked archives.
 */
#include "app/import/cmd_import.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/import/import_job.hpp"
#include "app/import/pack_jobs.hpp"
#include "app/window/pickers.hpp"
#include "q7-pack/import/archive.hpp"
#include "q7-pack/import/find.hpp"
#include "q7-pack/import/prism.hpp"

namespace q7::app {
namespace {

// The token stands for the source in later commands, so they need not send a path.
struct RegisteredSource {
    std::string token;
    pack::FoundSource source;
};
Q7_RECORD(RegisteredSource, token, (source, flattened));

struct PickedSource {
    std::string token;
};
Q7_RECORD(PickedSource, token);

/// A modpack needs no choices, so its install has begun.
struct PickedPack {
    JobId task = 0;
};
Q7_RECORD(PickedPack, task);

using ImportPick = std::variant<PickedSource, PickedPack>;
// The names follow the order of the alternatives: "source" marks a PickedSource and "mrpack" a
// PickedPack.
Q7_VARIANT(ImportPick, "kind", "source", "mrpack");

struct ImportScan {
    std::string token;
    pack::FolderScan scan;
};
Q7_RECORD(ImportScan, token, (scan, flattened));

std::vector<RegisteredSource> import_detect(AppState& app)
{
    std::vector<RegisteredSource> found;
    for (auto& source : pack::find_other_launchers()) {
        // Braces evaluate their parts from left to right, so the path is read for the token before
        // the source is moved away.
        found.push_back({app.part<ImportSources>().add({.path = source.path}), std::move(source)});
    }
    return found;
}

std::optional<ImportPick> import_pick_folder(AppState& app)
{
    const auto folder = pick_folder(app.desktop());
    if (!folder) {
        // A dismissed picker is an empty answer, not an error.
        return std::nullopt;
    }
    return PickedSource{app.part<ImportSources>().add({.path = *folder})};
}

// Decides by name first, then by content. A file without a modpack's name is unpacked and looked
// at. If it proves to be an instance folder it becomes a source to scan, and otherwise it is tried
// as a modpack.
Result<ImportPick> take_picked_file(AppState& app, const fs::path& file)
{
    if (!is_mrpack_name(file)) {
        // The scratch directory is shared so that the source can hold on to it. If the archive is
        // no instance folder, this last owner goes at the end of the block, before the modpack
        // import begins.
        auto tmp = std::make_shared<os::ScratchDir>(TRY(os::ScratchDir::create(app.paths().tmp_dir(), "import-")));
        // An instance without a name of its own is called after its folder.
        const auto name = normalize_rel_path(file.stem().native()).value_or(RelPath::trusted("instance"));
        const auto folder = tmp->path() / name;
        if (TRY(pack::scan_import_zip(file, folder, app.quitting())) == pack::ZipKind::instance_folder) {
            // Handing over the directory keeps the unpacked tree alive for the later scan and
            // import.
            return PickedSource{app.part<ImportSources>().add({.path = folder, .tmp = std::move(tmp)})};
        }
    }
    const auto task = TRY(import_modpack_file(app, file));
    return PickedPack{task};
}

Result<std::optional<ImportPick>> import_pick_file(AppState& app)
{
    const auto file = pick_instance_or_pack(app.desktop());
    if (!file) {
        return std::nullopt;
    }
    return TRY(take_picked_file(app, *file));
}

Result<ImportScan> import_scan(AppState& app, const std::string& token)
{
    auto& sources = app.part<ImportSources>();
    const auto source = TRY(sources.find(token));
    auto scan = TRY(pack::scan_import_folder(source.path, app.quitting()));
    // A scratch directory marks an archive, which may come from somebody else. Its code arguments
    // go before the scan is kept, because the import works from the kept scan.
    if (source.tmp) {
        pack::leave_out_code_arguments(scan);
    }
    sources.keep_scan(token, scan);
    // This must follow keep_scan: the kept copy needs the real path for the import, while the
    // reply shows the label in place of a scratch path.
    if (source.tmp) {
        scan.path = scan.label;
    }
    return ImportScan{token, std::move(scan)};
}

Result<JobId> import_run(AppState& app, const std::string& token, std::string key, std::vector<std::string> include,
                         std::optional<std::string> name)
{
    // The source leaves the registry with its scan and any scratch directory, so the job owns them
    // from here on.
    auto source = TRY(app.part<ImportSources>().take_for_import(token));
    return start_import_job(app, std::move(source), {std::move(key), std::move(include), std::move(name)});
}

/// An unpacked archive can be a large tree: it is deleted away from the commands that wait in line behind this one.
void import_forget(AppState& app, const std::vector<std::string>& tokens)
{
    if (auto unpacked = app.part<ImportSources>().forget(tokens); !unpacked.empty()) {
        // The lambda is mutable because clear changes its captured list, and moving the list in
        // makes the background task the one that drops these owners.
        app.run_in_background("import cleanup", [unpacked = std::move(unpacked)]() mutable { unpacked.clear(); });
    }
}

Result<std::optional<JobId>> pick_and_import(AppState& app)
{
    const auto file = pick_modpack(app.desktop());
    if (!file) {
        return std::nullopt;
    }
    return TRY(import_modpack_file(app, *file));
}

} // namespace

// The names in braces are matched in order to the parameters after the AppState. Commands that
// open a picker, search for launchers or scan are registered as async, while those that start a
// job are sync.
void register_import_commands(Commands& commands)
{
    commands.async("import_detect", import_detect);
    commands.async("import_pick_folder", import_pick_folder);
    commands.async("import_pick_file", import_pick_file);
    commands.async("import_scan", import_scan, {"token"});
    commands.sync("import_run", import_run, {"token", "key", "include", "name"});
    commands.sync("import_forget", import_forget, {"tokens"});
    commands.sync("import_dropped", import_modpack_file, {"path"});
    commands.async("pick_and_import", pick_and_import);
    commands.sync("install_modpack", start_modpack_install_job, {"project", "version", "title"});
    commands.sync("install_cf_modpack", spawn_cf_modpack_install, {"id", "file", "title"});
}

} // namespace q7::app
