#pragma once

// Share codes: a short code under which the maker's catalog keeps a description of an instance, its manifest. A
// manifest that comes back is a stranger's data: it names projects, versions and hashes, never a file name or a URL,
// and it is checked whole before anything acts on it.

#include "q7-content/hub/client.hpp"
#include "q7-model/instance.hpp"

namespace q7::content {

/// The version of the manifest that this launcher writes and reads.
inline constexpr std::uint32_t share_manifest_version = 1;
/// More items than any instance has; a manifest with more is refused.
inline constexpr std::size_t max_share_items = 2000;
/// What a share link begins with; the code follows.
inline constexpr std::string_view share_link_prefix = "q7mc://v1/i/";

struct LoaderRef {
    /// As the catalogs name loaders: "fabric", "legacy-fabric", "minecraft".
    std::string id;
    std::optional<std::string> version;
};
Q7_RECORD(LoaderRef, id, version);

struct ServerRef {
    std::string host;
    std::uint16_t port = 0;
    std::optional<std::string> name;
};
Q7_RECORD(ServerRef, host, port, name);

/// One file of a shared instance, by where it can be fetched again.
struct ShareItem {
    /// "modrinth" or "hubkvn".
    std::string source;
    std::optional<std::string> id;
    std::optional<std::string> version;
    std::optional<std::string> name;
    /// "mod", "resourcepack", "shader" or "datapack".
    std::optional<std::string> kind;
    std::optional<bool> required;
    std::optional<std::string> sha1;
    std::optional<std::string> sha512;
    std::optional<std::string> md5;
};
Q7_RECORD(ShareItem, source, id, version, name, kind, required, sha1, sha512, md5);

struct ShareManifest {
    std::uint32_t v = share_manifest_version;
    std::optional<std::string> name;
    std::string mc;
    std::optional<LoaderRef> loader;
    std::vector<ShareItem> content;
    std::optional<ServerRef> server;
    /// A signed 64-bit number as decimal text.
    std::optional<std::string> seed;
};
Q7_RECORD(ShareManifest, v, name, mc, loader, content, server, seed);

/// The catalog's answer to a new share. Only it and the catalog know `delete_token`.
struct ShareCreated {
    std::string code;
    std::string link;
    std::uint32_t expires_after_idle_days = 0;
    std::string delete_token;
    std::uint64_t bytes = 0;
};
Q7_RECORD_WITH(ShareCreated, (snake_case), code, (link, null_as_default), (expires_after_idle_days, null_as_default),
               (delete_token, null_as_default), (bytes, null_as_default));

struct ShareGot {
    std::string code;
    json::Value created;
    std::uint32_t expires_after_idle_days = 0;
    ShareManifest manifest;
};
Q7_RECORD_WITH(ShareGot, (snake_case), code, (created, null_as_default), (expires_after_idle_days, null_as_default),
               manifest);

/// Mods, resource packs, shaders and data packs; worlds and modpacks are not shared as files.
bool is_shared_kind(ContentKind kind);

/// Eight characters of an alphabet without the look-alikes 0, 1, I, O and l.
bool is_share_code(std::string_view text);
/// A bare code or a share link, as a player pastes it.
std::optional<std::string> parse_share_code(std::string_view text);

/// A server list's address as a manifest may carry it: "host" or "host:port", the host in lower case. The name is cut
/// to 80 printable characters.
std::optional<ServerRef> parse_server_address(std::string_view address, std::string_view name);
/// "host", or "host:port" for a port other than the game's own.
std::string server_address_text(const ServerRef& server);

/// A signed 64-bit decimal number, an optional sign and digits only.
std::optional<std::int64_t> parse_seed(std::string_view text);

/// A manifest of a later version fails with the reason `newerManifest`; one that names anything unsafe, or more
/// than `max_share_items` items, with `badManifest`.
Result<void> check_share_manifest(const ShareManifest& manifest);

/// The share behind a code, its manifest checked. An unknown code has the reason `shareNotFound`.
Result<ShareGot> fetch_share(const HubClient& client, std::string_view code);

} // namespace q7::content
