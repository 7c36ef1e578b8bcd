/*
 * Decides what kind of zip is being imported by looking for marker files, and unpacks it only when
 * it is an exported instance. The order of the tests decides for a zip with several markers:
 * Modrinth index, then instance, then CurseForge manifest.
 */
#include "q7-pack/import/archive.hpp"

#include "q7-base/text.hpp"
#include "q7-pack/import/prism.hpp"
#include "q7-pack/modpack/cf_manifest.hpp"
#include "q7-pack/modpack/mrpack.hpp"

namespace q7::pack {
namespace {

/// Where the instance lies: "" at the root, or "<folder>/". Of several, the shortest.
std::optional<std::string_view> instance_prefix(const archive::ZipReader& zip)
{
    std::optional<std::string_view> shortest;
    for (const auto& entry : zip.entries()) {
        const auto prefix = text::strip_suffix(entry.name, prism_marker);
        // The marker may lie at the root or one folder down: "Pack/" has its first slash at 4, its
        // last place, while "a/b/" has it at 1 and is passed over. A prefix "old", from a longer
        // file name, has no slash and fails too.
        const bool is_marker = prefix && (prefix->empty() || prefix->find('/') == prefix->size() - 1);
        if (is_marker && (!shortest || prefix->size() < shortest->size())) {
            shortest = prefix;
        }
    }
    return shortest;
}

} // namespace

Result<ZipKind> scan_import_zip(const fs::path& archive, const fs::path& destination, const std::stop_token& stop)
{
    auto zip = TRY(open_zip(archive));
    if (zip.find(mrpack_index_name)) {
        return ZipKind::modrinth_pack;
    }
    if (const auto prefix = instance_prefix(zip)) {
        const auto files = TRY(not_a_zip(files_below(zip, *prefix)));
        // Room is checked before the first file is written.
        TRY(check_room_for(files, destination));
        for (const auto& file : files) {
            TRY(zip.extract(file.entry, destination / file.path, stop));
        }
        return ZipKind::instance_folder;
    }
    if (has_cf_manifest(zip)) {
        return ZipKind::curse_forge_pack;
    }
    return ErrorInfo(ErrorCode::unsupported, "this zip is not a Prism/MultiMC instance or modpack")
        .with_detail("reason", "unknownZip")
        .with_detail("path", archive);
}

} // namespace q7::pack
