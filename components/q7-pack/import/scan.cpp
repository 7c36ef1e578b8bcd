/*
 * Recognises what kind of launcher folder it was given, then fills in each choice with what its
 * game folder holds. A failure to recognise the folder, or a stop while mods are read, ends the
 * scan without a partial result.
 */
#include "q7-pack/import/scan.hpp"

#include "q7-pack/import/foreign_files.hpp"
#include "q7-pack/import/game_folder.hpp"
#include "q7-pack/import/prism.hpp"
#include "q7-pack/import/summary.hpp"

#include <algorithm>

namespace q7::pack {
namespace {

Result<FolderScan> find_choices(const fs::path& folder)
{
    // The parent is tried too, so that the game folder inside an instance leads to that instance.
    // An instance wins over a plain game folder.
    for (const auto& candidate : {folder, folder.parent_path()}) {
        if (is_prism_instance(candidate)) {
            return scan_prism_instance(candidate);
        }
    }
    return scan_game_folder(folder);
}

} // namespace

const ImportChoice* FolderScan::find_choice(std::string_view key) const
{
    const auto found = std::ranges::find(choices, key, &ImportChoice::key);
    return found == choices.end() ? nullptr : &*found;
}

Result<FolderScan> scan_import_folder(const fs::path& folder, const std::stop_token& stop)
{
    auto scan = TRY(find_choices(without_final_slash(folder)));
    // Dozens of versions may share one folder of hundreds of jars.
    std::map<fs::path, std::vector<ModFile>> mods;
    for (auto& choice : scan.choices) {
        if (!mods.contains(choice.game_dir)) {
            mods[choice.game_dir] = TRY(read_mod_files(choice.game_dir, stop));
        }
        summarize_game_dir(choice, mods[choice.game_dir]);
    }
    return scan;
}

} // namespace q7::pack
