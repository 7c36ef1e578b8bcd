#include "q7-pack/modpack/pack_instance.hpp"

#include "q7-content/lists.hpp"
#include "q7-os/files.hpp"

namespace q7::pack {
store::IdReservation free_instance_id(store::InstanceStore& instances, std::string_view name)
{
    std::vector<store::IdReservation> tried;
    do {
        tried.push_back(instances.reserve_id(name));
    } while (os::name_taken(instances.instance_dir(tried.back().id())));
    return std::move(tried.back());
}

Result<std::string> create_pack_instance(const PackContext& context, std::string_view name, const std::string& mc,
                                         const LoaderSpec& loader)
{
    const auto reservation = free_instance_id(context.instances, name);
    auto instance = new_instance(reservation.id(), std::string(name), mc);
    instance.loader = loader;
    TRY(context.install_game(instance));
    return TRY(context.instances.create(reservation, std::move(instance))).id;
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
