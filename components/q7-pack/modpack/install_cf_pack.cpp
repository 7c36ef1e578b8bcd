/*
 * Installs a CurseForge modpack as a new instance. The manifest's file ids are resolved through
 * the CurseForge client into an install plan, whose notes tell what is left out. The content
 * installer then carries out the plan, the pack's overrides are unpacked and the pack is recorded.
 * Reading, the room check and resolving come before the instance exists, so a failure there leaves
 * no instance to take away; a later one goes through `abandon_pack_instance`.
 */
#include "q7-base/text.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/install/install.hpp"
#include "q7-content/install/outcome.hpp"
#include "q7-content/lists.hpp"
#include "q7-pack/modpack/cf_manifest.hpp"
#include "q7-pack/modpack/pack_instance.hpp"

#include <set>

namespace q7::pack {
namespace {

using content::CfFile;
using content::CfMod;

/// Each once.
std::vector<CfManifestFile> required_files(std::vector<CfManifestFile> files)
{
    std::set<std::uint32_t> seen;
    // An optional entry is dropped before its id reaches `seen`, so it cannot hide a required one:
    // of file 7 as optional, required and required again, just the second entry stays.
    std::erase_if(files, [&](const auto& file) { return !file.required || !seen.insert(file.file_id).second; });
    return files;
}

// Keeps the order of `files`. Project ids may repeat, since only the file ids were made unique.
std::vector<std::uint32_t> ids_of(const std::vector<CfManifestFile>& files, std::uint32_t CfManifestFile::* id)
{
    std::vector<std::uint32_t> ids;
    std::ranges::transform(files, std::back_inserter(ids), id);
    return ids;
}

/// The code of the warning that tells why the file is left out; none when it can be installed.
std::optional<std::string_view> why_left_out(const CfMod& project, const CfFile* file)
{
    // The null test has to come first, as the later ones read the file.
    if (!file || !content::is_cf_file_available(*file)) {
        return "cfGone";
    }
    if (!content::cf_file_sha1(*file)) {
        return "cfNoSha1";
    }
    const auto kind = content::cf_content_kind(project);
    if (kind == ContentKind::world || kind == ContentKind::modpack) {
        return "cfNotAuto";
    }
    return std::nullopt;
}

Result<content::InstallPlan> resolve_files(const content::CfClient& client, const CfManifest& manifest)
{
    const auto wanted = required_files(manifest.files);
    const auto files = content::by_cf_id(TRY(content::cf_files(client, ids_of(wanted, &CfManifestFile::file_id))));
    auto projects = content::by_cf_id(TRY(content::cf_mods(client, ids_of(wanted, &CfManifestFile::project_id))));

    content::InstallPlan plan;
    for (const auto& [project_id, file_id, required] : wanted) {
        // A project that the lookup did not return gets an entry with just its id, so that the
        // loop goes on. Having no name, it appears in the warning by its number.
        const auto& project = projects.try_emplace(project_id, CfMod{.id = project_id}).first->second;
        const auto* file = content::value_at(files, file_id);
        if (const auto why = why_left_out(project, file)) {
            const auto name = project.name.empty() ? std::to_string(project_id) : project.name;
            plan.notes.push_back(content::warning(*why, {{"mod", name}, {"file", std::to_string(file_id)}}));
        } else {
            // A failure here ends the whole install, while a file with a reason to be left out
            // costs only a note.
            auto version = TRY(content::cf_install_version(project, *file));
            plan.files.push_back({.version = std::move(version)});
        }
    }
    return plan;
}

std::vector<RelPath> paths_written(const content::InstallPlan& plan, std::span<const OverrideEntry> overrides)
{
    auto paths = paths_written(overrides);
    for (const auto& planned : plan.files) {
        // One whose path is refused is never written.
        if (auto path = content::content_path(planned.version, true)) {
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

/// All but making the instance.
Result<InstalledCfPack> fill_instance(const PackContext& context, CfPack& pack, content::InstallPlan plan,
                                      const std::string& id)
{
    // The plan's files go in before the overrides, so that where both have one path the override
    // stays.
    auto outcome = TRY(content::carry_out(context, id, std::move(plan), {.mode = content::InstallMode::modpack}));
    TRY(extract_pack_overrides(pack.zip, pack.overrides, context.instances.game_dir(id),
                               context.catalogs.http.quit_token()));
    TRY(record_pack(context, id, {.name = pack.manifest.name}));
    return InstalledCfPack{{id, std::move(outcome.notes)}, std::move(outcome.origins), std::move(outcome.manual)};
}

} // namespace

Result<InstalledCfPack> install_cf_pack_contents(const PackContext& context, const fs::path& path,
                                                 std::string_view name)
{
    auto pack = TRY(read_cf_manifest(path));
    const auto& manifest = pack.manifest;
    TRY(check_room_for(pack.overrides, context.instances.paths().instances_dir()));
    auto plan = TRY(resolve_files(context.catalogs.curseforge, manifest));

    // Trimmed before the test for empty, so that a name of spaces also gives way to the
    // manifest's.
    name = text::trim(name);
    const auto id =
        TRY(create_pack_instance(context, name.empty() ? manifest.name : name, manifest.mc, manifest.loader));
    // Taken before `plan` is moved from. `abandon_pack_instance` holds a file outside this list to
    // be the player's and keeps the instance for it, so the list names what may have been written,
    // however far the install got.
    const auto written = paths_written(plan, pack.overrides);
    auto installed = fill_instance(context, pack, std::move(plan), id);
    if (!installed) {
        return abandon_pack_instance(context, id, written, std::move(installed).error());
    }
    return installed;
}

} // namespace q7::pack
