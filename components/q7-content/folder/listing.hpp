#pragma once

// What lies in an instance's content folders: jars in `mods`, and zips and folders in `resourcepacks`, `shaderpacks`
// and `datapacks`. A name that begins with "." is no content, and one that ends in ".disabled" is switched off.

#include "q7-model/instance.hpp"

namespace q7::content {

inline constexpr std::string_view disabled_suffix = ".disabled";

/// `name` without one ".disabled" at its end.
std::string_view enabled_name(std::string_view name);
/// The name under which `name` is switched on or off.
std::string switched_name(std::string_view name, bool enabled);

/// Something that the player put there, and the instance's record does not know.
struct LocalFile {
    /// "mods/sodium.jar". Not always UTF-8, nor a valid `RelPath`.
    std::string name;
    fs::path path;
    ContentKind kind = ContentKind::mod;
    /// 0 for a folder.
    std::uint64_t size = 0;
    Timestamp modified;
    bool enabled = true;
    bool is_dir = false;
    /// The other members then describe what the link leads to.
    bool is_link = false;
};

/// Sorted by name. A recorded name hides its file whether that is switched on or off.
std::vector<LocalFile> list_content_files(const fs::path& game_dir, const Instance& instance);

/// The one that the front end knows as `file`; else `content_not_found`, or `unsafe_path` for a name that leads away.
Result<LocalFile> find_content_file(const fs::path& game_dir, const Instance& instance, std::string_view file);
ErrorInfo content_not_found(std::string_view file);

/// A number that changes whenever any content, recorded or not, is added, removed or rewritten.
std::uint64_t content_file_names(const fs::path& game_dir);

} // namespace q7::content
