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

/// For an instance that came in an archive, whose files nobody has looked at: keeps only the Java arguments that can
/// load no code and read or write no file of their own, which are memory and stack sizes, `-XX:` options that are a
/// switch or a number, and properties whose value is a number or a word that names nothing in the game folder. The
/// rest is left out, with a note. The folder of another launcher on this machine keeps what its player set.
void leave_out_code_arguments(FolderScan& scan);

} // namespace q7::pack
