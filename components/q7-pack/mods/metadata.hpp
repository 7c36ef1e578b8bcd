#pragma once

// What a mod's jar says it needs, merged from the descriptors of all the loaders that it is made for.

#include "q7-base/error.hpp"

#include <optional>
#include <vector>

namespace q7::pack {

/// The game versions that a mod asks for.
struct McDep {
    enum class Kind {
        maven,
        exact,
        fabric, ///< Comparator ranges joined by " || ".
    };

    Kind kind = Kind::exact;
    std::string text;
};

/// The versions of "forge" or "neoforge" that a mod asks for, as a Maven range.
struct LoaderDep {
    std::string loader;
    std::string range;
};

struct ModJarInfo {
    std::optional<std::string> id;
    std::optional<std::string> version;
    /// Of "fabric", "quilt", "neoforge", "forge" and "legacyforge"; each once.
    std::vector<std::string> loaders;
};

struct ModMeta : ModJarInfo {
    std::optional<std::string> name;
    std::vector<McDep> mc_deps;
    std::vector<LoaderDep> loader_deps;
};

/// None only for a file that is no ZIP archive. A descriptor that cannot be read, is larger than 4 MiB or is not
/// UTF-8 text is passed over.
std::optional<ModMeta> read_mod_meta(const fs::path& jar);

/// The same, for telling mods apart by their id.
std::optional<ModJarInfo> read_mod_jar_info(const fs::path& jar);

} // namespace q7::pack
