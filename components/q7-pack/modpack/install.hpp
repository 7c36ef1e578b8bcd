#pragma once

// A modpack always becomes a new instance. The pack is checked and the game installed before the instance is created,
// which is held from then until the install ends. A later failure takes it away again, unless the player has begun to
// use it meanwhile.

#include "q7-content/install/context.hpp"
#include "q7-content/install/outcome.hpp"

namespace q7::pack {

struct PackContext : content::InstallContext {
    /// Installs the game version and loader that a record names, and notes the loader's version and profile in it.
    std::function<Result<void>(Instance&)> install_game;
    /// Keeps the new instance from play, world changes and deletion until the install has ended; called before its
    /// record is first saved. Refused with the reason `busy` while another holds the id, as a deleted instance's until
    /// its folder is gone.
    std::function<Result<void>(const std::string& id)> hold_instance = [](const std::string&) -> Result<void> {
        return {};
    };
};

struct InstalledPack {
    std::string instance_id;
    /// For the player, as plain sentences.
    std::vector<std::string> warnings;
};

/// Also leaves `pack-state.json` in the instance's folder: the SHA-1 of every file as the pack brought it.
Result<InstalledPack> install_mrpack(const PackContext& context, const fs::path& path);

struct InstalledCfPack : InstalledPack {
    /// The catalog that each of the installed files came from.
    std::vector<ContentSource> origins;
    std::vector<content::CfManualFile> manual;
};

/// Installs exactly the files that the manifest requires: the author has seen to their dependencies. One that
/// CurseForge no longer has is a warning. A blank `name` stands for the pack's own.
Result<InstalledCfPack> install_cf_pack_contents(const PackContext& context, const fs::path& path,
                                                 std::string_view name = {});

} // namespace q7::pack
