/*
 * Reads and changes the process's environment, and derives from it the user's folders and the
 * place of programs, beside facts about the account, the system and processes. A variable set with
 * `set_private_env` is meant for this process alone: its earlier value is kept in `hidden_values`,
 * and `child_environment` restores it in the copy for children. The folder lookups share
 * `absolute_env`, which treats a relative path as not set. Nothing here is locked, so variables
 * must be set before threads start.
 */
#include "q7-os/environment.hpp"

#include "q7-os/files.hpp"
#include "q7-os/links.hpp"

#include <pwd.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

// NOLINTBEGIN(concurrency-mt-unsafe): the environment changes only before threads start
namespace q7::os {
namespace {

/// What each private variable was before we set it.
std::map<std::string, std::optional<std::string>, std::less<>>& hidden_values()
{
    // None stands for a variable that did not exist, which is not the same as an empty one: a
    // child gets the first removed and the second set to "".
    static std::map<std::string, std::optional<std::string>, std::less<>> values;
    return values;
}

/// A relative folder of `PATH`, the empty one included, is searched from the child's working folder: it is skipped.
bool is_executable_file(const fs::path& path)
{
    return path.is_absolute() && is_file(path) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> absolute_env(std::string_view name)
{
    // Unset, empty and relative values all end as none, since an empty path is not absolute
    // either.
    const fs::path path = env(name).value_or("");
    return path.is_absolute() ? std::optional(path) : std::nullopt;
}

std::optional<fs::path> xdg_dir(std::string_view variable, std::string_view below_home)
{
    if (auto dir = absolute_env(variable)) {
        return dir;
    }
    const auto home = home_dir();
    return home ? std::optional(*home / below_home) : std::nullopt;
}

} // namespace

std::optional<std::string> env(std::string_view name)
{
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> env_nonempty(std::string_view name)
{
    auto value = env(name);
    return value == "" ? std::nullopt : value;
}

bool env_flag(std::string_view name)
{
    return env(name) == "1";
}

void set_env(std::string_view name, std::string_view value)
{
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

void set_private_env(std::string_view name, std::string_view value)
{
    // The record must be made before the variable is set. `try_emplace` keeps the first one: when
    // "a" is set to "b" and then to "c", children still get "a" and not our own "b".
    hidden_values().try_emplace(std::string(name), env(name));
    set_env(name, value);
}

Environment child_environment()
{
    Environment variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // Cut at the first "=", as the value may hold more of them. An entry without one is left
        // out.
        if (const auto equals = text.find('='); equals != std::string_view::npos) {
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    for (const auto& [name, earlier] : hidden_values()) {
        if (earlier) {
            variables[name] = *earlier;
        } else {
            variables.erase(name);
        }
    }
    return variables;
}

std::optional<fs::path> find_program(std::string_view name, const Environment& environment)
{
    const auto path = environment.find("PATH");
    // The search uses the `PATH` of the environment passed in, which may differ from this
    // process's own.
    std::string_view rest = path == environment.end() ? std::string_view() : std::string_view(path->second);
    while (!rest.empty()) {
        const auto end = std::min(rest.find(':'), rest.size());
        auto candidate = fs::path(rest.substr(0, end)) / name;
        if (is_executable_file(candidate)) {
            return candidate;
        }
        // The limit matters for the last folder: "/usr/bin:/bin" first loses 9 characters, and of
        // the remaining "/bin" only 4 can go, not 5.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return std::nullopt;
}

std::optional<fs::path> home_dir()
{
    if (auto home = absolute_env("HOME")) {
        return home;
    }
    // The account's entry is asked only when `HOME` is missing or relative.
    const auto account = user_account();
    return account && account->home.is_absolute() ? std::optional(account->home) : std::nullopt;
}

std::optional<fs::path> xdg_data_dir()
{
    return xdg_dir("XDG_DATA_HOME", ".local/share");
}

std::optional<fs::path> xdg_config_dir()
{
    return xdg_dir("XDG_CONFIG_HOME", ".config");
}

std::optional<fs::path> xdg_runtime_dir()
{
    return absolute_env("XDG_RUNTIME_DIR");
}

std::optional<fs::path> xdg_download_dir()
{
    // The key begins with a line break so that it matches only at the start of a line, not in one
    // commented out with "#". The text therefore gets a line break in front, for a key in its
    // first line. The last match wins, as it would in a shell that reads the file.
    constexpr std::string_view key = "\nXDG_DOWNLOAD_DIR=\"";
    constexpr std::string_view home_prefix = "$HOME/";
    const auto config = xdg_config_dir();
    const auto home = home_dir();
    if (!config || !home) {
        return std::nullopt;
    }
    const auto text = '\n' + read_file(*config / "user-dirs.dirs").value_or("");
    const auto line = text.rfind(key);
    if (line == std::string::npos) {
        return std::nullopt;
    }
    const auto start = line + key.size();
    // The value ends at the closing quote or at the end of the line: "$HOME/Downloads" is then
    // joined to the home folder as "Downloads".
    const auto value = text.substr(start, text.find_first_of("\"\n", start) - start);
    // "$HOME/" alone is how the desktop says that there is no such folder.
    if (value.starts_with(home_prefix) && value != home_prefix) {
        return *home / value.substr(home_prefix.size());
    }
    // "$HOME/" alone ends here too and gives none, as it begins with "$".
    return value.starts_with('/') ? std::optional<fs::path>(value) : std::nullopt;
}

fs::path temp_dir()
{
    return absolute_env("TMPDIR").value_or("/tmp");
}

std::optional<UserAccount> user_account()
{
    constexpr std::size_t text_room = 16384;
    std::vector<char> texts(text_room);
    passwd entry{};
    passwd* found = nullptr;
    // An account that does not exist is no error to `getpwuid_r`: it returns 0 and leaves `found`
    // null. The pointers in `entry` lead into `texts`, which ends with this function, so the
    // result must not keep them.
    if (::getpwuid_r(::getuid(), &entry, texts.data(), texts.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return UserAccount{.name = entry.pw_name, .home = entry.pw_dir};
}

SystemInfo system_info()
{
    utsname names{};
    ::uname(&names);
    return {.name = names.sysname, .release = names.release, .machine = names.machine, .host_name = names.nodename};
}

Result<fs::path> own_executable()
{
    constexpr std::string_view replaced_mark = " (deleted)";
    std::string path = TRY(read_link("/proc/self/exe"));
    // Linux adds this mark to the link once the running file has been removed or replaced, as by
    // an update. The path without it names the file that stands there now, if any. A program whose
    // real name ends so still exists and keeps its name.
    if (path.ends_with(replaced_mark) && !path_exists(path)) {
        path.resize(path.size() - replaced_mark.size());
    }
    return path;
}

Pid own_pid()
{
    return ::getpid();
}

bool process_exists(Pid pid)
{
    // Signal 0 delivers nothing and only checks the process. `EPERM` means that it exists but
    // belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace q7::os
// NOLINTEND(concurrency-mt-unsafe)
