#include "q7-content/folder/inventory.hpp"

#include "q7-base/threads.hpp"
#include "q7-content/folder/entries.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/lists.hpp"
#include "q7-os/files.hpp"

namespace q7::content {

ModMeta ModMetaCache::read(const fs::path& jar)
{
    const auto info = os::file_info(jar).value_or(os::FileInfo());
    const Key key(jar.native(), info.size, info.modified);
    if (const auto known = known_.lock(); known->contains(key)) {
        return known->at(key);
    }
    auto meta = read_mod_metadata(jar);
    known_.lock()->emplace(key, meta);
    return meta;
}

bool PresentContent::is_project(const ProjectRef& project) const
{
    return entry && is_from_project(*entry, project);
}

bool PresentContent::goes_by(std::string_view name) const
{
    const auto wanted = normalize_slug(name);
    const auto is_wanted = [&](const std::string& own) { return !wanted.empty() && normalize_slug(own) == wanted; };
    return (entry && entry->slug && is_wanted(*entry->slug)) || std::ranges::any_of(meta.ids, is_wanted);
}

std::string PresentContent::label() const
{
    return meta.name.value_or(fs::path(enabled_name(file)).filename());
}

std::vector<PresentContent> take_inventory(const fs::path& game_dir, const Instance& instance, ModMetaCache& jars)
{
    std::vector<PresentContent> present;
    std::vector<fs::path> paths;
    for (const auto& entry : instance.content) {
        if (auto path = toggle_disabled_name(game_dir, entry); os::path_exists(path)) {
            present.push_back(
                {.file = entry.file.str(), .kind = entry.content_type, .enabled = entry.enabled, .entry = entry});
            paths.push_back(std::move(path));
        }
    }
    for (auto& local : list_content_files(game_dir, instance)) {
        present.push_back({.file = std::move(local.name), .kind = local.kind, .enabled = local.enabled});
        paths.push_back(std::move(local.path));
    }
    parallel_for(present.size(), processor_count(), [&](std::size_t index) {
        if (present[index].kind == ContentKind::mod) {
            present[index].meta = jars.read(paths[index]);
        }
    });
    return present;
}

std::vector<ModFile> instance_mod_files(const fs::path& game_dir, const Instance& instance, ModMetaCache& jars)
{
    std::vector<ModFile> files;
    std::vector<fs::path> paths;
    for (const auto& entry : instance.content) {
        if (entry.content_type != ContentKind::mod) {
            continue;
        }
        files.push_back({.file = entry.file.str()});
        if (entry.source == ContentSource::hubkvn && entry.slug && !entry.slug->empty()) {
            files.back().mod_ids.push_back(*entry.slug);
        }
        paths.push_back(toggle_disabled_name(game_dir, entry));
    }
    for (auto& local : list_content_files(game_dir, instance)) {
        if (local.kind == ContentKind::mod && !local.is_dir && !local.is_link) {
            files.push_back({.file = std::move(local.name)});
            paths.push_back(std::move(local.path));
        }
    }
    parallel_for(files.size(), processor_count(), [&](std::size_t index) {
        auto meta = jars.read(paths[index]);
        auto& file = files[index];
        if (auto id = meta.id()) {
            file.mod_ids.insert(file.mod_ids.begin(), std::move(*id));
        }
        if (file.mod_ids.size() == 2 && file.mod_ids[0] == file.mod_ids[1]) {
            file.mod_ids.pop_back();
        }
        file.name = std::move(meta.name);
    });
    return files;
}

bool is_from_project(const InstalledContent& entry, const ProjectRef& project)
{
    return entry.source == project.source && entry.project_id == project.id;
}

} // namespace q7::content
