#pragma once

// What a folder of another launcher holds. The folder is only ever read, and what cannot be read in it is passed over.

#include "q7-pack/mods/verdict.hpp"

#include <stop_token>

namespace q7::pack {

enum class SourceKind {
    minecraft, ///< The game folder of the vanilla launcher or TLauncher.
    prism,     ///< An instance of Prism Launcher or MultiMC.
};
Q7_ENUM(SourceKind, minecraft, prism);

/// What an import does not carry over as it was.
enum class ImportNote { neoforge1201_as_forge, optifine_skipped, jvm_args_left_out };
Q7_ENUM(ImportNote, neoforge1201_as_forge, optifine_skipped, jvm_args_left_out);

/// One game version of a game folder, or one instance.
struct ImportChoice {
    std::string key;
    std::string label;
    std::string mc;
    LoaderSpec loader;
    /// Other versions use the same `mods` folder, so each mod is judged.
    bool shared_mods = false;
    std::vector<ModRow> mods;
    std::vector<std::string> worlds;
    std::size_t resourcepacks = 0;
    std::size_t shaderpacks = 0;
    std::size_t screenshots = 0;
    bool has_options = false;
    bool has_servers = false;
    bool has_config = false;
    std::vector<ImportNote> notes;
    std::optional<std::uint32_t> memory_mb;
    std::vector<std::string> jvm_args;
    fs::path game_dir;
};
Q7_RECORD(ImportChoice, key, label, mc, loader, shared_mods, mods, worlds, resourcepacks, shaderpacks, screenshots,
          has_options, has_servers, has_config, notes, memory_mb, jvm_args);

struct FolderScan {
    fs::path path;
    SourceKind kind = SourceKind::minecraft;
    std::string label;
    std::vector<ImportChoice> choices;

    /// Null when there is none.
    const ImportChoice* find_choice(std::string_view key) const;
};
Q7_RECORD(FolderScan, path, kind, label, choices);

/// Takes an instance, the game folder inside one, or a game folder with `versions`. Refuses anything else with the
/// reason `notMinecraftDir` or `noVersions`.
Result<FolderScan> scan_import_folder(const fs::path& folder, const std::stop_token& stop = {});

} // namespace q7::pack
