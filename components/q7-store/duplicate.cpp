#include "q7-os/tree.hpp"
#include "q7-store/instances.hpp"
#include "q7-store/objects.hpp"

namespace q7::store {
namespace {

/// Leaves out links, and the record: with it, an unfinished copy would be listed as an instance.
Result<void> copy_instance_files(const DataPaths& paths, const Instance& source, const fs::path& target,
                                 const std::stop_token& stop)
{
    const auto game_dir = paths.game_dir(source.id);
    const std::set<fs::path> left_out{paths.instance_json_path(source.id), game_dir / "logs",
                                      game_dir / "crash-reports"};
    std::set<fs::path> linkable;
    for (const auto& entry : source.content) {
        linkable.insert(game_dir / entry.file);
    }

    const auto copy_entry = [&](const os::TreeEntry& entry) -> Result<os::Walk> {
        const auto copy = target / entry.relative;
        if (left_out.contains(entry.path)) {
            return os::Walk::skip;
        }
        if (entry.info.is_dir()) {
            TRY(os::create_dirs(copy));
        } else if (entry.info.is_file() && linkable.contains(entry.path)) {
            TRY(link_or_copy_file(entry.path, copy));
        } else if (entry.info.is_file()) {
            TRY(os::copy_regular_file(entry.path, copy, stop));
        }
        return os::Walk::onward;
    };
    return os::walk_tree(paths.instance_dir(source.id), copy_entry, stop);
}

} // namespace

Result<Instance> duplicate_instance(InstanceStore& instances, std::string_view id, const std::stop_token& stop)
{
    auto instance = TRY(instances.load(id));
    instance.name += " (copy)";
    const auto reservation = instances.reserve_id(instance.name);
    const auto target = instances.instance_dir(reservation.id());
    if (const auto copied = copy_instance_files(instances.paths(), instance, target, stop); !copied) {
        return copied.error().with_detail("path", target);
    }

    instance.created = now();
    instance.last_played.reset();
    instance.play_seconds = 0;
    return instances.create(reservation, std::move(instance));
}

} // namespace q7::store
