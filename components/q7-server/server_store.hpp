#pragma once

#include "q7-base/error.hpp"
#include "q7-base/record.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/paths.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The local game servers, each a folder of `servers` in the data folder with its record `q7-server.json`.
namespace q7::server {

struct InstalledPlugin {
    ContentSource source = ContentSource::local;
    std::string project_id;
    std::optional<std::string> version_id;
    std::string name;
    std::optional<std::string> version;
    /// The jar's name inside `plugins`.
    std::string file;
    std::optional<std::string> sha256;
    std::optional<std::string> sha1;
    std::optional<std::string> page_url;
};
Q7_RECORD(InstalledPlugin, source, project_id, version_id, name, version, file, sha256, sha1, page_url);

struct ServerInst {
    /// The name of the server's folder.
    std::string id;
    std::string name;
    std::string software;
    std::string mc;
    std::string build;
    /// "jar", or "installer" when an installer laid the folder out.
    std::string kind;
    /// What follows the Java options: "-jar" and the jar, or an installer's argument files.
    std::vector<std::string> launch;
    std::uint32_t java_major = 0;
    std::optional<std::string> java_vendor;
    std::uint32_t memory_mb = 0;
    std::uint16_t port = 0;
    bool eula = false;
    /// RFC 3339 in UTC, with the offset "+00:00".
    std::string created;
    std::string source_url;
    std::vector<InstalledPlugin> plugins;
};
Q7_RECORD(ServerInst, id, name, software, mc, build, kind, launch, java_major, java_vendor, memory_mb,
          (port, defaulted), eula, created, source_url, (plugins, defaulted));

/// `created` for a record made now.
std::string creation_time();

/// The folder that holds every server's folder.
fs::path servers_root(const DataPaths& paths);
/// The folder of a server; touches nothing. An id that is no safe relative path is refused.
Result<fs::path> server_dir(const DataPaths& paths, std::string_view id);

/// A record that names another folder than its own is refused, so that no operation strays into that one.
Result<ServerInst> load_server(const DataPaths& paths, std::string_view id);

/// Newest first. A folder whose record cannot be read is left out.
std::vector<ServerInst> list_servers(const DataPaths& paths);

/// Replaces the record whole, through a file of its own for each write.
Result<void> save_server(const DataPaths& paths, const ServerInst& server);

/// Removes the folder, unless it holds no record. The caller makes sure that the server does not run.
Result<void> delete_server_dir(const DataPaths& paths, std::string_view id);

/// The id for a display name: lower case, "-" between words, at most 40 characters.
std::string server_id_base(std::string_view name);

/// Chooses a free id for `name` and creates its folder, which no other creation can then take.
Result<std::string> reserve_server_dir(const DataPaths& paths, std::string_view name);

} // namespace q7::server
