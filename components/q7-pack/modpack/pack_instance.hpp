#pragma once

#include "q7-pack/modpack/install.hpp"

namespace q7::pack {

/// An id whose folder does not exist. A folder without a record is passed over too: what lies in it would become part
/// of the new instance.
store::IdReservation free_instance_id(store::InstanceStore& instances, std::string_view name);

/// Installs the game and then saves an empty instance for it, in a folder that did not exist. Gives its id.
Result<std::string> create_pack_instance(const PackContext& context, std::string_view name, const std::string& mc,
                                         const LoaderSpec& loader);

/// The last step, which marks the instance as the pack's.
Result<void> record_pack(const PackContext& context, std::string_view id, PackOrigin origin,
                         std::vector<InstalledContent> more_content = {});

} // namespace q7::pack
