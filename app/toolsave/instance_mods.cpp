/*
 * Collects mod ids by reading the metadata of the mod jars that the instance records and then of
 * those found by listing its files. The result is neither sorted nor freed of duplicates: a jar
 * met in both passes adds its ids twice.
 */
#include "app/toolsave/instance_mods.hpp"

#include "q7-content/folder/listing.hpp"
#include "q7-content/mods/metadata.hpp"

namespace q7::app {

std::vector<std::string> instance_mod_ids(const fs::path& game_dir, const Instance& instance)
{
    std::vector<std::string> ids;
    auto add_jar = [&](const fs::path& jar) {
        for (auto& id : content::read_mod_metadata(jar).ids) {
            ids.push_back(std::move(id));
        }
    };
    for (const auto& entry : instance.content) {
        if (entry.content_type == ContentKind::mod) {
            add_jar(game_dir / entry.file);
        }
    }
    for (const auto& file : content::list_content_files(game_dir, instance)) {
        // A directory can be listed as a mod too, but it is not a jar to read.
        if (file.kind == ContentKind::mod && !file.is_dir) {
            add_jar(file.path);
        }
    }
    return ids;
}

} // namespace q7::app
