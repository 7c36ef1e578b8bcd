#pragma once

#include "q7-base/error.hpp"

#include <optional>
#include <vector>

namespace q7::content {

/// What a mod's jar says about itself.
struct ModMeta {
    /// Its own id, then those of the mods that it also holds or stands in for.
    std::vector<std::string> ids;
    std::optional<std::string> version;
    std::optional<std::string> name;

    std::optional<std::string> id() const { return ids.empty() ? std::nullopt : std::optional(ids.front()); }
};

/// From the first descriptor that names an id: Fabric's, Quilt's, NeoForge's, Forge's, the old `mcmod.info`. A file
/// that is no jar, or tells nothing, gives an empty record.
ModMeta read_mod_metadata(const fs::path& jar);

} // namespace q7::content
