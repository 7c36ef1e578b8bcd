#pragma once

#include "q7-base/error.hpp"
#include "q7-base/json.hpp"
#include "q7-base/record.hpp"
#include "q7-model/instance.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Server plugins: finding them in the plugin catalogs, and the checks that a downloaded jar must pass.
namespace q7::server {

/// One search hit, neutral of the catalog it came from.
struct PluginHit {
    ContentSource source = ContentSource::modrinth;
    /// Modrinth's project id, Hangar's "owner/slug", or Spiget's or Polymart's number.
    std::string id;
    std::string name;
    std::string summary;
    std::optional<std::string> icon;
    std::uint64_t downloads = 0;
    std::string page_url;
    bool installable = false;
    /// When not installable: "external", "premium" or "sign_in_at_source".
    std::optional<std::string> why;
};
Q7_RECORD_WITH(PluginHit, (from_array), source, id, name, summary, icon, downloads, page_url, installable, why);

/// One downloadable file of one plugin version.
struct PluginCandidate {
    std::string url;
    std::string file_name;
    std::optional<std::string> sha1;
    std::optional<std::string> sha512;
    std::optional<std::string> sha256;
    std::optional<std::string> version_id;
    std::optional<std::string> version_name;
};

/// The search request for a server of `software` and game version `mc`; `service` is the source service's base.
/// An unknown source is refused.
Result<std::string> plugin_search_url(std::string_view source, std::string_view software, std::string_view mc,
                                      std::string_view query, std::string_view service);

/// The usable items of a catalog's answer, installable ones first.
std::vector<PluginHit> read_plugin_hits(ContentSource source, const json::Value& answer);

/// The request for the versions of a hit's project, for Modrinth and Hangar.
Result<std::string> plugin_versions_url(const PluginHit& hit, std::string_view software, std::string_view mc,
                                        std::string_view service);

/// The files that the versions answer offers, best first.
std::vector<PluginCandidate> read_plugin_candidates(ContentSource source, std::string_view software,
                                                    const json::Value& answer);

/// A file-name stem of letters, digits, "-", "." and "_"; "plugin" when nothing is left.
std::string sanitize_plugin_name(std::string_view name);

/// The name under which a downloaded plugin is kept, always ending ".jar".
std::string plugin_file_name(std::string_view name);

/// A jar with one of the plugin descriptors.
Result<void> check_plugin_jar(const fs::path& path);

/// The Java major that the plugin's main class was compiled for, when it can be read.
std::optional<std::uint32_t> plugin_required_java(const fs::path& path);

/// The text member `key` of an object, else "".
std::string json_string_field(const json::Value& value, std::string_view key);

/// "Modrinth", "Hangar", ...: how a source is named in an error.
std::string source_display_name(ContentSource source);

} // namespace q7::server
