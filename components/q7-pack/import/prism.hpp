#pragma once

// An instance of Prism Launcher or MultiMC: `mmc-pack.json` names the game and loader, `instance.cfg` the settings.

#include "q7-pack/import/scan.hpp"

namespace q7::pack {

inline constexpr std::string_view prism_marker = "mmc-pack.json";

bool is_prism_instance(const fs::path& folder);

/// The name in its settings, else that of the folder.
std::string instance_display_name(const fs::path& folder);

/// Its one choice, not yet summarised.
Result<FolderScan> scan_prism_instance(const fs::path& folder);

} // namespace q7::pack
