/*
 * Finds version documents by id, in the data folder or over the network, and joins a profile with
 * its ancestors. A document that the manifest lists is accepted from disk, mirror or host only if
 * its digest matches; one that is not listed can only come from disk. `load_version_chain` repeats
 * that lookup for each parent and merges as it goes, until no parent is named or the limit is
 * reached.
 */
#include "q7-meta/versions.hpp"

#include "q7-base/text.hpp"
#include "q7-meta/mirror.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/get.hpp"
#include "q7-net/hash.hpp"
#include "q7-net/url.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"

#include <fmt/core.h>

namespace q7::meta {
namespace {

/// Also what ends a chain that runs in a circle.
constexpr int max_ancestors = 8;

// The URL is the one that really answered, so that a parse error names the right source.
struct Downloaded {
    std::string bytes;
    std::string url;
};

Result<void> check_digest(std::string_view bytes, const ManifestEntry& entry)
{
    return net::check_bytes_hashes(bytes, {.sha1 = entry.sha1}, entry.url);
}

Result<Downloaded> download_version_json(const MetaClient& client, const ManifestEntry& entry)
{
    // The mirror is only a shortcut. A failed request or a body with the wrong digest is passed
    // over without an error, and the listed URL is tried next.
    if (const auto& mirror = client.config().mirror_base) {
        auto url = fmt::format("{}/mc/{}.json", *mirror, net::percent_encode(entry.id));
        auto answer = conditional_get(client.http(), url);
        if (answer.outcome == MirrorAnswer::Outcome::body && check_digest(answer.body, entry)) {
            return Downloaded{std::move(answer.body), std::move(url)};
        }
    }
    auto bytes = TRY(net::get_with_retry(client.http(), {entry.url}));
    // Nothing is left to fall back on here, so a mismatch is returned as the error.
    TRY(check_digest(bytes, entry));
    return Downloaded{std::move(bytes), entry.url};
}

} // namespace

// Normalizing refuses ids such as "../p1" that would lead out of the folder. A slash that remains
// becomes an underscore, so "a/b" is kept as a_b.json, directly in the folder.
Result<fs::path> version_json_path(const DataPaths& paths, std::string_view id)
{
    const auto name = TRY(normalize_rel_path(id));
    return paths.meta_dir() / "versions" / (text::replace_all(name.str(), "/", "_") + ".json");
}

Result<VersionJson> fetch_version_json(const MetaClient& client, const VersionManifest& manifest, std::string_view id)
{
    const auto path = TRY(version_json_path(client.paths(), id));
    const auto* entry = manifest.find(id);
    // A failed read is not yet an error, because a listed version can be downloaded. Its message
    // is used only when there is no entry.
    const auto stored = os::read_file(path);
    if (stored && (!entry || check_digest(*stored, *entry))) {
        return parse_version_json(*stored, path.native());
    }
    if (!entry) {
        return ErrorInfo(ErrorCode::not_found,
                         fmt::format("không có bản '{}' trong manifest lẫn đệm cục bộ: {}", id, stored.error().message))
            .with_detail("path", path);
    }
    const auto downloaded = TRY(download_version_json(client, *entry));
    // The bytes are saved as received. Writing the parsed document back would change them, and the
    // digest would no longer match on the next call.
    TRY(os::write_file_atomic(path, downloaded.bytes));
    return parse_version_json(downloaded.bytes, downloaded.url);
}

Result<void> store_version_json(const DataPaths& paths, const VersionJson& version)
{
    const auto path = TRY(version_json_path(paths, version.id));
    return os::write_json_file(path, version);
}

Result<VersionChain> load_version_chain(const MetaClient& client, const VersionManifest& manifest, std::string_view id)
{
    auto version = TRY(fetch_version_json(client, manifest, id));
    // Copied, because `version` is moved from during the merge. Without a parent, the document is
    // its own root.
    auto root_id = version.id;
    for (int ancestors = 0; version.inherits_from; ++ancestors) {
        // Checked before the next fetch: with eight ancestors merged, a ninth is refused. A circle
        // of profiles never runs out of parents and so ends here too.
        if (ancestors == max_ancestors) {
            return ErrorInfo(ErrorCode::parse, "chuỗi inheritsFrom quá sâu hoặc vòng lặp").with_detail("version", id);
        }
        auto parent = TRY(fetch_version_json(client, manifest, *version.inherits_from));
        // Must be read before `parent` is moved into the merge.
        root_id = parent.id;
        version = merge_version_json(std::move(version), std::move(parent));
    }
    return VersionChain{std::move(version), std::move(root_id)};
}

} // namespace q7::meta
