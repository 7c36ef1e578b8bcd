#include "q7-pack/modpack/pack_instance.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/lists.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process_table.hpp"
#include "q7-store/unused_objects.hpp"

#include <algorithm>
#include <set>

namespace q7::pack {
namespace {

constexpr std::string_view saves_folder = "saves";

/// The names in `saves` that the pack writes to.
std::set<std::string, std::less<>> worlds_placed(std::span<const RelPath> paths)
{
    std::set<std::string, std::less<>> worlds;
    for (const auto& path : paths) {
        const auto parts = text::split(path.str(), "/");
        if (parts.size() > 1 && parts[0] == saves_folder) {
            worlds.emplace(parts[1]);
        }
    }
    return worlds;
}

/// Why the player may be using the instance already, if they may.
std::optional<std::string_view> in_use(const fs::path& game_dir, std::span<const RelPath> placed)
{
    if (!os::java_processes_using(game_dir).empty()) {
        return "gameRunning";
    }
    const auto saves = os::list_dir_if_exists(game_dir / saves_folder);
    const auto worlds = worlds_placed(placed);
    // A folder that cannot be read may hold worlds too.
    if (!saves || std::ranges::any_of(*saves, [&](const auto& entry) { return !worlds.contains(entry.name); })) {
        return "worlds";
    }
    return std::nullopt;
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

PackPlacement placement_of(std::span<const OverrideEntry> overrides)
{
    PackPlacement placed;
    std::ranges::transform(overrides, std::back_inserter(placed.paths), &OverrideEntry::path);
    return placed;
}

ErrorInfo abandon_pack_instance(const PackContext& context, const std::string& id, const PackPlacement& placed,
                                ErrorInfo failure)
{
    if (const auto why = in_use(context.instances.game_dir(id), placed.paths)) {
        log::line("[q7] pack: the failed install keeps its instance {} ({})", id, *why);
        return std::move(failure).with_detail("kept", id).with_detail("keptFor", *why);
    }
    if (const auto removed = context.instances.remove(id); !removed) {
        log::line("[q7] pack: the failed install could not take its instance {} away: {}", id,
                  removed.error().to_string());
        return failure;
    }
    store::remove_unused_objects(context.instances, context.objects, placed.objects);
    return failure;
}

Result<void> record_pack(const PackContext& context, std::string_view id, PackOrigin origin,
                         std::vector<InstalledContent> more_content)
{
    return context.instances.change(id, [&](Instance& instance) -> Result<void> {
        content::append(instance.content, std::move(more_content));
        instance.pack = std::move(origin);
        return {};
    });
}

} // namespace q7::pack
