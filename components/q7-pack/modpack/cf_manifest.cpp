/*
 * Reads a CurseForge pack archive into a checked manifest and the list of override files that go
 * with it. Parsing works on bytes alone, so it can be used without an archive; the reader around
 * it opens the zip, limits the manifest's size and checks the entry names. Each step returns at
 * the first refusal, so a caller never gets a half-filled manifest. Detection is much looser and
 * answers with a plain yes or no.
 */
#include "q7-pack/modpack/cf_manifest.hpp"

#include "q7-base/text.hpp"
#include "q7-model/debug_escape.hpp"
#include "q7-pack/import/prism.hpp"
#include "q7-pack/modpack/mrpack.hpp"

#include <algorithm>
#include <limits>

namespace q7::pack {
namespace {

constexpr std::string_view manifest_name = "manifest.json";
constexpr std::size_t max_files = 2000;
constexpr std::size_t max_name_chars = 80;
constexpr std::size_t max_version_chars = 40;
constexpr std::size_t max_mc_bytes = 32;
constexpr std::size_t max_loader_version_bytes = 64;

ErrorInfo cf_bad_manifest(std::string message)
{
    return ErrorInfo(ErrorCode::parse, std::move(message)).with_detail("reason", "cfBadManifest");
}

bool is_version(std::string_view version, std::size_t max_bytes, std::string_view signs)
{
    return !version.empty() && version.size() <= max_bytes && !text::has_char_outside(version, signs);
}

Result<std::string> read_game_version(const json::Value& minecraft)
{
    const auto given = minecraft["version"].text();
    if (!given) {
        return cf_bad_manifest("manifest.json has no minecraft.version");
    }
    const auto mc = text::trim(*given);
    if (!is_version(mc, max_mc_bytes, ".-_ ")) {
        // The text comes from the pack, so it is escaped before it goes into the error's details.
        return cf_bad_manifest("manifest.json has a bad minecraft.version").with_detail("mc", debug_escape(mc));
    }
    return std::string(mc);
}

/// "forge-47.2.0"
std::optional<LoaderSpec> parse_cf_loader_id(std::string_view id)
{
    // An id without a dash gives two empty halves, which match no loader and end in a refusal. In
    // "neoforge-21.0.1-beta" the first dash splits, so the version keeps its "-beta".
    const auto [name, rest] = text::split_once(id, "-").value_or(text::Halves());
    const auto version = text::trim(rest);
    for (const auto loader : {LoaderKind::forge, LoaderKind::neoforge, LoaderKind::fabric, LoaderKind::quilt}) {
        if (text::equals_ignore_case(name, enum_name(loader)) &&
            is_version(version, max_loader_version_bytes, ".-+_")) {
            return LoaderSpec{loader, std::string(version)};
        }
    }
    return std::nullopt;
}

Result<LoaderSpec> read_loader(const json::Value& loaders)
{
    const auto listed = loaders.items();
    const auto primary = std::ranges::find_if(listed, [](const auto& one) { return one["primary"].boolean() == true; });
    // The entry marked primary counts, else the first one.
    const auto id = (primary == listed.end() ? loaders[0] : *primary)["id"].text();
    // No id at all, as with an empty or absent `modLoaders`, gives a default LoaderSpec. An id
    // that is there but cannot be parsed is refused.
    const auto loader = id ? parse_cf_loader_id(*id) : LoaderSpec();
    if (!loader) {
        return ErrorInfo(ErrorCode::unsupported, "this pack uses a mod loader the launcher doesn't support")
            .with_detail("reason", "cfLoader")
            .with_detail("loader", debug_escape(id.value_or("")));
    }
    return *loader;
}

Result<std::uint32_t> read_id(const json::Value& file, const std::string& key)
{
    // A missing id, one that is not a number and a plain 0 are all refused alike. The upper limit
    // is checked before the cast, which would otherwise cut 4294967297 down to 1.
    const auto id = file[key].u64().value_or(0);
    if (id == 0 || id > std::numeric_limits<std::uint32_t>::max()) {
        return cf_bad_manifest("a file in manifest.json has no " + key);
    }
    return static_cast<std::uint32_t>(id);
}

Result<std::vector<CfManifestFile>> read_files(const json::Value& listed)
{
    std::vector<CfManifestFile> files;
    for (const auto& file : listed.items()) {
        const auto project_id = TRY(read_id(file, "projectID"));
        const auto file_id = TRY(read_id(file, "fileID"));
        // A file counts as required unless the manifest says otherwise.
        files.push_back({project_id, file_id, file["required"].boolean().value_or(true)});
    }
    // Exactly 2000 files still pass.
    if (files.size() > max_files) {
        return cf_bad_manifest("manifest.json lists too many files").with_detail("count", files.size());
    }
    return files;
}

Result<RelPath> read_overrides_folder(const json::Value& given)
{
    // Spaces go first, then slashes: " /overrides/ " becomes "overrides". A lone "/" is left empty
    // and gets the default name too.
    const auto folder = text::trim(text::trim(given.text().value_or("")), "/");
    return normalize_rel_path(folder.empty() ? "overrides" : folder);
}

} // namespace

Result<CfManifest> parse_cf_manifest(std::string_view bytes)
{
    const auto parsed = json::parse_tree(bytes);
    if (!parsed) {
        return cf_bad_manifest("manifest.json is not valid JSON").with_detail("detail", parsed.error().message);
    }
    const auto& root = *parsed;
    CfManifest manifest;
    manifest.mc = TRY(read_game_version(root["minecraft"]));
    manifest.loader = TRY(read_loader(root["minecraft"]["modLoaders"]));
    manifest.files = TRY(read_files(root["files"]));
    manifest.overrides = TRY(read_overrides_folder(root["overrides"]));
    // An overlong name or version label is cut instead of refused, since both are only labels; the
    // game version above is refused when too long.
    manifest.name = text::first_chars(root["name"].text().value_or("CurseForge pack"), max_name_chars);
    manifest.version = text::first_chars(root["version"].text().value_or(""), max_version_chars);
    return manifest;
}

Result<CfPack> read_cf_manifest(const fs::path& path)
{
    auto zip = TRY(open_zip(path));
    const auto* entry = zip.find(manifest_name);
    if (!entry) {
        return cf_bad_manifest("zip has no manifest.json");
    }
    // The size the entry declares is checked before anything is unpacked, and the read is given
    // the same limit.
    if (entry->size > max_manifest_bytes) {
        return cf_bad_manifest("manifest.json is too large");
    }
    auto manifest = TRY(parse_cf_manifest(TRY(zip.read(*entry, max_manifest_bytes))));
    TRY(check_entry_names(zip, "zip entry has an unsafe path"));
    // The slash ends the prefix at a folder boundary, so that "overrides" does not take in
    // "overrides-old/a.txt". The zip is moved into the result only after this last use.
    auto overrides = TRY(not_a_zip(files_below(zip, manifest.overrides.str() + "/")));
    return CfPack{std::move(zip), std::move(manifest), std::move(overrides)};
}

bool has_cf_manifest(archive::ZipReader& zip)
{
    // A failed read, a missing entry and broken JSON all end as a null value, for which the answer
    // is no. Otherwise either of the two signs is enough.
    const auto bytes = zip.read_if_exists(manifest_name, max_manifest_bytes).value_or(std::nullopt);
    const auto manifest = json::parse_tree(bytes.value_or("")).value_or(nullptr);
    return manifest["manifestType"].text() == "minecraftModpack" || manifest.find("files") != nullptr;
}

bool detect_pack_zip(const fs::path& path)
{
    const auto marks_another_kind = [](const archive::ZipEntry& entry) {
        // The Modrinth index must match the full entry name, while the instance marker may lie in
        // a folder, as in "My Pack/mmc-pack.json".
        return entry.name == mrpack_index_name || entry.name.ends_with(prism_marker);
    };
    auto zip = archive::ZipReader::open(path);
    // The names are checked before the manifest is read, and a file that does not open as a zip is
    // simply not a pack.
    return zip && std::ranges::none_of(zip->entries(), marks_another_kind) && has_cf_manifest(*zip);
}

} // namespace q7::pack
