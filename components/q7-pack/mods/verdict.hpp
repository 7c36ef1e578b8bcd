#pragma once

// Whether a mod fits a game version and loader. The vanilla launcher keeps the mods of all its versions in one folder.

#include "q7-model/instance.hpp"
#include "q7-pack/mods/metadata.hpp"

namespace q7::pack {

enum class ModVerdict { fits, not_fit, unknown };
Q7_ENUM(ModVerdict, fits, not_fit, unknown);

enum class ModReason {
    // It fits:
    dedicated,    ///< its folder serves this version alone;
    fits,         ///< it asks for this game version;
    loader_range, ///< it asks for this generation of Forge;
    file_name,    ///< its name carries the game version.
    // It does not:
    vanilla,
    wrong_loader,
    wrong_version,
    // There is no telling:
    not_a_jar,
    no_metadata,
    no_version_info,
};
Q7_ENUM(ModReason, dedicated, fits, loader_range, file_name, vanilla, wrong_loader, wrong_version, not_a_jar,
        no_metadata, no_version_info);

/// A file of a `mods` folder.
struct ModFile {
    fs::path path;
    std::uint64_t size = 0;
    /// None when it is no jar.
    std::optional<ModMeta> meta;
};

struct ModRow {
    /// "mods/" and the name, as valid UTF-8.
    std::string file;
    std::uint64_t size = 0;
    std::optional<std::string> mod_id;
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::vector<std::string> loaders;
    /// The game versions that it asks for, as it writes them.
    std::optional<std::string> mc;
    ModVerdict verdict = ModVerdict::unknown;
    ModReason reason = ModReason::no_metadata;
    bool enabled = true;
    fs::path path;
};
Q7_RECORD(ModRow, file, size, mod_id, name, version, loaders, mc, verdict, reason, enabled);

/// What a mod is judged against.
struct ModTarget {
    std::string mc;
    LoaderSpec loader;
    /// Other versions use the same `mods` folder.
    bool shared_mods = false;
};

ModRow build_mod_row(const ModFile& mod, const ModTarget& target);

} // namespace q7::pack
