#include "q7-pack/modpack/pack_instance.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process_table.hpp"
#include "q7-os/tree.hpp"
#include "q7-store/unused_objects.hpp"

#include <algorithm>
#include <set>

namespace q7::pack {
namespace {

constexpr std::string_view saves_folder = "saves";

/// Why the player may be using the instance already, if they may.
std::optional<std::string_view> in_use(const fs::path& game_dir, std::span<const RelPath> written)
{
    if (!os::java_processes_using(game_dir).empty()) {
        return "gameRunning";
    }
    std::set<std::string_view> ours;
    std::ranges::transform(written, std::inserter(ours, ours.end()), &RelPath::str);
    bool worlds = false;
    bool files = false;
    const auto walked = os::walk_tree(game_dir, [&](const os::TreeEntry& entry) -> Result<os::Walk> {
        if (!entry.info.is_dir() && !ours.contains(entry.relative) && !os::is_own_part(entry.name)) {
            (text::split(entry.relative, "/").front() == saves_folder ? worlds : files) = true;
        }
        return os::Walk::onward;
    });
    if (worlds) {
        return "worlds";
    }
    // A folder that cannot be read may hold the player's files too.
    if (files || !walked) {
        return "files";
    }
    return std::nullopt;
}

/// The failure, naming the instance when it stays.
ErrorInfo keep_or_remove(const PackContext& context, const std::string& id, std::span<const RelPath> written,
                         ErrorInfo failure)
{
    if (const auto why = in_use(context.instances.game_dir(id), written)) {
        log::line("[q7] pack: the failed install keeps its instance {} ({})", id, *why);
        return std::move(failure).with_detail("kept", id).with_detail("keptFor", *why);
    }
    if (const auto removed = context.instances.remove(id); !removed) {
        log::line("[q7] pack: the failed install could not take its instance {} away: {}", id,
                  removed.error().to_string());
    }
    return failure;
}

void put_content(Instance& instance, std::span<const InstalledContent> entries)
{
    for (const auto& entry : entries) {
        const auto same = std::ranges::find(instance.content, entry.file, &InstalledContent::file);
        if (same == instance.content.end()) {
            instance.content.push_back(entry);
        } else {
            *same = entry;
        }
    }
}

} // namespace

store::IdReservation free_instance_id(store::InstanceStore& instances, std::string_view name)
{
    std::vector<store::IdReservation> tried;
    do {
        tried.push_back(instances.reserve_id(name));
    } while (os::name_taken(instances.instance_dir(tried.back().id())));
    return std::move(tried.back());
}

namespace {

/// How a hold is refused while another has the id.
constexpr std::string_view held_elsewhere = "busy";

/// A free id that this install holds. A deleted instance's name is free before its folder is gone, while the delete
/// still holds its id: such an id is passed over. Any other refusal, such as an update or a move under way, is the
/// install's failure.
Result<store::IdReservation> held_instance_id(const PackContext& context, std::string_view name)
{
    // Kept until the end, so that each try is given an id of its own.
    std::vector<store::IdReservation> passed;
    for (;;) {
        auto reservation = free_instance_id(context.instances, name);
        const auto held = context.hold_instance(reservation.id());
        if (held) {
            return reservation;
        }
        if (held.error().reason() != held_elsewhere) {
            return held.error();
        }
        passed.push_back(std::move(reservation));
    }
}

} // namespace

Result<std::string> create_pack_instance(const PackContext& context, std::string_view name, const std::string& mc,
                                         const LoaderSpec& loader)
{
    const auto reservation = TRY(held_instance_id(context, name));
    auto instance = new_instance(reservation.id(), std::string(name), mc);
    instance.loader = loader;
    TRY(context.install_game(instance));
    return TRY(context.instances.create(reservation, std::move(instance))).id;
}

std::vector<RelPath> paths_written(std::span<const OverrideEntry> overrides)
{
    std::vector<RelPath> paths;
    std::ranges::transform(overrides, std::back_inserter(paths), &OverrideEntry::path);
    return paths;
}

ErrorInfo abandon_pack_instance(const PackContext& context, const std::string& id, std::span<const RelPath> written,
                                ErrorInfo failure)
{
    failure = keep_or_remove(context, id, written, std::move(failure));
    // What a kept instance links to, and its record names, stays.
    const auto brought = context.brought->copy();
    context.claims->release(brought);
    store::remove_unused_objects(context.instances, context.objects, brought);
    return failure;
}

Result<void> record_content(const PackContext& context, std::string_view id, std::span<const InstalledContent> entries)
{
    return context.instances.change(id, [&](Instance& instance) -> Result<void> {
        put_content(instance, entries);
        return {};
    });
}

Result<void> record_pack(const PackContext& context, std::string_view id, PackOrigin origin,
                         std::span<const InstalledContent> entries)
{
    return context.instances.change(id, [&](Instance& instance) -> Result<void> {
        put_content(instance, entries);
        instance.pack = std::move(origin);
        return {};
    });
}

} // namespace q7::pack
