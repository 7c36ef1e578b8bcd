/*
 * Installs a Modrinth pack as a new instance. Once the archive is checked and the instance
 * created, the index's files are downloaded to the object store, linked into the game folder and
 * recorded as content; then the overrides are unpacked over them. Looking up the files and the
 * pack itself on Modrinth only adds detail, so a failed lookup does not fail the install. Other
 * failures after creation go through `abandon_pack_instance`.
 */
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-content/install/fetch.hpp"
#include "q7-content/install/version.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-os/json_file.hpp"
#include "q7-pack/identify.hpp"
#include "q7-pack/modpack/mrpack.hpp"
#include "q7-pack/modpack/pack_instance.hpp"

#include <algorithm>

namespace q7::pack {
namespace {

// The content of `pack-state.json`. A path that is both in the index and among the overrides
// stands in both maps; the override's digest is then the one of the file on disk.
struct PackState {
    FileDigests files;
    FileDigests overrides;
    std::string version_id;
};
Q7_RECORD(PackState, files, overrides, version_id);

// Goes by the first folder of the path alone. Whatever lies outside the three folders counts as a
// mod, wherever it is.
ContentKind content_kind_for_pack_path(const RelPath& path)
{
    const auto folder = text::split(path.str(), "/").front();
    for (const auto kind : {ContentKind::resource_pack, ContentKind::shader, ContentKind::data_pack}) {
        if (folder == content::content_folder(kind)) {
            return kind;
        }
    }
    return ContentKind::mod;
}

/// Of two with one path, the later.
std::vector<net::FileSpec> client_files(const PackIndex& index)
{
    std::vector<net::FileSpec> files;
    for (const auto& file : index.files) {
        if (!file.client_unsupported) {
            // Erasing and appending also moves the path to the later place: a, b, a gives b, a.
            // With unique paths, a file is linked and recorded once.
            std::erase_if(files, [&](const net::FileSpec& earlier) { return earlier.path == file.request.path; });
            files.push_back(file.request);
        }
    }
    return files;
}

// The digest is lowered because an index may spell it in capitals. A name with the disabled suffix
// is recorded as switched off from the start.
InstalledContent entry_of(const net::FileSpec& file)
{
    return {
        .content_type = content_kind_for_pack_path(file.path),
        .file = file.path,
        .sha1 = text::to_lower(file.hashes.sha1.value_or("")),
        .from_pack = true,
        .enabled = !file.path.str().ends_with(content::disabled_suffix),
    };
}

std::vector<std::string> warnings_of(const IdentifyFailures& failures)
{
    // One warning at most: when the version lookup failed, a failed slug lookup is not mentioned.
    if (failures.versions) {
        return {"can't look up hashes on Modrinth: " + failures.versions->to_string()};
    }
    if (failures.slugs) {
        return {"can't get the project slug: " + failures.slugs->to_string()};
    }
    return {};
}

// Finds the pack's release by the SHA-1 of the whole archive. When the lookup fails or knows no
// such file, the origin has just the name.
PackOrigin origin_of(const content::ModrinthClient& modrinth, const MrPack& pack)
{
    PackOrigin origin{.name = pack.index.name};
    const auto known = content::modrinth_versions_by_hash(modrinth, {pack.sha1});
    if (known && known->contains(pack.sha1)) {
        const auto& version = known->at(pack.sha1);
        origin.project = {ContentSource::modrinth, version.project_id};
        origin.version_id = version.id;
    }
    return origin;
}

std::vector<RelPath> paths_written(std::span<const net::FileSpec> files, std::span<const OverrideEntry> overrides)
{
    // Not recursion: with one argument this is the overload for overrides alone.
    auto paths = paths_written(overrides);
    std::ranges::transform(files, std::back_inserter(paths), &net::FileSpec::path);
    return paths;
}

/// All but making the instance.
Result<InstalledPack> fill_instance(const PackContext& context, MrPack& pack, std::span<const net::FileSpec> files,
                                    const std::string& id)
{
    const auto game_dir = context.instances.game_dir(id);
    context.progress.stage(LaunchStage::content);
    // All downloads end before the first link is made, so a failed download leaves the game folder
    // without any of them.
    TRY(content::download_content_files(context, files));

    PackState state{.version_id = pack.index.version_id};
    std::vector<InstalledContent> entries;
    for (const auto& file : files) {
        if (auto linked = context.objects.place(TRY(content::sha1_of(file)), game_dir / file.path); !linked) {
            // The instance may be kept with the files linked so far; deleting it gives back what its record names.
            log::if_failed(record_content(context, id, entries), "naming the files that the pack linked");
            return std::move(linked).error();
        }
        entries.push_back(entry_of(file));
        state.files[file.path.str()] = file.hashes.sha1.value_or("");
    }
    // Saved before the remaining steps, which can still fail, so that the record already names
    // what is linked. `record_pack` saves the entries again after the lookup; they are matched by
    // file, so the second save replaces them and adds no duplicates.
    TRY(record_content(context, id, entries));
    const auto failures = identify_on_modrinth(context.catalogs.modrinth, entries);
    // Must follow the linking, so that an override replaces an index file of the same path.
    state.overrides =
        TRY(extract_pack_overrides(pack.zip, pack.overrides, game_dir, context.catalogs.http.quit_token()));

    TRY(record_pack(context, id, origin_of(context.catalogs.modrinth, pack), entries));
    TRY(os::write_json_file(context.instances.instance_dir(id) / "pack-state.json", state));
    return InstalledPack{id, warnings_of(failures)};
}

} // namespace

Result<InstalledPack> install_mrpack(const PackContext& context, const fs::path& path)
{
    auto pack = TRY(read_mrpack(path));
    TRY(check_room_for(pack.overrides, context.instances.paths().instances_dir()));
    const auto id = TRY(create_pack_instance(context, pack.index.name, pack.index.mc, pack.index.loader));
    const auto files = client_files(pack.index);
    auto installed = fill_instance(context, pack, files, id);
    if (!installed) {
        // Lists the planned paths, not just those reached, so that no file of the pack is mistaken
        // for the player's.
        return abandon_pack_instance(context, id, paths_written(files, pack.overrides), std::move(installed).error());
    }
    return installed;
}

} // namespace q7::pack
