#pragma once

// What a tool page may save: the closed set of kinds, their extensions and size limits, where each lands in the game
// folder, and how a name that came from a web page is made safe. Every refusal of a save has one shape, `save_error`.

#include "q7-base/error.hpp"
#include "q7-base/time.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace q7::app {

/// Code `unsupported`, the message, and the details `reason` = "save_<code>" and `save_error` = `code`. The codes are
/// "rejected" (a broken rule), "too_large", "bad_kind" and "io".
ErrorInfo save_error(std::string_view code, std::string message);

/// None for a text outside the set (kinds are compared exactly); an empty list for "command".
std::optional<std::span<const std::string_view>> extensions_for_kind(std::string_view kind);
/// The largest file of one request; unknown kinds get the common 64 MiB.
std::uint64_t size_cap_for_kind(std::string_view kind);
/// The largest file sent in parts, or the refusal of a kind that is never sent so.
Result<std::uint64_t> chunked_cap_for_kind(std::string_view kind);
bool kind_needs_world(std::string_view kind);

/// The world folder that a save names, checked as one plain name.
Result<std::string> check_world_name(const std::optional<std::string>& world);
/// Relative to the game folder, with "/" between names.
Result<std::string> target_folder_for_kind(std::string_view kind, const std::optional<std::string>& world,
                                           std::string_view game_version);

/// Drops what a file name cannot hold, and insists on one of the kind's extensions. The result, with a unique number
/// and a part file's marks added, still fits a file system's 255 bytes.
Result<std::string> clean_save_name(std::string_view name, std::string_view kind);
/// `name`, or else "name (2).ext" and so on ("name-2.mcfunction" in function style), as free in `folder` now.
std::string unique_file_name(const fs::path& folder, std::string_view name, bool function_style);
/// A function's file name as the game accepts it: "Build Tower (2).McFunction" is "build_tower_2.mcfunction".
Result<std::string> function_file_name(std::string_view name);
/// The data pack format that a game version reads.
std::uint32_t pack_format_for_version(std::string_view game_version);
/// "2024-05-23 14:05", in local time.
std::string format_save_time(Timestamp time);

} // namespace q7::app
