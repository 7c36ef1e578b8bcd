/*
 * Reads an mrpack archive into a checked `MrPack`. The JSON index is parsed into the raw structs,
 * and `check_pack_index` turns these into a `PackIndex`, whose paths, URLs and digests later steps
 * rely on. The override folders are planned next, and the whole file is hashed. One bad entry
 * refuses the whole pack, and the open archive is handed on with the result, since the overrides
 * are still to be read from it.
 */
#include "q7-pack/modpack/mrpack.hpp"

#include "q7-content/lists.hpp"

#include <array>

namespace q7::pack {
namespace {

using TextMap = std::map<std::string, std::string>;

constexpr std::uint32_t known_format = 1;

struct PackEnv {
    std::optional<std::string> client;
    std::optional<std::string> server;
};
Q7_RECORD(PackEnv, client, server);

struct PackFileRaw {
    std::string path;
    TextMap hashes;
    std::optional<PackEnv> env;
    std::vector<std::string> downloads;
    std::optional<std::uint64_t> file_size;
};
Q7_RECORD(PackFileRaw, path, hashes, env, downloads, file_size);

// The index as written, before any check. The default format 0 differs from `known_format`, so it
// is refused as well.
struct PackIndexRaw {
    std::uint32_t format_version = 0;
    std::string game;
    std::string version_id;
    std::string name;
    std::optional<std::string> summary;
    std::vector<PackFileRaw> files;
    TextMap dependencies;
};
Q7_RECORD(PackIndexRaw, format_version, game, version_id, name, summary, files, dependencies);

// Turns one raw entry into a download request. The errors name the path as the index wrote it, not
// the normalized one.
Result<PackFile> check_pack_file(const PackFileRaw& file, const fs::path& pack)
{
    const auto path = normalize_rel_path(file.path);
    if (!path) {
        return path.error().with_detail("pack", pack);
    }
    const auto lacks = [&](const std::string& what) {
        return ErrorInfo(ErrorCode::parse, "a file in the pack has no " + what).with_detail("path", file.path);
    };
    if (file.downloads.empty()) {
        return lacks("download URL");
    }
    // One other URL refuses the file, even when an https one stands beside it.
    for (const auto& url : file.downloads) {
        if (!url.starts_with("https://")) {
            return ErrorInfo(ErrorCode::unsupported, "packs accept https URLs only")
                .with_detail("url", url)
                .with_detail("path", file.path);
        }
    }
    for (const auto* digest : {"sha1", "sha512"}) {
        if (!file.hashes.contains(digest)) {
            return lacks(digest);
        }
    }
    // `at` cannot throw here, since the loop above has returned when either digest is missing.
    const net::Hashes hashes{.sha1 = file.hashes.at("sha1"), .sha512 = file.hashes.at("sha512")};
    // Only the exact word `unsupported` leaves a file out for clients. Without an `env`, or
    // without its `client`, the file is wanted, and so it is when marked `optional`.
    return PackFile{{file.downloads, *path, file.file_size, hashes}, file.env && file.env->client == "unsupported"};
}

// The order of this table decides, not that of the pack: one that names both `forge` and
// `fabric-loader` gets Fabric. Without any of the four, the result is a default `LoaderSpec`.
LoaderSpec loader_of(const TextMap& dependencies)
{
    static constexpr std::array<std::pair<const char*, LoaderKind>, 4> loaders{{
        {"fabric-loader", LoaderKind::fabric},
        {"quilt-loader", LoaderKind::quilt},
        {"neoforge", LoaderKind::neoforge},
        {"forge", LoaderKind::forge},
    }};
    for (const auto& [key, loader] : loaders) {
        if (const auto* version = content::value_at(dependencies, key)) {
            return {loader, *version};
        }
    }
    return {};
}

Result<std::vector<OverrideEntry>> plan_mrpack_overrides(archive::ZipReader& zip)
{
    // The order matters, as extraction lets the later of two equal paths win:
    // `client-overrides/options.txt` replaces `overrides/options.txt`.
    auto plan = TRY(files_below(zip, "overrides/"));
    content::append(plan, TRY(files_below(zip, "client-overrides/")));
    // Covers the entries outside both folders too, which `files_below` passes over without looking
    // at their paths.
    TRY(check_entry_names(zip, "mục zip có đường dẫn độc"));
    return plan;
}

/// The reader's refusal of a damaged archive, a parse error, as that of a broken pack; any other failure, such as an
/// unsafe name, keeps its words.
template <class T>
Result<T> broken_mrpack(Result<T> read)
{
    if (failed_with(read, ErrorCode::parse)) {
        read.error().message.insert(0, "broken mrpack: ");
    }
    return read;
}

} // namespace

Result<PackIndex> check_pack_index(std::string_view bytes, const fs::path& pack)
{
    const auto raw = TRY(json::parse<PackIndexRaw>(bytes, pack.native()));
    if (raw.format_version != known_format) {
        return ErrorInfo(ErrorCode::unsupported, "unsupported mrpack formatVersion")
            .with_detail("formatVersion", raw.format_version);
    }
    if (raw.game != "minecraft") {
        return ErrorInfo(ErrorCode::unsupported, "this mrpack is not for Minecraft").with_detail("game", raw.game);
    }
    std::vector<PackFile> files;
    files.reserve(raw.files.size());
    for (const auto& file : raw.files) {
        files.push_back(TRY(check_pack_file(file, pack)));
    }
    // The game version is the one dependency that a pack must have; a missing loader is accepted.
    const auto* mc = content::value_at(raw.dependencies, "minecraft");
    if (!mc) {
        return ErrorInfo(ErrorCode::parse, "the pack has no dependencies.minecraft");
    }
    return PackIndex{raw.name, raw.version_id, *mc, loader_of(raw.dependencies), std::move(files)};
}

Result<MrPack> read_mrpack(const fs::path& path)
{
    auto zip = TRY(broken_mrpack(archive::ZipReader::open(path)));
    // An absent index is an empty result and gets its own error below, while a failed read returns
    // at once. The size limit keeps a huge index from being loaded into memory.
    const auto bytes = TRY(zip.read_if_exists(mrpack_index_name, max_manifest_bytes));
    if (!bytes) {
        return ErrorInfo(ErrorCode::parse, "mrpack has no modrinth.index.json").with_detail("path", path);
    }
    auto index = TRY(check_pack_index(*bytes, path));
    auto overrides = TRY(broken_mrpack(plan_mrpack_overrides(zip)));
    // `origin_of` later looks the pack up on Modrinth by this digest, so it has to be of the
    // archive itself, not of its content.
    auto sha1 = TRY(net::hash_file(path)).hashes.sha1.value_or("");
    return MrPack{std::move(zip), std::move(index), std::move(overrides), std::move(sha1)};
}

} // namespace q7::pack
