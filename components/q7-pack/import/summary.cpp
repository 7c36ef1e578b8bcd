/*
 * Looks into one game folder and records what an import could take from it. Reading the jars is
 * split from filling in the choice, because the jars are the slow part and one list can serve
 * several choices with the same folder. The verdicts depend on the choice's own game version and
 * loader, so they are worked out again for each.
 */
#include "q7-pack/import/summary.hpp"

#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-pack/import/foreign_files.hpp"

#include <algorithm>

namespace q7::pack {
namespace {

bool is_mod_file(const os::DirEntry& entry)
{
    return entry.info.is_file() && (text::ends_with_ignore_case(entry.name, ".jar") ||
                                    text::ends_with_ignore_case(entry.name, ".jar.disabled"));
}

bool is_shader_pack(const os::DirEntry& entry)
{
    return entry.name != "shaders" && !entry.name.ends_with(".txt");
}

bool is_screenshot(const os::DirEntry& entry)
{
    return entry.path.extension() == ".png";
}

/// A world that is only linked there is not copied, so it is not promised either.
std::vector<std::string> saved_world_names(const fs::path& game_dir)
{
    std::vector<std::string> names;
    for (const auto& entry : entries_of(game_dir / "saves")) {
        // A folder without `level.dat` is not counted as a world.
        if (entry.info.is_dir() && os::is_file(entry.path / "level.dat")) {
            names.push_back(text::to_valid_utf8(entry.name));
        }
    }
    return names;
}

} // namespace

Result<std::vector<ModFile>> read_mod_files(const fs::path& game_dir, const std::stop_token& stop)
{
    std::vector<ModFile> mods;
    for (const auto& entry : entries_of(game_dir / "mods")) {
        if (is_mod_file(entry)) {
            mods.push_back({.path = entry.path, .size = entry.info.size});
        }
    }
    parallel_for(mods.size(), processor_count(), [&](std::size_t index) {
        // Each worker writes only to its own slot, so no lock is needed. After a stop the
        // remaining slots keep empty metadata, which is why the whole list is dropped below.
        if (!stop.stop_requested()) {
            mods[index].meta = read_mod_meta(mods[index].path);
        }
    });
    if (stop.stop_requested()) {
        return ErrorInfo::stopped();
    }
    return mods;
}

void summarize_game_dir(ImportChoice& choice, std::span<const ModFile> mods)
{
    const auto& dir = choice.game_dir;
    choice.worlds = saved_world_names(dir);
    choice.resourcepacks = entries_of(dir / "resourcepacks").size();
    choice.shaderpacks = std::ranges::count_if(entries_of(dir / "shaderpacks"), is_shader_pack);
    choice.screenshots = std::ranges::count_if(entries_of(dir / "screenshots"), is_screenshot);
    choice.has_options = os::is_file(dir / "options.txt");
    choice.has_servers = os::is_file(dir / "servers.dat");
    choice.has_config = os::is_dir(dir / "config");

    // The game version, loader and `shared_mods` must be set by now. Rows are appended, so a
    // second call would list the mods twice.
    const ModTarget target{choice.mc, choice.loader, choice.shared_mods};
    for (const auto& mod : mods) {
        choice.mods.push_back(build_mod_row(mod, target));
    }
}

} // namespace q7::pack
