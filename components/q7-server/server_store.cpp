/*
 * Keeps each server as a folder with a JSON record inside, and the folder's name doubles as the
 * server's id. A new server starts with `reserve_server_dir`, which claims a folder, and becomes
 * visible once `save_server` has written its record. Until then `load_server` fails,
 * `list_servers` skips the folder and `delete_server_dir` leaves it alone.
 */
#include "q7-server/server_store.hpp"

#include "q7-base/time.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"
#include "q7-os/tree.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>

namespace q7::server {

namespace {

constexpr std::string_view record_name = "q7-server.json";
constexpr std::size_t id_length = 40;

} // namespace

fs::path servers_root(const DataPaths& paths)
{
    return paths.home() / "servers";
}

std::string creation_time()
{
    // `list_servers` sorts these times as plain text, so they need one notation for UTC: a final
    // "Z" becomes "+00:00".
    auto text = to_rfc3339(now());
    if (text.ends_with('Z')) {
        text.replace(text.size() - 1, 1, "+00:00");
    }
    return text;
}

Result<fs::path> server_dir(const DataPaths& paths, std::string_view id)
{
    return servers_root(paths) / TRY(normalize_rel_path(id));
}

Result<ServerInst> load_server(const DataPaths& paths, std::string_view id)
{
    const auto normal = TRY(normalize_rel_path(id));
    const auto file = servers_root(paths) / normal / record_name;
    auto server = TRY(os::read_json_file<ServerInst>(file));
    // `save_server` picks its folder from the record's id. A folder copied by hand from "a" to "b"
    // still says "a", and saving what was loaded from "b" would overwrite the record of "a".
    if (server.id != normal.str()) {
        return ErrorInfo(ErrorCode::parse, "the server's record names another folder")
            .with_detail("source", file)
            .with_detail("id", server.id);
    }
    return server;
}

std::vector<ServerInst> list_servers(const DataPaths& paths)
{
    std::vector<ServerInst> servers;
    // A servers folder that is missing or cannot be listed gives an empty list, not an error.
    for (const auto& entry : os::list_dir_if_exists(servers_root(paths)).value_or(std::vector<os::DirEntry>())) {
        if (auto server = load_server(paths, entry.name)) {
            servers.push_back(std::move(*server));
        }
    }
    std::ranges::stable_sort(servers, std::ranges::greater(), &ServerInst::created);
    return servers;
}

Result<void> save_server(const DataPaths& paths, const ServerInst& server)
{
    const auto dir = TRY(server_dir(paths, server.id));
    TRY(os::create_dirs(dir));
    return os::write_json_file(dir / record_name, server);
}

Result<void> delete_server_dir(const DataPaths& paths, std::string_view id)
{
    const auto dir = TRY(server_dir(paths, id));
    // Having nothing to delete counts as success, so deleting the same server twice is no error.
    if (!os::path_exists(dir / record_name)) {
        return {};
    }
    return os::remove_tree(dir);
}

std::string server_id_base(std::string_view name)
{
    std::string id;
    for (const char c : name) {
        // `std::isalnum` is undefined for negative values, which a plain `char` may hold; the test
        // below 0x80 then keeps ids to ASCII.
        const auto byte = static_cast<unsigned char>(c);
        const bool keep = byte < 0x80 && std::isalnum(byte) != 0;
        if (keep) {
            id += static_cast<char>(std::tolower(byte));
        } else if (id.empty() || id.back() != '-') {
            id += '-';
        }
    }
    while (id.starts_with('-')) {
        id.erase(0, 1);
    }
    while (id.ends_with('-')) {
        id.pop_back();
    }
    // A name without any ASCII letter or digit is empty by now and falls back to "server".
    return id.empty() ? "server" : id.substr(0, id_length);
}

Result<std::string> reserve_server_dir(const DataPaths& paths, std::string_view name)
{
    const auto root = servers_root(paths);
    TRY(os::create_dirs(root));
    const auto base = server_id_base(name);
    for (int counter = 1;; ++counter) {
        auto id = counter == 1 ? base : fmt::format("{}-{}", base, counter);
        if (os::name_taken(root / id)) {
            continue;
        }
        // Another creation may take the name after the check above. `create_new_dir` then yields
        // false and the loop tries the next number, so with "survival" and "survival-2" taken the
        // id is "survival-3".
        if (TRY(os::create_new_dir(root / id))) {
            return id;
        }
    }
}

} // namespace q7::server
