#include "app/toolsave/save_kinds.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace q7::app {
namespace {

constexpr std::uint64_t text_cap = 256 * KiB;
constexpr std::uint64_t small_cap = 8 * MiB;
constexpr std::uint64_t common_cap = 64 * MiB;
constexpr std::uint64_t world_cap = 512 * MiB;

struct SaveKind {
    std::string_view name;
    std::span<const std::string_view> extensions;
    std::uint64_t one_shot;
    std::optional<std::uint64_t> chunked; ///< None: never sent in parts.
    bool needs_world = false;
    std::string_view folder; ///< Empty where it depends on the world, or lies outside the game folder.
};

constexpr std::array<std::string_view, 1> jar = {".jar"};
constexpr std::array<std::string_view, 2> text_extensions = {".txt", ".json"};
constexpr std::array<std::string_view, 1> nbs = {".nbs"};
constexpr std::array<std::string_view, 1> zip = {".zip"};
constexpr std::array<std::string_view, 3> pictures = {".png", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 2> models = {".bbmodel", ".json"};
constexpr std::array<std::string_view, 1> png = {".png"};
constexpr std::array<std::string_view, 3> bedrock = {".mcpack", ".mcaddon", ".mcworld"};
constexpr std::array<std::string_view, 1> mcfunction = {".mcfunction"};
constexpr std::array<std::string_view, 4> schematics = {".schem", ".schematic", ".litematic", ".nbt"};
constexpr std::array<std::string_view, 1> nbt = {".nbt"};

constexpr std::array<SaveKind, 14> kinds = {{
    {"mod", jar, common_cap, common_cap, false, "mods"},
    {"text", text_extensions, text_cap, std::nullopt, false, "korvane"},
    {"song", nbs, small_cap, small_cap, false, "korvane/songs"},
    {"world", zip, world_cap, world_cap, false, "saves"},
    {"image", pictures, small_cap, small_cap, false, "screenshots/korvane"},
    {"model", models, common_cap, common_cap, false, "korvane/models"},
    {"banner", png, small_cap, small_cap, false, "screenshots/korvane"},
    {"command", {}, text_cap, std::nullopt, false, "korvane"},
    {"bedrock", bedrock, common_cap, world_cap, false, ""},
    {"datapack", zip, common_cap, common_cap, true, ""},
    {"function", mcfunction, small_cap, small_cap, true, ""},
    {"schematic", schematics, common_cap, common_cap, false, "schematics"},
    {"structure", nbt, common_cap, common_cap, true, ""},
    {"resourcepack", zip, common_cap, common_cap, false, "resourcepacks"},
}};

const SaveKind* find_kind(std::string_view name)
{
    const auto found = std::ranges::find(kinds, name, &SaveKind::name);
    return found == kinds.end() ? nullptr : &*found;
}

ErrorInfo unknown_kind()
{
    return save_error("bad_kind", "unknown kind");
}

constexpr std::size_t max_name_chars = 120;
constexpr std::size_t max_kept_extension_chars = 20;
/// A file system's limit, less what a saved name may still gain: " (9999)" and the part file's "." and ".q7part".
constexpr std::size_t max_name_bytes = 255 - 7 - 8;

constexpr std::array<std::string_view, 11> reserved_names = {"con",  "prn",  "aux",  "nul",  "com1", "com2",
                                                             "com3", "com4", "lpt1", "lpt2", "lpt3"};

/// The name's extension, from its last "." on, is kept whole when the rest must be cut.
std::string cut_keeping_extension(const std::string& name, std::size_t max_chars, std::size_t max_bytes)
{
    const auto dot = name.rfind('.');
    const std::string_view extension =
        dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
    const auto extension_chars = text::char_count(extension);
    if (text::char_count(name) > max_chars) {
        const auto kept = text::first_chars(name, max_chars - std::min(extension_chars, max_kept_extension_chars));
        return cut_keeping_extension(std::string(kept) + std::string(extension), SIZE_MAX, max_bytes);
    }
    if (name.size() <= max_bytes) {
        return name;
    }
    if (extension.size() >= max_bytes) {
        return std::string(text::first_bytes(name, max_bytes));
    }
    auto stem = text::first_bytes(name, max_bytes - extension.size());
    // Never half a character.
    while (!stem.empty() && !text::is_valid_utf8(stem)) {
        stem.remove_suffix(1);
    }
    return std::string(stem) + std::string(extension);
}

/// Plain unsigned numbers among the pieces between "." and "-": "1.21-rc1" is 1, 21.
std::vector<std::uint64_t> version_numbers(std::string_view version)
{
    std::vector<std::uint64_t> numbers;
    for (const auto piece : text::split_any(version, ".-")) {
        const auto digits = text::strip_prefix(piece, "+").value_or(piece);
        if (!digits.empty() && text::is_digits(digits)) {
            if (const auto number = text::to_number<std::uint64_t>(digits)) {
                numbers.push_back(*number);
            }
        }
    }
    return numbers;
}

bool uses_old_function_folder(const std::vector<std::uint64_t>& numbers)
{
    if (numbers.size() >= 2) {
        return (numbers[0] == 1 && numbers[1] < 21) || numbers[0] == 0;
    }
    return numbers.size() == 1 && numbers[0] <= 1;
}

} // namespace

ErrorInfo save_error(std::string_view code, std::string message)
{
    return ErrorInfo(ErrorCode::unsupported, std::move(message))
        .with_detail("reason", fmt::format("save_{}", code))
        .with_detail("save_error", code);
}

std::optional<std::span<const std::string_view>> extensions_for_kind(std::string_view kind)
{
    const auto* found = find_kind(kind);
    return found ? std::optional(found->extensions) : std::nullopt;
}

std::uint64_t size_cap_for_kind(std::string_view kind)
{
    const auto* found = find_kind(kind);
    return found ? found->one_shot : common_cap;
}

Result<std::uint64_t> chunked_cap_for_kind(std::string_view kind)
{
    const auto* found = find_kind(kind);
    if (!found) {
        return unknown_kind();
    }
    if (!found->chunked) {
        return save_error("rejected", "this kind is not sent in parts");
    }
    return *found->chunked;
}

bool kind_needs_world(std::string_view kind)
{
    const auto* found = find_kind(kind);
    return found && found->needs_world;
}

Result<std::string> check_world_name(const std::optional<std::string>& world)
{
    if (!world) {
        return save_error("rejected", "pick a world first");
    }
    const bool control = std::ranges::any_of(text::to_chars(*world), [](char32_t c) { return text::is_control(c); });
    if (world->empty() || world->find_first_of("/\\") != std::string::npos || world->contains("..") || control) {
        return save_error("rejected", "bad world name");
    }
    return *world;
}

Result<std::string> target_folder_for_kind(std::string_view kind, const std::optional<std::string>& world,
                                           std::string_view game_version)
{
    const auto* found = find_kind(kind);
    if (!found || kind == "bedrock") {
        return unknown_kind();
    }
    if (!found->needs_world) {
        return std::string(found->folder);
    }
    const auto name = TRY(check_world_name(world));
    if (kind == "datapack") {
        return fmt::format("saves/{}/datapacks", name);
    }
    if (kind == "structure") {
        return fmt::format("saves/{}/generated/minecraft/structures", name);
    }
    return fmt::format("saves/{}/datapacks/korvane-tools/data/korvane/{}", name,
                       uses_old_function_folder(version_numbers(game_version)) ? "functions" : "function");
}

Result<std::string> clean_save_name(std::string_view name, std::string_view kind)
{
    const auto extensions = extensions_for_kind(kind);
    if (!extensions) {
        return unknown_kind();
    }
    auto cleaned = text::strip_unsafe_name_chars(name);
    while (cleaned.contains("..")) {
        cleaned = text::replace_all(cleaned, "..", ".");
    }
    cleaned = std::string(text::trim(text::trim(text::trim(cleaned), ".")));
    cleaned = cut_keeping_extension(cleaned, max_name_chars, max_name_bytes);
    if (extensions->empty()) {
        return cleaned;
    }
    const auto lower = text::to_lower(cleaned);
    const bool matches = std::ranges::any_of(*extensions, [&](std::string_view extension) {
        return lower.size() > extension.size() && lower.ends_with(extension);
    });
    if (!matches) {
        return save_error("rejected", "file type does not match")
            .with_detail("name", cleaned)
            .with_detail("kind", kind);
    }
    if (std::ranges::find(reserved_names, std::string_view(lower).substr(0, lower.find('.'))) != reserved_names.end()) {
        return save_error("rejected", "reserved file name");
    }
    return cleaned;
}

std::string unique_file_name(const fs::path& folder, std::string_view name, bool function_style)
{
    if (!os::name_taken(folder / name)) {
        return std::string(name);
    }
    std::string_view stem = name;
    std::string_view extension;
    if (function_style && name.ends_with(".mcfunction")) {
        extension = name.substr(name.size() - std::string_view(".mcfunction").size());
    } else if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) {
        extension = name.substr(dot);
    }
    stem.remove_suffix(extension.size());
    constexpr unsigned last_number = 9999;
    for (unsigned number = 2; number <= last_number; ++number) {
        auto candidate = function_style ? fmt::format("{}-{}{}", stem, number, extension)
                                        : fmt::format("{} ({}){}", stem, number, extension);
        if (!os::name_taken(folder / candidate)) {
            return candidate;
        }
    }
    return fmt::format("{}-{}{}", stem, os::own_pid(), extension);
}

Result<std::string> function_file_name(std::string_view name)
{
    const auto cleaned = TRY(clean_save_name(name, "function"));
    std::string_view stem = cleaned;
    stem.remove_suffix(std::string_view(".mcfunction").size());
    std::string plain;
    for (auto rest = stem; !rest.empty();) {
        const auto c = text::pop_char(rest);
        if (c < 0x80 && (text::is_alnum(static_cast<char>(c)) || c == '-')) {
            plain += text::to_lower(static_cast<char>(c));
        } else if (!plain.ends_with('_')) {
            plain += '_';
        }
    }
    constexpr std::size_t max_stem_chars = 100;
    auto kept = std::string(text::trim(plain, "_-")).substr(0, max_stem_chars);
    return (kept.empty() ? "function" : kept) + ".mcfunction";
}

std::uint32_t pack_format_for_version(std::string_view game_version)
{
    constexpr std::uint32_t newest = 94;
    const auto numbers = version_numbers(game_version);
    if (numbers.size() < 2 || numbers[0] != 1) {
        return newest;
    }
    const auto minor = numbers[1];
    const std::optional<std::uint64_t> patch = numbers.size() > 2 ? std::optional(numbers[2]) : std::nullopt;
    switch (minor) {
    case 13:
    case 14:
        return 4;
    case 15:
        return 5;
    case 16:
        return !patch || *patch <= 1 ? 5 : 6;
    case 17:
        return 7;
    case 18:
        return !patch || *patch <= 1 ? 8 : 9;
    case 19:
        return !patch || *patch <= 3 ? 10 : 12;
    case 20: {
        constexpr std::array<std::uint32_t, 5> by_patch = {15, 15, 18, 26, 26};
        if (!patch) {
            return 15;
        }
        return numbers.size() == 3 && *patch < by_patch.size() ? by_patch[*patch] : 41;
    }
    case 21: {
        constexpr std::array<std::uint32_t, 6> by_patch = {48, 48, 57, 57, 61, 71};
        if (!patch) {
            return 48;
        }
        return numbers.size() == 3 && *patch < by_patch.size() ? by_patch[*patch] : 81;
    }
    default:
        return newest;
    }
}

std::string format_save_time(Timestamp time)
{
    return format_local(time, "%Y-%m-%d %H:%M");
}

} // namespace q7::app
