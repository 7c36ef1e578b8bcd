#include "q7-pack/import/prism.hpp"

#include "q7-base/text.hpp"
#include "q7-os/json_file.hpp"
#include "q7-pack/import/foreign_files.hpp"

#include <algorithm>
#include <array>

namespace q7::pack {
namespace {

using Components = std::span<const json::Value>;
using Config = std::map<std::string, std::string>;

/// Of the `-X` options, those that an archive keeps: the sizes of memory and stack.
constexpr std::array<std::string_view, 4> size_options = {"-Xmx", "-Xms", "-Xmn", "-Xss"};

/// "512", "8M", "0.75" or "70.0": digits with at most one point among them, and a unit of size. "203.0.113.5" is an
/// address, no number.
bool is_number(std::string_view text)
{
    if (!text.empty() && std::string_view("kKmMgGtT").contains(text.back())) {
        text.remove_suffix(1);
    }
    const auto groups = text::split(text, ".");
    return groups.size() <= 2 && std::ranges::all_of(groups, text::is_digits);
}

/// "512m" or "4G".
bool is_size(std::string_view text)
{
    return is_number(text) && !text.contains('.');
}

/// A property's value that the game could take for a path, a file or a class: anything but a number or a word, and
/// any name of something in the game folder, where relative paths begin.
bool names_something(std::string_view value, const fs::path& game_dir)
{
    if (value.empty()) {
        return false;
    }
    return (!is_number(value) && text::has_char_outside(value, "-_")) || os::name_taken(game_dir / value);
}

/// The properties of the runtime's management agent, which opens the game to other programs, remote ones too.
constexpr std::string_view management_properties = "com.sun.management";

/// The last words of the names whose value is a class, a host, a file, a folder or a command
/// ("java.system.class.loader", "java.util.logging.manager", "Log4jContextSelector", "java.protocol.handler.pkgs",
/// "javax.xml.parsers.DocumentBuilderFactory", "java.nio.channels.spi.SelectorProvider", "RMIClassLoaderSpi",
/// "http.proxyHost", "java.rmi.server.hostname", "log4j.configurationFile", "org.lwjgl.librarypath", "java.ext.dirs",
/// "fabric.addMods", "-XX:HeapDumpPath", "-XX:AOTLibrary"): the runtime or a library loads, connects to, reads or
/// writes whatever such a name is given, so no value of it comes from an archive, not even a number or a plain word.
constexpr std::array<std::string_view, 17> words_that_name = {
    "class",    "loader", "manager", "selector", "pkgs", "factory", "provider", "spi", "host",
    "hostname", "file",   "path",    "dir",      "home", "library", "command",  "mods"};

/// The `-XX:` options that take a file of further options or a command to run, though their names don't say so.
constexpr std::array<std::string_view, 3> options_that_run_or_read = {"Flags", "OnError", "OnOutOfMemoryError"};

/// The word after the last ".", "_" or "-" of a name, or where its camel case begins one: "Host" of "socksProxyHost",
/// "File" of "VMOptionsFile". Only that word says what the value is: "file.encoding" names an encoding.
std::string_view last_word(std::string_view name)
{
    if (const auto dot = name.find_last_of("._-"); dot != std::string_view::npos) {
        name.remove_prefix(dot + 1);
    }
    for (auto start = name.size(); start-- > 1;) {
        if (text::is_upper(name[start]) && (text::is_lower(name[start - 1]) || text::is_digit(name[start - 1]))) {
            return name.substr(start);
        }
    }
    return name;
}

/// Whether a property's or an option's name says that its value is a class, a host, a file or a command; "Hosts"
/// and "dirs" count as their word.
bool takes_what_it_names(std::string_view name)
{
    const auto word = text::to_lower(last_word(name));
    const auto singular = text::strip_suffix(word, "s").value_or(word);
    return std::ranges::any_of(
        words_that_name, [&](std::string_view named) { return word.ends_with(named) || singular.ends_with(named); });
}

/// Memory and stack sizes, `-XX:` options that are a switch or a number, and properties that name nothing.
bool may_come_in_an_archive(std::string_view argument, const fs::path& game_dir)
{
    for (const auto option : size_options) {
        if (const auto size = text::strip_prefix(argument, option)) {
            return is_size(*size);
        }
    }
    if (const auto option = text::strip_prefix(argument, "-XX:")) {
        if (option->starts_with('+') || option->starts_with('-')) {
            return !option->substr(1).empty() && !text::has_char_outside(option->substr(1), "_");
        }
        const auto setting = text::split_once(*option, "=");
        return setting && !setting->first.empty() && !text::has_char_outside(setting->first, "_") &&
               !takes_what_it_names(setting->first) &&
               std::ranges::find(options_that_run_or_read, setting->first) == options_that_run_or_read.end() &&
               is_number(setting->second);
    }
    if (const auto property = text::strip_prefix(argument, "-D")) {
        const auto setting = text::split_once(*property, "=");
        const auto name = setting ? setting->first : *property;
        return !name.empty() && !name.starts_with(management_properties) && !takes_what_it_names(name) &&
               !names_something(setting ? setting->second : "", game_dir);
    }
    return false;
}

constexpr std::array<std::pair<std::string_view, LoaderKind>, 4> loader_uids{{
    {"net.fabricmc.fabric-loader", LoaderKind::fabric},
    {"org.quiltmc.quilt-loader", LoaderKind::quilt},
    {"net.neoforged", LoaderKind::neoforge},
    {"net.minecraftforge", LoaderKind::forge},
}};

Config read_instance_cfg(const fs::path& folder)
{
    const auto lines = text::to_valid_utf8(text_of(folder / "instance.cfg"));
    Config config;
    for (const auto line : text::lines(lines)) {
        if (const auto halves = text::split_once(line, "=")) {
            config[std::string(text::trim(halves->first))] = text::trim(halves->second);
        }
    }
    return config;
}

/// A value is written in quotes when it holds "=" or ",", as most Java arguments do.
std::string_view unquoted(std::string_view value)
{
    const bool wrapped = value.starts_with('"') && value.find('"', 1) == value.size() - 1;
    return wrapped ? value.substr(1, value.size() - 2) : value;
}

void take_java_settings(ImportChoice& choice, Config config)
{
    if (config["OverrideMemory"] == "true") {
        choice.memory_mb = text::to_number<std::uint32_t>(text::trim_start(config["MaxMemAlloc"], "+"));
    }
    if (config["OverrideJavaArgs"] == "true") {
        const auto arguments = text::split_whitespace(unquoted(config["JvmArgs"]));
        choice.jvm_args.assign(arguments.begin(), arguments.end());
    }
}

std::string_view uid_of(const json::Value& component)
{
    return component["uid"].text().value_or("");
}

std::optional<std::string> pack_component_version(Components components, std::string_view uid)
{
    const auto found = std::ranges::find(components, uid, uid_of);
    if (found == components.end()) {
        return std::nullopt;
    }
    return std::optional<std::string>((*found)[found->find("version") ? "version" : "cachedVersion"].text());
}

LoaderSpec loader_of(Components components)
{
    for (const auto& [uid, loader] : loader_uids) {
        if (auto version = pack_component_version(components, uid)) {
            return {loader, std::move(version)};
        }
    }
    return {};
}

void take_loader(ImportChoice& choice, Components components)
{
    choice.loader = loader_of(components);
    // For this one game version NeoForge still was Forge under another name.
    if (choice.loader.loader == LoaderKind::neoforge && choice.mc == "1.20.1") {
        choice.loader = {LoaderKind::forge};
        choice.notes.push_back(ImportNote::neoforge1201_as_forge);
    }
    const auto is_optifine = [](std::string_view uid) { return text::to_lower(uid).contains("optifine"); };
    if (std::ranges::any_of(components, is_optifine, uid_of)) {
        choice.notes.push_back(ImportNote::optifine_skipped);
    }
}

fs::path game_dir_of(const fs::path& folder)
{
    const auto hidden = folder / ".minecraft";
    const auto plain = folder / "minecraft";
    return !os::is_dir(hidden) && os::is_dir(plain) ? plain : hidden;
}

} // namespace

bool is_prism_instance(const fs::path& folder)
{
    return os::is_file(folder / prism_marker);
}

std::string instance_display_name(const fs::path& folder)
{
    const auto config = read_instance_cfg(folder);
    const auto name = config.find("name");
    return name == config.end() ? text::to_valid_utf8(folder.filename().native()) : std::string(unquoted(name->second));
}

Result<FolderScan> scan_prism_instance(const fs::path& folder)
{
    const auto pack = TRY(os::read_json_file(folder / prism_marker));
    const auto components = pack["components"].items();
    const auto mc = pack_component_version(components, "net.minecraft");
    if (!mc) {
        return ErrorInfo(ErrorCode::parse, "mmc-pack.json has no net.minecraft component")
            .with_detail("path", folder / prism_marker);
    }
    const auto name = instance_display_name(folder);
    ImportChoice choice{.key = "instance", .label = name, .mc = *mc, .game_dir = game_dir_of(folder)};
    take_loader(choice, components);
    take_java_settings(choice, read_instance_cfg(folder));
    return FolderScan{.path = folder, .kind = SourceKind::prism, .label = name, .choices = {std::move(choice)}};
}

void leave_out_code_arguments(FolderScan& scan)
{
    for (auto& choice : scan.choices) {
        const auto refused = [&](std::string_view argument) {
            return !may_come_in_an_archive(argument, choice.game_dir);
        };
        if (std::erase_if(choice.jvm_args, refused) > 0) {
            choice.notes.push_back(ImportNote::jvm_args_left_out);
        }
    }
}

} // namespace q7::pack
