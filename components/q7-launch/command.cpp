/*
 * Turns a launch plan and the player's choices into the arguments that follow the Java program.
 * One table of placeholder values is built from the request and applied to the version's JVM and
 * game arguments, while features set on the platform decide which conditional arguments are taken.
 * The order matters: heap and default JVM arguments, the caller's own, the version's JVM
 * arguments, logging, the main class, the game arguments and last the older server switches. Names
 * without a value gather in one list across both substitutions.
 */
#include "q7-launch/command.hpp"

#include "q7-base/text.hpp"
#include "q7-model/product.hpp"
#include "q7-net/request.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <map>

namespace q7::launch {

namespace {

using Args = std::vector<std::string>;
using Placeholders = std::map<std::string_view, std::string>;

// Fills the resolution placeholders when the request has no window size; the custom resolution
// feature stays off then.
constexpr WindowSize default_window{854, 480};
constexpr std::uint16_t default_server_port = 25565;

void append(Args& args, const Args& more)
{
    args.insert(args.end(), more.begin(), more.end());
}

// The name is both the key in the value table and the text looked for in the version's arguments,
// so the two can't drift apart.
std::string_view placeholder_for(const QuickPlay& target)
{
    return std::holds_alternative<Singleplayer>(target) ? "quickPlaySingleplayer" : "quickPlayMultiplayer";
}

// Null both without quick play and with quick play of the other kind, so a caller can test and
// unwrap in one step.
template <class Kind>
const Kind* quick_play_of(const GameCommandRequest& request)
{
    return request.quick_play ? std::get_if<Kind>(&*request.quick_play) : nullptr;
}

bool uses_quick_play(const GameCommandRequest& request)
{
    return request.quick_play && supports_quick_play(request.plan.version, *request.quick_play);
}

// Works on a copy of the platform. A quick play feature needs the right kind of target and a
// version that supports it, so at most one of the two is true.
meta::Platform with_launch_features(const GameCommandRequest& request)
{
    auto platform = request.platform;
    platform.features["is_demo_user"] = false;
    platform.features["has_custom_resolution"] = request.window.has_value();
    platform.features["is_quick_play_singleplayer"] = uses_quick_play(request) && quick_play_of<Singleplayer>(request);
    platform.features["is_quick_play_multiplayer"] = uses_quick_play(request) && quick_play_of<Multiplayer>(request);
    return platform;
}

// Keeps the plan's order, since Java takes a class from the first jar that has it.
std::string classpath_of(const GameCommandRequest& request, std::string_view separator)
{
    Args jars;
    for (const auto& jar : request.plan.classpath) {
        jars.push_back(request.folders.shared / jar);
    }
    return text::join(jars, separator);
}

// The keys are views and must point at text that outlives the map, as the literals here and the
// results of placeholder_for do.
Placeholders placeholder_values(const GameCommandRequest& request)
{
    const auto& version = request.plan.version;
    const auto& folders = request.folders;
    const auto [width, height] = request.window.value_or(default_window);
    const std::string separator = request.platform.os == Os::windows ? ";" : ":";
    // The asset index name is the index's own id, else the version's assets field, else "legacy".
    Placeholders values{
        {"auth_player_name", request.auth.player_name},
        {"auth_uuid", request.auth.uuid},
        {"auth_access_token", request.auth.access_token},
        {"auth_session", request.auth.access_token},
        {"auth_xuid", request.auth.xuid},
        {"clientid", "0"},
        {"user_type", request.auth.user_type},
        {"user_properties", "{}"},
        {"version_name", version.id},
        {"version_type", version.type.value_or("release")},
        {"game_directory", folders.game},
        {"assets_root", folders.shared / "assets"},
        {"game_assets", folders.game_assets},
        {"assets_index_name", version.asset_index ? version.asset_index->id : version.assets.value_or("legacy")},
        {"natives_directory", folders.natives},
        {"launcher_name", "korvane-launcher"},
        {"launcher_version", std::string(product_version())},
        {"classpath", classpath_of(request, separator)},
        {"classpath_separator", separator},
        {"library_directory", folders.shared / "libraries"},
        {"resolution_width", std::to_string(width)},
        {"resolution_height", std::to_string(height)},
    };
    if (const auto* world = quick_play_of<Singleplayer>(request)) {
        values[placeholder_for(*world)] = world->world;
    } else if (const auto* server = quick_play_of<Multiplayer>(request)) {
        values[placeholder_for(*server)] = server->address;
    }
    return values;
}

/// One pass: a value that itself looks like a placeholder is not looked at again.
std::string substitute_placeholders(std::string_view rest, const Placeholders& values, Args& unknown)
{
    std::string out;
    // Values go into the output and never back into the rest. With x = "${y}", the text "a${x}b"
    // gives "a", then "${y}", then "b", and the inner "${y}" stays.
    while (const auto opened = text::split_once(rest, "${")) {
        const auto closed = text::split_once(opened->second, "}");
        // Without a closing brace the remaining text goes out as it stands, "${" included.
        if (!closed) {
            break;
        }
        const auto& [name, after] = *closed;
        out += opened->first;
        if (const auto value = values.find(name); value != values.end()) {
            out += value->second;
        } else {
            // Doubled braces are the formatter's escape for single ones, so the name "x" goes back
            // out as "${x}".
            out += fmt::format("${{{}}}", name);
            if (std::ranges::count(unknown, name) == 0) {
                unknown.emplace_back(name);
            }
        }
        rest = after;
    }
    return out += rest;
}

Args substituted(Args args, const Placeholders& values, Args& unknown)
{
    for (auto& arg : args) {
        arg = substitute_placeholders(arg, values, unknown);
    }
    return args;
}

bool mentions(const std::vector<meta::Argument>& arguments, std::string_view placeholder)
{
    // The closing brace is part of the search, so "classpath" is not found in
    // "${classpath_separator}".
    const auto wanted = fmt::format("${{{}}}", placeholder);
    return std::ranges::any_of(arguments, [&](const meta::Argument& argument) {
        return std::ranges::any_of(meta::argument_texts(argument),
                                   [&](const std::string& text) { return text.contains(wanted); });
    });
}

Args default_jvm_args(Os os)
{
    Args args;
    if (os == Os::windows) {
        args.emplace_back("-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump");
    } else if (os == Os::macos) {
        // On macOS the window library needs the process's first thread, which Java doesn't give to
        // the main class by default.
        args.emplace_back("-XstartOnFirstThread");
    }
    append(args, {"-Djava.library.path=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
                  "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"});
    return args;
}

/// An old version lists none, and a loader's profile over it lists only the loader's own.
Args jvm_args_of(const meta::Arguments& listed, const meta::Platform& platform)
{
    // A list that names the class path is taken as complete, and any other gets the defaults in
    // front. A loader's lone "-Dx=1" thus follows "-cp" and the class path instead of replacing
    // them.
    auto args = mentions(listed.jvm, "classpath") ? Args() : default_jvm_args(platform.os);
    append(args, meta::evaluate_arguments(listed.jvm, platform));
    return args;
}

// Empty unless the version has a logging argument and the plan a file for it. "${path}" is not in
// the common table, so it is filled in here.
Args log_config_args(const GameCommandRequest& request)
{
    const auto& logging = request.plan.version.logging;
    if (!logging || !logging->client || !request.plan.log_config) {
        return {};
    }
    const auto file = request.folders.shared / *request.plan.log_config;
    return {text::replace_all(logging->client->argument, "${path}", file.native())};
}

Args game_args_of(const GameCommandRequest& request, const meta::Arguments& listed, const meta::Platform& platform)
{
    const auto& line = request.plan.version.minecraft_arguments;
    // A game list with entries wins over the old single line.
    if (!line || !listed.game.empty()) {
        return meta::evaluate_arguments(listed.game, platform);
    }
    // The line is split before its placeholders are filled, so a folder name with spaces stays one
    // argument.
    const auto pieces = text::split_unicode_whitespace(*line);
    Args args(pieces.begin(), pieces.end());
    // The old line has no conditional arguments, so the window size is added by hand, as
    // placeholders that the caller fills in.
    if (request.window) {
        append(args, {"--width", "${resolution_width}", "--height", "${resolution_height}"});
    }
    return args;
}

/// "host", "host:port", "[v6]:port" or a bare IPv6 address.
std::pair<std::string, std::uint64_t> parse_server_address(std::string_view address)
{
    auto host = text::trim(address);
    std::string_view port;
    // "[v6]:25570" gives the host "v6" and the port 25570. "host:25570" has one colon and is split
    // there. More colons without brackets mean a bare IPv6 address, which stays whole and leaves
    // the port empty.
    if (const auto bracketed = host.starts_with('[') ? text::split_once(host.substr(1), "]") : std::nullopt) {
        host = bracketed->first;
        port = text::strip_prefix(bracketed->second, ":").value_or("");
    } else if (std::ranges::count(host, ':') == 1) {
        std::tie(host, port) = *text::split_once(host, ":");
    }
    // Parsed wide and range checked afterwards, so "host:70000" gets 25565 instead of wrapping
    // round to 4464. A port that doesn't parse gets the default too.
    const auto number = net::parse_decimal(port).value_or(default_server_port);
    return {std::string(host), std::in_range<std::uint16_t>(number) ? number : default_server_port};
}

Args legacy_server_args(const GameCommandRequest& request)
{
    const auto* server = quick_play_of<Multiplayer>(request);
    // The version's own quick play argument comes first, so a server is not named twice.
    if (server == nullptr || uses_quick_play(request)) {
        return {};
    }
    const auto [host, port] = parse_server_address(server->address);
    return {"--server", host, "--port", std::to_string(port)};
}

} // namespace

Result<GameArguments> build_game_command(const GameCommandRequest& request)
{
    const auto& version = request.plan.version;
    if (!version.main_class) {
        return ErrorInfo(ErrorCode::parse, "version JSON has no mainClass").with_detail("version", version.id);
    }
    // A version without argument lists gets empty ones, which lead to the default JVM arguments
    // and the old game line.
    const auto listed = version.arguments.value_or(meta::Arguments());
    const auto platform = with_launch_features(request);
    const auto values = placeholder_values(request);

    GameArguments command;
    auto& [args, unknown] = command;
    args = heap_and_default_jvm_args(request.heap, meta::evaluate_arguments(listed.default_user_jvm, platform),
                                     request.java_major);
    // Added without substitution, so a "${...}" in them reaches Java unchanged.
    append(args, request.jvm_args);
    append(args, substituted(jvm_args_of(listed, platform), values, unknown));
    append(args, log_config_args(request));
    // Java hands all that follows the main class to the game, so each JVM option must stand before
    // it.
    args.push_back(*version.main_class);
    append(args, substituted(game_args_of(request, listed, platform), values, unknown));
    append(args, legacy_server_args(request));
    return command;
}

// Looks only at the game list: a version with just the old argument line gives false, whatever
// that line holds.
bool version_has_placeholder(const meta::VersionJson& version, std::string_view name)
{
    return version.arguments && mentions(version.arguments->game, name);
}

bool supports_quick_play(const meta::VersionJson& version, const QuickPlay& target)
{
    return version_has_placeholder(version, placeholder_for(target));
}

} // namespace q7::launch
