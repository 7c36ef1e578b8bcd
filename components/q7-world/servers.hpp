#pragma once

// `servers.dat`, the game's multiplayer list. A change keeps all else that the game stored there, and leaves the
// previous file as `servers.dat_old`. Callers make changes of one list take turns.

#include "q7-base/record.hpp"

namespace q7::world {

struct ServerEntry {
    std::string name;
    std::string ip;
    std::optional<std::string> icon; ///< A PNG in Base64.
    bool hidden = false;
};
Q7_RECORD(ServerEntry, name, ip, icon, hidden);

/// The check for every address that is stored, joined or pinged. Refuses with the reason `badAddress`.
Result<void> check_server_address(std::string_view address);

/// In file order; an entry is addressed by its index. No file is an empty list.
Result<std::vector<ServerEntry>> read_server_list(const fs::path& game_dir);

Result<void> add_server_entry(const fs::path& game_dir, std::string_view name, std::string_view address);
/// A new address drops the stored icon.
Result<void> edit_server_entry(const fs::path& game_dir, std::size_t index, std::string_view name,
                               std::string_view address);
Result<void> remove_server_entry(const fs::path& game_dir, std::size_t index);

} // namespace q7::world
