#pragma once

// The forms of the identifiers that come from catalogs and share codes.

#include "q7-base/error.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace q7::content {

/// A catalog entry's id is "<source>:<rest>", where the rest may hold "/" but cannot climb with it. A refusal has the
/// reason `badHubId`.
Result<void> check_hub_id(std::string_view id);
/// The id as part of a URL's path; "/" and ":" stay as they are.
std::string encode_hub_id(std::string_view id);
/// A catalog file is known by its MD5.
bool is_hub_file_id(std::string_view id);

/// A CurseForge project or file id as an instance's record holds it.
std::optional<std::uint32_t> parse_cf_id(const std::optional<std::string>& id);

/// Trimmed, in lower case and with "-" for "_", so that slugs and mod ids can be compared.
std::string normalize_slug(std::string_view slug);
/// The first hundred, in byte order, of the well-formed mod ids among `ids`: trimmed, in lower case, each once.
std::vector<std::string> sorted_unique_100(const std::vector<std::string>& ids);
/// The same, all of them.
std::vector<std::string> sorted_unique_mod_ids(const std::vector<std::string>& ids);

/// "minecraft:stone", "#minecraft:logs"
bool is_namespaced_id(std::string_view id);

// Whether a text holds a byte that its kind may not.
bool has_bad_id_char(std::string_view share_id);
bool has_bad_name_char(std::string_view share_name);
bool has_bad_tool_id_char(std::string_view tool_id);
bool has_bad_modid_char(std::string_view mod_id);

/// The refusal of a share code's manifest, with the reason `badManifest`.
ErrorInfo bad_manifest_error(std::string_view detail);

} // namespace q7::content
