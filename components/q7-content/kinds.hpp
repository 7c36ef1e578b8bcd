#pragma once

// Kinds of content, mod loaders and game versions, as the catalogs name them.

#include "q7-model/instance.hpp"

namespace q7::content {

/// "mod", "modpack", "resourcepack", "shader", "datapack", "world"
std::string_view content_kind_name(ContentKind kind);
std::optional<ContentKind> content_kind_from_name(std::string_view name);
/// Of a Modrinth project: whatever is no pack or shader is a mod.
ContentKind kind_of_project_type(std::string_view project_type);

/// Where in the game folder this kind goes: "mods", "resourcepacks", ...
std::string_view content_folder(ContentKind kind);

/// "minecraft" for vanilla, "legacy-fabric", and else the loader's own name.
std::string_view catalog_loader_name(LoaderKind loader);
/// The reverse, which also takes "vanilla".
std::optional<LoaderKind> loader_from_catalog_name(std::string_view name);
/// The names of the loaders whose mods `loader` runs, its own first.
std::vector<std::string> compatible_loaders(LoaderKind loader);

/// "1.20" and "1.20.1", but not "1.20-pre1" or "24w14a".
bool is_dotted_number(std::string_view version);
/// Orders game versions: the numbers between "." and "-", with -1 for what is no number.
std::vector<std::int64_t> version_number_key(std::string_view version);
/// Ascending by `version_number_key`, versions of equal keys in the order they came; then a version equal to the one
/// before it goes.
void sort_by_version_number(std::vector<std::string>& versions);

enum class Stability { release, beta, alpha };
Q7_ENUM(Stability, release, beta, alpha);

/// A count that a catalog gives as a floating-point number, cut to what fits.
std::uint64_t whole_count(double count);

} // namespace q7::content
