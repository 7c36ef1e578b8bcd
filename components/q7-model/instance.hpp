#pragma once

// An instance and its parts, as `instance.json` holds them and the front end sees them.

#include "q7-base/record.hpp"
#include "q7-model/rel_path.hpp"

namespace q7 {

enum class LoaderKind { vanilla, fabric, quilt, neoforge, forge, legacyfabric, babric };
Q7_ENUM(LoaderKind, vanilla, fabric, quilt, neoforge, forge, legacyfabric, babric);

struct LoaderSpec {
    LoaderKind loader = LoaderKind::vanilla;
    std::optional<std::string> version;

    bool operator==(const LoaderSpec&) const = default;
};
Q7_RECORD(LoaderSpec, loader, version);

/// The Java that the game version asks for.
struct JavaAuto {
    std::monostate value;

    bool operator==(const JavaAuto&) const = default;
};
Q7_RECORD_WITH(JavaAuto, (from_array), (value, omit_absent));

struct JavaMajor {
    std::uint32_t value = 0;

    bool operator==(const JavaMajor&) const = default;
};
Q7_RECORD_WITH(JavaMajor, (from_array), value);

/// A Java executable of the player's own.
struct JavaPath {
    fs::path value;

    bool operator==(const JavaPath&) const = default;
};
Q7_RECORD_WITH(JavaPath, (from_array), value);

/// A vendor's build, by its id in the list of vendors.
struct JavaVendor {
    std::string value;

    bool operator==(const JavaVendor&) const = default;
};
Q7_RECORD_WITH(JavaVendor, (from_array), value);

using JavaChoice = std::variant<JavaAuto, JavaMajor, JavaPath, JavaVendor>;
Q7_VARIANT(JavaChoice, "kind", "auto", "major", "path", "vendor");

enum class ContentSource { hubkvn, modrinth, curse_forge, local, hangar, spiget, polymart, technic, github };
Q7_ENUM(ContentSource, hubkvn, modrinth, curse_forge, local, hangar, spiget, polymart, technic, github);

enum class ContentKind { mod, modpack, resource_pack, shader, data_pack, world };
Q7_ENUM(ContentKind, mod, modpack, resource_pack, shader, data_pack, world);

struct InstalledContent {
    ContentSource source = ContentSource::local;
    std::optional<std::string> project_id;
    std::optional<std::string> version_id;
    ContentKind content_type = ContentKind::mod;
    /// Below the game folder.
    RelPath file;
    std::string sha1;
    /// Left out of updates.
    bool locked = false;
    bool from_pack = false;
    bool enabled = true;
    std::optional<std::string> slug;
    /// The feature that placed the file and looks after it: "perf".
    std::optional<std::string> managed;

    bool operator==(const InstalledContent&) const = default;
};
Q7_RECORD(InstalledContent, source, project_id, version_id, content_type, file, sha1, locked, from_pack, enabled,
          (slug, omit_absent), (managed, omit_absent));

struct ProjectRef {
    ContentSource source = ContentSource::local;
    std::string id;

    bool operator==(const ProjectRef&) const = default;
};
Q7_RECORD(ProjectRef, source, id);

/// The modpack that an instance came from.
struct PackOrigin {
    std::optional<ProjectRef> project;
    std::optional<std::string> version_id;
    std::string name;

    bool operator==(const PackOrigin&) const = default;
};
Q7_RECORD(PackOrigin, project, version_id, name);

struct PerfState {
    /// "low", "balanced" or "quality".
    std::optional<std::string> level;
    /// The game options as they were before a level changed them; none for one that had no value.
    std::map<std::string, std::optional<std::string>> saved_options;
    /// The offer of a level was made and dismissed.
    bool suggested = false;

    bool operator==(const PerfState&) const = default;
};
Q7_RECORD_WITH(PerfState, (defaulted), level, saved_options, suggested);

/// What the instance shares with others.
struct SharedFolders {
    bool resourcepacks = false;
    bool shaderpacks = false;
    bool screenshots = false;
    bool options = false;
    bool servers = false;

    bool empty() const { return *this == SharedFolders(); }
    bool operator==(const SharedFolders&) const = default;
};
Q7_RECORD_WITH(SharedFolders, (defaulted), resourcepacks, shaderpacks, screenshots, options, servers);

/// Width and height.
using WindowSize = std::pair<std::uint32_t, std::uint32_t>;

struct Instance {
    /// A slug, and the name of the instance's folder.
    std::string id;
    std::string name;
    /// The game version.
    std::string mc;
    LoaderSpec loader;
    /// The version that the installed loader provides, and that is launched in place of `mc`.
    std::optional<std::string> loader_profile_id;
    JavaChoice java;
    /// The heap size; none leaves it to the launcher.
    std::optional<std::uint32_t> memory_mb;
    std::vector<std::string> jvm_args;
    std::optional<WindowSize> window;
    std::vector<InstalledContent> content;
    std::optional<PackOrigin> pack;
    /// Content may be updated to beta and alpha versions.
    bool prerelease_updates = false;
    std::optional<PerfState> perf;
    SharedFolders shared;
    Timestamp created;
    std::optional<Timestamp> last_played;
    std::uint64_t play_seconds = 0;

    bool operator==(const Instance&) const = default;
};
Q7_RECORD(Instance, id, name, mc, loader, (loader_profile_id, omit_absent), java, memory_mb, jvm_args, window, content,
          pack, (prerelease_updates, defaulted), (perf, omit_absent), (shared, defaulted, omit_empty), created,
          last_played, play_seconds);

/// A vanilla instance with nothing in it, created now.
Instance new_instance(std::string id, std::string name, std::string mc);

/// The spellings for logs and support texts: "NeoForge", "CurseForge", "Major(17)".
std::string debug_text(LoaderKind loader);
std::string debug_text(ContentSource source);
std::string debug_text(const JavaChoice& java);

} // namespace q7
