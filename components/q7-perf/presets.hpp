#pragma once

// Which performance mods and game options each level brings, by game version and mod loader. The catalog is built
// into the program; a copy under the data folder takes its place when it carries a higher version.

#include "q7-base/record.hpp"
#include "q7-model/instance.hpp"

#include <map>

namespace q7::perf {

/// One Modrinth file. Without a `version_id` the installer picks the version that fits the instance.
struct PresetMod {
    std::string slug;
    std::string project_id;
    std::string version_id;
    std::string version_number;
    std::string version_type;
    std::string file;
    std::string url;
    std::string sha1;
    std::uint64_t size = 0;
    /// "low", "balanced", "quality".
    std::vector<std::string> levels;
    /// Why it was chosen.
    std::string reason;

    bool operator==(const PresetMod&) const = default;
};
Q7_RECORD(PresetMod, slug, project_id, version_id, version_number, (version_type, defaulted), file, url, sha1, size,
          levels, (reason, defaulted));

struct Preset {
    std::string mc;
    /// "fabric", "quilt", "neoforge" or "forge".
    std::string loader;
    std::vector<PresetMod> mods;
    /// A shader pack.
    std::optional<PresetMod> shader;
    std::vector<std::string> notes;
};
Q7_RECORD(Preset, mc, loader, mods, (shader, null_as_default), (notes, defaulted));

/// Game version → level → option key → value.
using OptionTables = std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;

struct PerfData {
    /// yyyymmdd and two more digits: the higher wins.
    std::uint64_t version = 0;
    std::string generated;
    std::string source;
    std::vector<std::string> managed_option_keys;
    std::vector<Preset> presets;
    OptionTables options;
};
Q7_RECORD(PerfData, version, generated, source, managed_option_keys, presets, options);

inline constexpr std::array<std::string_view, 3> perf_levels{"low", "balanced", "quality"};

/// Exactly "low", "balanced" or "quality".
bool is_perf_level(std::string_view level);

/// The catalog that ships with the program.
Result<PerfData> builtin_perf_data();

fs::path perf_catalog_path(const fs::path& home);

/// The built-in catalog, or the data folder's copy when that reads whole and has a higher version.
Result<PerfData> load_perf_data(const fs::path& home);

/// Game versions are compared as they are written.
const Preset* find_preset(const PerfData& catalog, std::string_view mc, LoaderKind loader);

/// In catalog order, and the shader last.
std::vector<PresetMod> preset_mods_for_level(const PerfData& catalog, std::string_view mc, LoaderKind loader,
                                             std::string_view level);

/// Empty when the catalog has no table for the version or level.
std::map<std::string, std::string> preset_options(const PerfData& catalog, std::string_view mc, std::string_view level);

} // namespace q7::perf
