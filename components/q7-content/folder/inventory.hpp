#pragma once

#include "q7-base/guarded.hpp"
#include "q7-content/mods/metadata.hpp"
#include "q7-model/instance.hpp"

namespace q7::content {

/// Reads each jar once, for as long as its size and time stay the same. Any thread may call.
class ModMetaCache {
public:
    ModMeta read(const fs::path& jar);

private:
    using Key = std::tuple<std::string, std::uint64_t, Timestamp>;
    Guarded<std::map<Key, ModMeta>> known_;
};

/// One piece of content that an instance has on disk.
struct PresentContent {
    /// Below the game folder.
    std::string file;
    ContentKind kind = ContentKind::mod;
    bool enabled = true;
    /// None for what the player put there.
    std::optional<InstalledContent> entry;
    /// Empty for anything but a mod.
    ModMeta meta;

    bool is_project(const ProjectRef& project) const;
    /// Whether its slug or one of its mod ids is `name`, as `normalize_slug` compares them.
    bool goes_by(std::string_view name) const;
    /// The mod's own name, else the file's.
    std::string label() const;
};

/// The recorded content whose files are there, then the unrecorded.
std::vector<PresentContent> take_inventory(const fs::path& game_dir, const Instance& instance, ModMetaCache& jars);

/// A mod of an instance with what its jar says.
struct ModFile {
    /// As the instance's content rows name it.
    std::string file;
    /// The jar's own id, then the catalog's slug for the mod.
    std::vector<std::string> mod_ids;
    std::optional<std::string> name;
};

/// The recorded mods whose files are there, then the jars that the player put in `mods`. Links and folders are left
/// out; a jar that cannot be read has no ids but its slug.
std::vector<ModFile> instance_mod_files(const fs::path& game_dir, const Instance& instance, ModMetaCache& jars);

/// Whether the entry was installed from `project`.
bool is_from_project(const InstalledContent& entry, const ProjectRef& project);

} // namespace q7::content
