/*
 * Builds the plan of files, classpath and natives for a merged version document on one platform.
 * Each library goes through `LibraryPlanner`, which skips it, replaces it, or adds its jar and its
 * mapped natives; the client jar, asset index and log configuration follow. Files are recorded
 * under their path below the shared folder, and that path ties the lists of the plan together. A
 * native library without a build for the platform is noted in the plan and does not fail it.
 */
#include "q7-meta/launch_plan.hpp"

#include "q7-base/text.hpp"
#include "q7-meta/assets.hpp"
#include "q7-meta/library_files.hpp"
#include "q7-meta/natives.hpp"

#include <fmt/core.h>

namespace q7::meta {
namespace {

Result<Download> download_from(std::string_view repository, std::string_view coordinate)
{
    const auto path = TRY(maven_path(coordinate));
    // A repository may be written with or without its final slash; both give the same address.
    return Download{.url = fmt::format("{}{}{}", repository, repository.ends_with('/') ? "" : "/", path.str())};
}

/// Adds a version's libraries to its plan. Documents list some twice: the first mention counts.
class LibraryPlanner {
public:
    LibraryPlanner(LaunchPlan& plan, const Platform& platform, const Repositories& repositories)
        : plan_(plan), platform_(platform), repositories_(repositories)
    {
        // All names are gathered before the first `add`, because `wrong_arch_natives` judges a
        // library against the whole list. The set holds views into `plan.version.libraries`, so
        // that list must not change while the planner is in use.
        for (const auto& library : plan.version.libraries) {
            all_names_.insert(library.name);
        }
    }

    Result<void> add(const Library& library)
    {
        const Coordinate name(library.name);
        // A library without `clientreq` counts as required; only an explicit false leaves it out.
        if (!rules_allow(library.rules, platform_) || wrong_arch_natives(name, platform_.arch, all_names_) ||
            !library.clientreq.value_or(true)) {
            return {};
        }
        // The replacement takes the place of the whole library: neither its own jar nor its mapped
        // natives are added.
        if (platform_.arch != Arch::x64 && is_x64_natives(name)) {
            return replace_natives(library, name);
        }
        TRY(add_artifact(library));
        return add_mapped_natives(library);
    }

private:
    Result<void> replace_natives(const Library& library, const Coordinate& name)
    {
        const auto replacement = arm_replacement(name, platform_);
        if (!replacement) {
            note_missing(library.name);
            return {};
        }
        // This download has no digest or size. The entry in `arm_natives` lets the installer find
        // the file and ask for its digest.
        const auto download = TRY(download_from(repositories_.maven_central, *replacement));
        auto path = TRY(add_to_classpath(download, *replacement));
        plan_.arm_natives.push_back({library.name, std::move(path)});
        return {};
    }

    Result<void> add_artifact(const Library& library)
    {
        if (const auto* artifact = library.artifact()) {
            // An artifact listed in the document wins. Without one, a library that has `natives`
            // or classifiers holds natives alone and adds no jar here. What remains is a bare
            // Maven name, whose address is built from the repository and whose digest and size
            // come from the library itself.
            TRY(add_to_classpath(*artifact, library.name));
        } else if (!library.natives && !(library.downloads && library.downloads->classifiers)) {
            auto download = TRY(download_from(repository_of(library), library.name));
            download.sha1 = library.sha1;
            download.size = library.size;
            TRY(add_to_classpath(download, library.name));
        }
        return {};
    }

    Result<void> add_mapped_natives(const Library& library)
    {
        const std::string system(os_rule_name(platform_.os));
        if (!library.natives || !library.natives->contains(system)) {
            return {};
        }
        const auto& pattern = library.natives->at(system);
        if (!natives_map_serves(library.name, platform_)) {
            note_missing(library.name + ":" + pattern);
            return {};
        }
        // "natives-windows-${arch}" becomes "natives-windows-64" on x64, and ends in "32" on any
        // other architecture.
        const auto classifier = text::replace_all(pattern, "${arch}", platform_.arch == Arch::x64 ? "64" : "32");
        const auto coordinate = library.name + ":" + classifier;
        const auto* listed = library.classified(classifier);
        // A classifier listed in the document brings its own download; otherwise the address is
        // built from the name with the classifier appended.
        const auto download = listed ? *listed : TRY(download_from(repository_of(library), coordinate));
        // Goes through `add_file` and not `add_to_classpath`, since this jar is unpacked and not
        // loaded by Java.
        auto path = TRY(add_file(download, coordinate));
        plan_.natives.push_back({std::move(path), library.extract.value_or(Extract()).exclude});
        return {};
    }

    Result<RelPath> add_to_classpath(const Download& download, std::string_view coordinate)
    {
        auto path = TRY(add_file(download, coordinate));
        // Kept apart from `in_files_`, because a jar can already be a planned file through the
        // natives and still need its place on the classpath.
        if (on_classpath_.insert(path.str()).second) {
            plan_.classpath.push_back(path);
        }
        return path;
    }

    Result<RelPath> add_file(const Download& download, std::string_view coordinate)
    {
        auto file = TRY(library_file_spec(download, coordinate));
        auto path = file.path;
        // The path decides what is a duplicate, not the coordinate. The first download keeps its
        // address and digest, and the caller gets the path either way.
        if (in_files_.insert(path.str()).second) {
            plan_.files.push_back(std::move(file));
        }
        return path;
    }

    void note_missing(const std::string& name)
    {
        (name.starts_with("org.lwjgl") ? plan_.missing_lwjgl_natives : plan_.missing_natives).push_back(name);
    }

    const std::string& repository_of(const Library& library) const
    {
        return library.url ? *library.url : repositories_.libraries;
    }

    LaunchPlan& plan_;
    const Platform& platform_;
    const Repositories& repositories_;
    std::unordered_set<std::string_view> all_names_;
    std::unordered_set<std::string> on_classpath_;
    std::unordered_set<std::string> in_files_;
};

/// `source` is any record with a `url`, a `size` and a `sha1`.
net::FileSpec file_spec_of(const auto& source, RelPath path)
{
    return {.urls = {source.url}, .path = std::move(path), .size = source.size, .hashes = {.sha1 = source.sha1}};
}

Result<void> add_client_jar(LaunchPlan& plan)
{
    const auto* client = plan.version.download("client");
    if (!client) {
        return ErrorInfo(ErrorCode::parse, "version JSON has no downloads.client")
            .with_detail("version", plan.version.id);
    }
    // The path uses `plan.version_id` and not the id of the merged document, so versions built on
    // the same game version share one jar.
    plan.client_jar = TRY(client_jar_path(plan.version_id));
    plan.files.push_back(file_spec_of(*client, plan.client_jar));
    plan.classpath.push_back(plan.client_jar);
    return {};
}

Result<void> add_asset_index(LaunchPlan& plan)
{
    if (const auto& index = plan.version.asset_index) {
        auto path = TRY(asset_index_path(index->id));
        plan.files.push_back(file_spec_of(*index, std::move(path)));
    }
    return {};
}

Result<void> add_log_config(LaunchPlan& plan)
{
    // Logging is optional; without a client part `log_config` stays empty.
    if (const auto& logging = plan.version.logging; logging && logging->client) {
        plan.log_config = TRY(normalize_rel_path("assets/log_configs/" + logging->client->file.id));
        plan.files.push_back(file_spec_of(logging->client->file, *plan.log_config));
    }
    return {};
}

} // namespace

Result<LaunchPlan> build_launch_plan(VersionJson version, std::string_view version_id, const Platform& platform,
                                     const Repositories& repositories)
{
    // The document is moved into the plan first, because the planner keeps references into it.
    // `add` changes other members of the plan, so the loop over its libraries stays valid.
    LaunchPlan plan{.version = std::move(version), .version_id = std::string(version_id)};
    LibraryPlanner libraries(plan, platform, repositories);
    for (const auto& library : plan.version.libraries) {
        TRY(libraries.add(library));
    }
    // Must follow the libraries, to put the client jar last on the classpath.
    TRY(add_client_jar(plan));
    TRY(add_asset_index(plan));
    TRY(add_log_config(plan));
    return plan;
}

Result<RelPath> client_jar_path(std::string_view version_id)
{
    return normalize_rel_path(fmt::format("versions/{0}/{0}.jar", version_id));
}

} // namespace q7::meta
