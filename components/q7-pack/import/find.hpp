#pragma once

#include "q7-pack/import/scan.hpp"

namespace q7::pack {

struct FoundSource {
    fs::path path;
    SourceKind kind = SourceKind::minecraft;
    std::string label;
    std::size_t versions = 0;
};
Q7_RECORD(FoundSource, path, kind, label, versions);

/// The game folders and instances in the places where other launchers keep them, each once however many ways lead to
/// it. `Q7_IMPORT_DIRS`, a list split at ":" and ";" outside double quotes, replaces those places.
std::vector<FoundSource> find_other_launchers();

} // namespace q7::pack
