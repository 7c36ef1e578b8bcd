/*
 * Installs a loader from its installer jar, which comes in an old or a current form.
 * `install_forge` fetches the installer, reads the version document out of it, installs the game
 * version beneath, and then branches: the old form yields one finished jar, the current one
 * libraries and perhaps processors that patch the game. Failures are handed up through TRY, so
 * each step can rely on the ones before it. Both branches store the version document after
 * unpacking what the installer carries.
 */
#include "q7-loader/forge/forge.hpp"

#include "q7-base/text.hpp"
#include "q7-loader/forge/patching.hpp"
#include "q7-loader/profile.hpp"
#include "q7-meta/install.hpp"
#include "q7-meta/library_files.hpp"
#include "q7-meta/versions.hpp"
#include "q7-net/file_sha1.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

namespace q7::loader {
namespace {

ErrorInfo malformed(std::string message)
{
    return {ErrorCode::parse, std::move(message)};
}

/// Installers before 1.12.2 hold the profile in "versionInfo", carry one finished jar and have no processors.
bool is_old_form(const Installer& installer)
{
    return installer.profile.find("versionInfo") != nullptr;
}

/// The oldest of these were meant to be a whole version, but name no client jar: they get it from the game's.
Result<meta::VersionJson> read_version_info(const Installer& installer, std::string_view mc)
{
    auto version = TRY(json::read<meta::VersionJson>(installer.profile["versionInfo"], "install_profile.versionInfo"));
    // All three conditions are needed. A version with its own client download is complete, and one
    // whose id equals `mc` would otherwise become its own ancestor.
    if (!version.inherits_from && !version.download("client") && version.id != mc) {
        version.inherits_from = mc;
    }
    return version;
}

Result<meta::VersionJson> read_version_entry(Installer& installer)
{
    // The profile writes the entry as an absolute path, but names in a zip have no leading slash:
    // "/version.json" is looked up as "version.json", which is also the fallback.
    const auto entry = text::trim_start(installer.profile["json"].text().value_or("/version.json"), "/");
    const auto bytes =
        TRY(installer.jar.read(entry, malformed("installer has no version.json").with_detail("entry", entry)));
    return meta::parse_version_json(bytes, entry);
}

// A missing key means an empty list, while a key with contents of the wrong form is an error.
template <class Item>
Result<std::vector<Item>> read_list(const Installer& installer, const std::string& key)
{
    const auto* list = installer.profile.find(key);
    return list ? json::read<std::vector<Item>>(*list, "install_profile." + key) : std::vector<Item>();
}

// Two fields work together here: "filePath" names the entry inside the installer, and "path" is
// the Maven coordinate that decides where the jar goes among the libraries.
Result<void> unpack_universal_jar(Installer& installer, const fs::path& libraries_dir)
{
    const auto* install = installer.profile.find("install");
    if (!install) {
        return malformed("old installer has no 'install'");
    }
    const auto coordinate = (*install)["path"].text();
    if (!coordinate) {
        return malformed("old installer has no install.path");
    }
    const auto entry = (*install)["filePath"].text();
    if (!entry) {
        return malformed("old installer has no install.filePath");
    }
    const auto target = TRY(library_file(libraries_dir, *coordinate));
    const auto bytes =
        TRY(installer.jar.read(*entry, malformed("installer has no universal jar").with_detail("entry", *entry)));
    // Equal contents are left alone, so a repeated installation doesn't rewrite the jar. A target
    // that can't be read doesn't compare equal and is written.
    return os::read_file(target) == bytes ? Result<void>() : os::write_file_atomic(target, bytes);
}

/// Those of `libraries` that the installer carries below "maven/", unless they are in place.
Result<void> unpack_libraries(Installer& installer, std::span<const meta::Library> libraries,
                              const fs::path& libraries_dir)
{
    for (const auto& library : libraries) {
        const auto* artifact = library.artifact();
        if (!artifact) {
            continue;
        }
        const auto path = TRY(meta::download_path(*artifact, library.name));
        const auto entry = "maven/" + path.str();
        // With a known SHA-1 the file in place must match it, so a damaged one is replaced.
        // Without one, its mere presence is enough. A library the installer doesn't carry is no
        // error here.
        const auto target = libraries_dir / path;
        if (!installer.jar.has(entry) ||
            (artifact->sha1 ? net::file_sha1(target) == artifact->sha1 : os::is_file(target))) {
            continue;
        }
        const auto missing = malformed("can't read a library inside the installer").with_detail("entry", entry);
        const auto bytes = TRY(installer.jar.read(entry, missing));
        // Checked before writing, so bytes with a wrong hash never reach the target.
        TRY(net::check_bytes_hashes(bytes, {.sha1 = artifact->sha1}, entry));
        TRY(os::write_file_atomic(target, bytes));
    }
    return {};
}

// Libraries with an empty address can't be downloaded and are passed over; they have to come out
// of the installer, which is why `unpack_libraries` runs first.
Result<void> download_libraries(const LoaderContext& context, std::span<const meta::Library> libraries)
{
    std::vector<net::FileSpec> files;
    for (const auto& library : libraries) {
        if (const auto* artifact = library.artifact(); artifact && !artifact->url.empty()) {
            files.push_back(TRY(meta::library_file_spec(*artifact, library.name)));
        }
    }
    const store::EnsureRequest request{
        .root = context.meta.paths().shared_dir(),
        .files = files,
        .progress = context.progress,
    };
    TRY(store::ensure_files(context.meta.http(), context.index, request));
    return {};
}

// This form has no processors, so both counts stay zero.
Result<ProcessorCounts> install_old_form(const LoaderContext& context, Installer& installer,
                                         const meta::VersionJson& profile)
{
    TRY(unpack_universal_jar(installer, context.meta.paths().shared_libraries_dir()));
    TRY(meta::store_version_json(context.meta.paths(), profile));
    return ProcessorCounts();
}

Result<ProcessorCounts> install_current_form(const LoaderContext& context, Installer& installer,
                                             const meta::VersionJson& profile, const meta::LaunchPlan& game)
{
    const auto& paths = context.meta.paths();
    // The tools are what the processors need to run, listed apart from the libraries of the
    // profile that the game itself is started with.
    const auto tools = TRY(read_list<meta::Library>(installer, "libraries"));
    TRY(unpack_libraries(installer, profile.libraries, paths.shared_libraries_dir()));
    TRY(unpack_libraries(installer, tools, paths.shared_libraries_dir()));
    TRY(meta::store_version_json(paths, profile));

    // Without processors for the client the function ends here and spares the download of the
    // tools.
    const auto processors = client_processors(TRY(read_list<Processor>(installer, "processors")));
    if (processors.empty()) {
        return ProcessorCounts();
    }
    // Downloads what the installer didn't carry, as the tools must be in place before `patch_game`
    // starts the processors.
    TRY(download_libraries(context, tools));
    return patch_game(context, installer, game, profile.id, processors);
}

} // namespace

Result<LoaderInstall> install_forge(const LoaderContext& context, LoaderKind kind, std::string_view mc,
                                    std::string_view loader_version)
{
    auto installer = TRY(fetch_installer(context, kind, mc, loader_version));
    const auto profile = TRY(is_old_form(installer) ? read_version_info(installer, mc) : read_version_entry(installer));
    // A version that still names no ancestor is complete in itself, so there is nothing to compare
    // with `mc`.
    if (profile.inherits_from) {
        TRY(check_inherits_from(profile, mc, installer.url));
    }

    // Comes before either branch, since the patching works on the installed game and takes its
    // plan. The old form needs the game installed too but doesn't use the plan.
    const auto game = TRY(meta::install_version(context.meta, context.index, meta::current_platform(), mc,
                                                {.progress = context.progress}));
    const auto counts = TRY(is_old_form(installer) ? install_old_form(context, installer, profile)
                                                   : install_current_form(context, installer, profile, game.plan));
    // The id is the one the installer's document gives, not one composed here, so it matches the
    // name under which the version was stored.
    return LoaderInstall{
        .version_id = profile.id,
        .kind = kind,
        .loader_version = std::string(loader_version),
        .processors_run = counts.run,
        .processors_skipped = counts.skipped,
    };
}

} // namespace q7::loader
