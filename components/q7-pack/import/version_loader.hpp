#pragma once

#include "q7-pack/import/scan.hpp"

namespace q7::pack {

struct VersionLoaderInfo {
    /// None when nothing in the document tells.
    std::optional<std::string> mc;
    LoaderSpec loader;
    std::vector<ImportNote> notes;
};

/// The game version and loader that a version JSON of another launcher starts, by its libraries and arguments.
VersionLoaderInfo detect_version_loader(const json::Value& version);

} // namespace q7::pack
