#pragma once

#include "q7-base/error.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

/// Environment variables, the user's folders and facts about the machine.
namespace q7::os {

/// Nothing when unset; an empty value is a value.
std::optional<std::string> env(std::string_view name);
/// Nothing when unset or empty.
std::optional<std::string> env_nonempty(std::string_view name);
/// Whether the value is exactly "1".
bool env_flag(std::string_view name);

/// Libraries read the environment without a lock: change it only before threads start.
void set_env(std::string_view name, std::string_view value);
/// For a variable that is meant for GTK or WebKit: our children get what it was before.
void set_private_env(std::string_view name, std::string_view value);

using Environment = std::map<std::string, std::string, std::less<>>;

/// What a child inherits.
Environment child_environment();

/// The executable file `name` in the first folder of `environment`'s `PATH` that has one, as a child with that
/// environment would find it.
std::optional<fs::path> find_program(std::string_view name, const Environment& environment);

/// `$HOME`, else the account's.
std::optional<fs::path> home_dir();
/// `$XDG_DATA_HOME`, else `~/.local/share`. As the XDG rules ask, a relative value counts as unset, here and below.
std::optional<fs::path> xdg_data_dir();
/// `$XDG_CONFIG_HOME`, else `~/.config`.
std::optional<fs::path> xdg_config_dir();
/// `$XDG_RUNTIME_DIR`.
std::optional<fs::path> xdg_runtime_dir();
/// The downloads folder that the desktop's `user-dirs.dirs` names.
std::optional<fs::path> xdg_download_dir();
/// `$TMPDIR`, else `/tmp`.
fs::path temp_dir();

/// The user as the account database has it.
struct UserAccount {
    std::string name;
    fs::path home;
};
std::optional<UserAccount> user_account();

struct SystemInfo {
    /// "Linux"
    std::string name;
    /// "6.1.0-18-amd64"
    std::string release;
    /// "x86_64"
    std::string machine;
    std::string host_name;
};
SystemInfo system_info();

/// The running program's file, by the name it was started under even when an update has replaced it since.
Result<fs::path> own_executable();

using Pid = int;
Pid own_pid();
/// Whether a process of that id is there, ours to signal or not.
bool process_exists(Pid pid);

} // namespace q7::os
