#include "q7-store/leftovers.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/tree.hpp"

namespace q7::store {
namespace {

/// "instances/<id>/minecraft/saves/<world>".
bool is_world(const os::TreeEntry& entry)
{
    const auto parts = text::split(entry.relative, "/");
    return parts.size() == 5 && parts[0] == "instances" && parts[2] == "minecraft" && parts[3] == "saves";
}

} // namespace

void clear_leftovers(const DataPaths& paths, const std::stop_token& stop)
{
    const auto walked = os::walk_tree(
        paths.home(),
        [](const os::TreeEntry& entry) -> Result<os::Walk> {
            if (os::is_abandoned_part(entry.name)) {
                log::if_failed(os::remove_tree(entry.path), "clearing what a stopped launcher left");
                return os::Walk::skip;
            }
            return entry.info.is_dir() && is_world(entry) ? os::Walk::skip : os::Walk::onward;
        },
        stop);
    log::if_failed(walked, "looking for what a stopped launcher left");
}

void clear_leftovers_beside(const fs::path& target)
{
    const auto listed = os::list_dir(target.parent_path());
    if (!log::if_failed(listed, "looking for what a stopped launcher left")) {
        return;
    }
    const auto parts_begin = target.filename().native() + '.';
    for (const auto& entry : *listed) {
        if (entry.name.starts_with(parts_begin) && os::is_abandoned_part(entry.name)) {
            log::if_failed(os::remove_file(entry.path), "clearing what a stopped launcher left");
        }
    }
}

} // namespace q7::store
