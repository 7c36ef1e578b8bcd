/*
 * Works out where assets live below the shared folder, which objects to fetch, and how to lay them
 * out under their names. `plan_asset_objects` and `lay_out_assets` build an object's path from the
 * same two helpers, so the second finds what was downloaded for the first. The objects must
 * therefore be installed before they are laid out.
 */
#include "q7-meta/assets.hpp"

#include "q7-base/digest.hpp"
#include "q7-os/files.hpp"
#include "q7-store/objects.hpp"

#include <fmt/core.h>

#include <unordered_set>

namespace q7::meta {
namespace {

/// "ab/abcdef...": the same on the asset host and in the objects folder.
RelPath object_name(const Sha1& sha1)
{
    return RelPath::trusted(sha1.str().substr(0, 2) + "/" + sha1.str());
}

// The hash is text from the index and becomes part of a path and an address, so it has to parse as
// a SHA-1 first. The error names the asset it belongs to.
Result<Sha1> checked_hash(const std::string& name, const AssetObject& object)
{
    auto sha1 = Sha1::parse(object.hash);
    if (!sha1) {
        return ErrorInfo(ErrorCode::parse, "invalid asset hash")
            .with_detail("asset", name)
            .with_detail("hash", object.hash);
    }
    return sha1;
}

const RelPath& objects_dir()
{
    static const auto dir = RelPath::trusted("assets/objects");
    return dir;
}

} // namespace

Result<AssetIndex> parse_asset_index(std::string_view bytes, std::string_view source)
{
    return json::parse<AssetIndex>(bytes, source);
}

Result<RelPath> asset_index_path(std::string_view index_id)
{
    return normalize_rel_path(fmt::format("assets/indexes/{}.json", index_id));
}

Result<RelPath> virtual_assets_path(std::string_view index_id)
{
    const auto folder = TRY(normalize_rel_path(index_id));
    return RelPath::trusted("assets/virtual") / folder;
}

Result<std::vector<net::FileSpec>> plan_asset_objects(const AssetIndex& index, std::string_view asset_host)
{
    std::vector<net::FileSpec> files;
    files.reserve(index.objects.size());
    std::unordered_set<std::string> planned(index.objects.size());
    for (const auto& [name, object] : index.objects) {
        const auto sha1 = TRY(checked_hash(name, object));
        // Names with equal content share a hash: two such names give one file, with the size of
        // the first.
        if (!planned.insert(sha1.str()).second) {
            continue;
        }
        const auto stored_as = object_name(sha1);
        auto& file = files.emplace_back();
        file.urls.push_back(fmt::format("{}/{}", asset_host, stored_as.str()));
        file.path = objects_dir() / stored_as;
        file.size = object.size;
        file.hashes.sha1 = sha1.str();
    }
    return files;
}

Result<std::uint64_t> lay_out_assets(const AssetIndex& index, const fs::path& shared_dir, const fs::path& target_dir,
                                     const std::stop_token& stop)
{
    std::uint64_t placed = 0;
    for (const auto& [name, object] : index.objects) {
        // Files already placed stay after a stop, and the next run skips them by their size.
        if (stop.stop_requested()) {
            return ErrorInfo::stopped();
        }
        const auto target = target_dir / TRY(normalize_rel_path(name));
        // Size alone decides here, nothing is hashed. A second run over a complete folder places
        // nothing and returns 0.
        if (const auto present = os::file_info(target); present && present->size == object.size) {
            continue;
        }
        const auto sha1 = TRY(checked_hash(name, object));
        TRY(store::link_or_copy_file(shared_dir / objects_dir() / object_name(sha1), target));
        ++placed;
    }
    return placed;
}

} // namespace q7::meta
