#pragma once

#include "q7-base/error.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The kinds of server software, and the files that the launcher writes into a server's folder beside its record.
namespace q7::server {

struct ServerSoftware {
    std::string_view id;
    std::string_view label;
    bool proxy = false;
    bool plugins = false;
    /// The family whose downloads serve it, which the source catalogue can switch off.
    std::string_view source;
};

/// In the order in which they are offered.
extern const std::array<ServerSoftware, 16> server_software;

Result<const ServerSoftware*> find_software(std::string_view id);
bool software_is_proxy(std::string_view id);
bool software_has_plugins(std::string_view id);
/// Each source of the table once, in the table's order.
std::vector<std::string_view> software_sources();
/// An id that is not in the table is its own source.
std::string_view software_source(std::string_view id);

/// The Java that a server of this kind and game version needs when its build names none.
std::uint32_t default_java_major(std::string_view software, std::string_view mc);

inline constexpr std::array<std::uint32_t, 6> server_java_majors{8, 11, 16, 17, 21, 25};
inline constexpr std::array<std::string_view, 6> server_java_vendors{"adoptium",  "zulu",     "liberica",
                                                                     "microsoft", "corretto", "graalvm"};
inline constexpr std::uint32_t min_memory_mb = 512;
inline constexpr std::uint32_t max_memory_mb = 65536;

std::uint32_t clamp_memory(std::uint32_t memory_mb);

/// Writes `eula.txt` with the player's answer.
Result<void> write_eula_file(const fs::path& dir, bool agree);

std::string default_server_properties(bool offline);

/// The value of the last `online-mode=` line; nothing without one.
std::optional<bool> read_online_mode(std::string_view properties);

/// The text with each `online-mode=` line replaced, or one added last. The text is taken as bytes, so that settings
/// in any encoding come through unchanged.
std::string set_online_mode_text(std::string_view properties, bool offline);

/// Whether `server.properties` in `dir` turns the online mode off.
bool server_is_offline(const fs::path& dir);

/// Sets the online mode in `server.properties`, which is created when missing.
Result<void> write_online_mode(const fs::path& dir, bool offline);

/// A new server's `eula.txt`, and for a game server its `server.properties`: the launcher's default, or the one that
/// an installer made with the online mode set.
Result<void> write_server_files(const fs::path& dir, std::string_view software, bool eula, bool offline);

/// What starts a server that an installer laid out in `dir`: its `run.sh` argument files, else its launcher jar.
Result<std::vector<std::string>> installer_launch_args(const fs::path& dir);

} // namespace q7::server
