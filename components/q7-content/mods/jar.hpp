#pragma once

// The small documents inside a mod's jar. An entry that is missing, damaged or larger than its limit reads as none.

#include "q7-archive/zip_reader.hpp"
#include "q7-base/json.hpp"
#include "q7-base/units.hpp"

namespace q7::content {

/// Where each loader looks for a mod's description.
namespace descriptor {
inline constexpr std::string_view fabric = "fabric.mod.json";
inline constexpr std::string_view quilt = "quilt.mod.json";
inline constexpr std::string_view neoforge = "META-INF/neoforge.mods.toml";
inline constexpr std::string_view forge = "META-INF/mods.toml";
inline constexpr std::string_view legacy_forge = "mcmod.info";
} // namespace descriptor

inline constexpr std::uint64_t max_jar_entry_bytes = 4 * MiB;

std::optional<std::string> read_jar_bytes(archive::ZipReader& jar, std::string_view entry,
                                          std::uint64_t limit = max_jar_entry_bytes);
/// The same as valid UTF-8, without a byte-order mark.
std::optional<std::string> read_jar_text(archive::ZipReader& jar, std::string_view entry,
                                         std::uint64_t limit = max_jar_entry_bytes);

/// A TOML document as a JSON tree, in which dates and times are null. None when it is not TOML.
std::optional<json::Value> parse_toml(std::string_view text);

/// The mods that an `mcmod.info` lists, in either of its two layouts.
std::span<const json::Value> mcmod_entries(const json::Value& document);

/// The `Implementation-Version` of the jar's manifest.
std::optional<std::string> manifest_implementation_version(archive::ZipReader& jar);

} // namespace q7::content
