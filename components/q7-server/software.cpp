/*
 * Describes the server software the launcher knows and prepares a server folder for it. Lookups by
 * id go through one constant table, which gives the proxy and plugin flags and the source that
 * serves the builds. The rest works on the folder: it writes the EULA and `server.properties`,
 * reads and changes the online mode in place, and finds the launch arguments an installer left
 * behind. `write_server_files` brings the file writers together, and proxies take a shorter path
 * through it.
 */
#include "q7-server/software.hpp"

#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>

namespace q7::server {

// Several ids can share a source, as "paper", "folia" and "velocity" do. The order of rows also
// sets the order in which `software_sources` returns the sources, each at its first appearance.
const std::array<ServerSoftware, 16> server_software{{
    {"paper", "Paper", false, true, "paper"},
    {"purpur", "Purpur", false, true, "purpur"},
    {"folia", "Folia", false, true, "paper"},
    {"vanilla", "Vanilla", false, false, "vanilla"},
    {"fabric", "Fabric", false, false, "fabric"},
    {"quilt", "Quilt", false, false, "quilt"},
    {"neoforge", "NeoForge", false, false, "neoforge"},
    {"forge", "Forge", false, false, "forge"},
    {"spigot", "Spigot (BuildTools)", false, true, "spigot"},
    {"mohist", "Mohist", false, true, "mohist"},
    {"youer", "Youer", false, true, "mohist"},
    {"magma", "Magma", false, true, "magma"},
    {"arclight", "Arclight", false, true, "github"},
    {"spongevanilla", "SpongeVanilla", false, false, "sponge"},
    {"velocity", "Velocity (proxy)", true, true, "paper"},
    {"waterfall", "Waterfall (proxy)", true, true, "paper"},
}};

namespace {

const ServerSoftware* row_of(std::string_view id)
{
    const auto found = std::ranges::find(server_software, id, &ServerSoftware::id);
    // The pointer leads into the constant table, so callers may keep it; null means an unknown id.
    return found == server_software.end() ? nullptr : &*found;
}

std::uint32_t version_piece(std::string_view piece)
{
    if (piece.starts_with('+')) {
        piece.remove_prefix(1);
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    // The whole piece has to be a number that fits 32 bits. "20" gives 20, while "pre1", "5x", an
    // empty piece and an overflow all give 0.
    return error == std::errc() && end == piece.data() + piece.size() && !piece.empty() ? number : 0;
}

// The lines are views into `text`, which must outlive them. A final newline adds no empty line, so
// "a\r\nb\n" gives "a" and "b". A "\r" is dropped only where a "\n" follows it.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

constexpr std::string_view online_key = "online-mode=";

} // namespace

Result<const ServerSoftware*> find_software(std::string_view id)
{
    if (const auto* row = row_of(id)) {
        return row;
    }
    return ErrorInfo(ErrorCode::other, "unknown server software").with_detail("software", id);
}

bool software_is_proxy(std::string_view id)
{
    const auto* row = row_of(id);
    return row != nullptr && row->proxy;
}

bool software_has_plugins(std::string_view id)
{
    const auto* row = row_of(id);
    return row != nullptr && row->plugins;
}

std::vector<std::string_view> software_sources()
{
    std::vector<std::string_view> sources;
    for (const auto& row : server_software) {
        if (std::ranges::count(sources, row.source) == 0) {
            sources.push_back(row.source);
        }
    }
    return sources;
}

std::string_view software_source(std::string_view id)
{
    const auto* row = row_of(id);
    // An unknown id stands for its own source, and the result is then a view of the caller's
    // string.
    return row == nullptr ? id : row->source;
}

std::uint32_t default_java_major(std::string_view software, std::string_view mc)
{
    // A proxy's `mc` is not looked at, so its Java does not depend on the version text.
    if (software_is_proxy(software)) {
        return 21;
    }
    std::vector<std::uint32_t> numbers;
    for (const auto piece : text::split_any(mc, ".-")) {
        numbers.push_back(version_piece(piece));
    }
    // This has to come before the check for a leading 1, or "26.1" would end up with Java 8.
    if (!numbers.empty() && numbers[0] > 25) {
        return 25;
    }
    // Versions that do not start with "1." and a second piece land here: "24w14a" is no number,
    // becomes 0 and gets 8.
    if (numbers.size() < 2 || numbers[0] != 1) {
        return 8;
    }
    const auto minor = numbers[1];
    if (minor > 20) {
        return 21;
    }
    if (minor == 20) {
        // The patch number decides within 1.20: "1.20.4" gives 17 and "1.20.5" gives 21. A plain
        // "1.20" has no third piece and gives 17.
        return numbers.size() > 2 && numbers[2] >= 5 ? 21 : 17;
    }
    if (minor >= 18) {
        return 17;
    }
    return minor == 17 ? 16 : 8;
}

std::uint32_t clamp_memory(std::uint32_t memory_mb)
{
    return std::clamp(memory_mb, min_memory_mb, max_memory_mb);
}

Result<void> write_eula_file(const fs::path& dir, bool agree)
{
    const auto text = fmt::format("# By changing the setting below to TRUE you are indicating your agreement to the "
                                  "Minecraft EULA ({}).\n# Set by Korvane Launcher when the user ticked the EULA "
                                  "box.\neula={}\n",
                                  endpoints::minecraft_eula, agree);
    return os::write_file_atomic(dir / "eula.txt", text);
}

std::string default_server_properties(bool offline)
{
    return fmt::format("# Korvane Launcher\nmotd=A Korvane Launcher server\nserver-port=25565\nonline-mode={}\n",
                       !offline);
}

std::optional<bool> read_online_mode(std::string_view properties)
{
    std::optional<bool> online;
    for (const auto line : lines_of(properties)) {
        if (const auto rest = text::trim_start(line); rest.starts_with(online_key)) {
            // A later line overrides an earlier one, and any value but "false", in whatever case,
            // counts as online. Without such a line the result stays empty, which callers can tell
            // from both answers.
            online = text::to_lower(text::trim(rest.substr(online_key.size()))) != "false";
        }
    }
    return online;
}

std::string set_online_mode_text(std::string_view properties, bool offline)
{
    const auto wanted = fmt::format("{}{}", online_key, !offline);
    std::string out;
    bool replaced = false;
    for (const auto line : lines_of(properties)) {
        // Each matching line is rewritten, so no older value is left to win in `read_online_mode`.
        // A line commented out with "#" does not match and stays as it is. Other lines keep their
        // text and order, but end in "\n" afterwards.
        if (text::trim_start(line).starts_with(online_key)) {
            out += wanted;
            replaced = true;
        } else {
            out += line;
        }
        out += '\n';
    }
    // An empty or missing file takes this path too and becomes a file with this one setting.
    if (!replaced) {
        out += wanted + '\n';
    }
    return out;
}

bool server_is_offline(const fs::path& dir)
{
    const auto text = os::read_file(dir / "server.properties");
    // An empty optional does not equal false, so a file without the setting counts as online, as
    // does a file that cannot be read.
    return text && read_online_mode(*text) == false;
}

Result<void> write_online_mode(const fs::path& dir, bool offline)
{
    const auto file = dir / "server.properties";
    // A missing file reads as empty text, but a failed read returns here, before the write could
    // replace settings that were never seen.
    const auto text = TRY(os::read_file_if_exists(file)).value_or("");
    return os::write_file_atomic(file, set_online_mode_text(text, offline));
}

Result<void> write_server_files(const fs::path& dir, std::string_view software, bool eula, bool offline)
{
    TRY(write_eula_file(dir, eula));
    // The EULA file is already written at this point; a proxy gets that one but no
    // `server.properties`.
    if (software_is_proxy(software)) {
        return {};
    }
    // An existing file may hold the user's own settings, so only its online mode changes; the
    // defaults are for a new file.
    if (os::path_exists(dir / "server.properties")) {
        return write_online_mode(dir, offline);
    }
    return os::write_file_atomic(dir / "server.properties", default_server_properties(offline));
}

Result<std::vector<std::string>> installer_launch_args(const fs::path& dir)
{
    // The script is only read for its argument files, not run. From a line such as `java
    // @user_jvm_args.txt @libraries/x/unix_args.txt "$@"` the result is "@user_jvm_args.txt" and
    // "@libraries/x/unix_args.txt". These paths are relative, so Java has to start in `dir`.
    // Without such a line the search goes on to the jars.
    if (const auto script = os::read_file(dir / "run.sh")) {
        const auto lines = lines_of(*script);
        const auto line = std::ranges::find_if(
            lines, [](std::string_view line) { return line.find("@libraries/") != std::string_view::npos; });
        if (line != lines.end()) {
            std::vector<std::string> args;
            // Java refuses to start when an argument file is missing, so this one is passed only
            // if it exists.
            if (os::path_exists(dir / "user_jvm_args.txt")) {
                args.emplace_back("@user_jvm_args.txt");
            }
            for (const auto piece : text::split_whitespace(*line)) {
                if (piece.starts_with("@libraries")) {
                    args.emplace_back(piece);
                }
            }
            return args;
        }
    }
    const auto entries = TRY(os::list_dir(dir));
    const std::array<bool (*)(std::string_view), 3> rules{
        [](std::string_view name) { return name.ends_with("-server-launch.jar"); },
        [](std::string_view name) {
            // The installer's own jar can lie in the same folder, and "forge-1.20.1-installer.jar"
            // would otherwise match.
            return (name.starts_with("forge-") || name.starts_with("magma-") || name.starts_with("neoforge-")) &&
                   name.ends_with(".jar") && name.find("installer") == std::string_view::npos;
        },
        [](std::string_view name) { return name == "server.jar"; },
    };
    // The rules form the outer loop, so their order decides and not that of the folder:
    // "fabric-server-launch.jar" wins over a "server.jar" listed before it.
    for (const auto rule : rules) {
        for (const auto& entry : entries) {
            if (rule(entry.name)) {
                return std::vector<std::string>{"-jar", entry.name};
            }
        }
    }
    return ErrorInfo(ErrorCode::not_found, "installer finished but no server launcher was found")
        .with_detail("dir", dir);
}

} // namespace q7::server
