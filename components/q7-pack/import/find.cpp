/*
 * Collects candidate folders, from the environment variable or else from the usual places under
 * the home and data folders, and keeps those that hold something to import. Each candidate passes
 * through examine, which tells a Prism instance from a game folder with versions. Folders that are
 * missing or hold neither are dropped silently.
 */
#include "q7-pack/import/find.hpp"

#include "q7-base/text.hpp"
#include "q7-model/paths.hpp"
#include "q7-os/environment.hpp"
#include "q7-pack/import/foreign_files.hpp"
#include "q7-pack/import/game_folder.hpp"
#include "q7-pack/import/prism.hpp"

#include <algorithm>
#include <set>

namespace q7::pack {
namespace {

using Folders = std::vector<fs::path>;

// Quotes are removed and only shield the separators: /a:"/b:c";;/d gives /a, /b:c and /d. The list
// starts with one empty path so that back() is valid from the first character.
Folders split_folder_list(std::string_view list)
{
    Folders folders(1);
    for (bool quoted = false; const char c : list) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ':' || c == ';')) {
            folders.emplace_back();
        } else {
            folders.back() += c;
        }
    }
    // Doubled or trailing separators leave empty paths behind.
    std::erase(folders, fs::path());
    return folders;
}

std::optional<fs::path> tlauncher_game_dir(const fs::path& home)
{
    for (const auto* file : {"tlauncher-2.0.properties", "legacy-2.0.properties"}) {
        const auto properties = text_of(home / ".tlauncher" / file);
        for (const auto line : text::lines(properties)) {
            // A line with another key becomes an empty value, which is skipped like a key with
            // nothing after it.
            const auto value = text::trim(text::strip_prefix(text::trim(line), "minecraft.gamedir=").value_or(""));
            if (!value.empty()) {
                // Properties files escape colons and backslashes, so /mnt/a\:b is read as
                // /mnt/a:b. The first value found wins, and the second file is read only if the
                // first has none.
                return text::replace_all(text::replace_all(value, R"(\:)", ":"), R"(\\)", R"(\)");
            }
        }
    }
    return std::nullopt;
}

void add_instances(Folders& folders, const fs::path& launcher_data)
{
    std::ranges::transform(entries_of(launcher_data / "instances"), std::back_inserter(folders), &os::DirEntry::path);
}

Folders usual_folders()
{
    const auto home = os::home_dir();
    const auto data = os::xdg_data_dir();
    if (!home || !data) {
        return {};
    }
    Folders folders{*home / ".minecraft"};
    if (auto chosen = tlauncher_game_dir(*home)) {
        folders.push_back(std::move(*chosen));
    }
    add_instances(folders, *data / "PrismLauncher");
    add_instances(folders, *data / "multimc");
    add_instances(folders, *home / ".var/app/org.prismlauncher.PrismLauncher/data/PrismLauncher");
    return folders;
}

std::optional<FoundSource> examine(const fs::path& folder)
{
    if (is_prism_instance(folder)) {
        return FoundSource{folder, SourceKind::prism, instance_display_name(folder), 1};
    }
    // Only folders that contain a JSON file of their own name count as versions, so leftover
    // folders do not make a game folder.
    const std::size_t versions = std::ranges::count_if(
        entries_of(folder / "versions"), [](const auto& entry) { return version_json_path(entry.path).has_value(); });
    if (versions == 0) {
        return std::nullopt;
    }
    return FoundSource{folder, SourceKind::minecraft, std::string(game_folder_label), versions};
}

} // namespace

std::vector<FoundSource> find_other_launchers()
{
    const auto listed = os::env("Q7_IMPORT_DIRS");
    std::set<std::string> seen;
    std::vector<FoundSource> sources;
    for (const auto& folder : listed ? split_folder_list(*listed) : usual_folders()) {
        auto source = examine(without_final_slash(folder));
        // The key is recorded only for folders that were recognised, and of several spellings of
        // one folder the first is kept.
        if (source && seen.insert(normalize_path_key(folder)).second) {
            sources.push_back(std::move(*source));
        }
    }
    return sources;
}

} // namespace q7::pack
