#pragma once

#include "q7-pack/modpack/install.hpp"
#include "q7-pack/modpack/pack_archive.hpp"

namespace q7::pack {

/// An id whose folder does not exist. A folder without a record is passed over too: what lies in it would become part
/// of the new instance.
store::IdReservation free_instance_id(store::InstanceStore& instances, std::string_view name);

/// Installs the game and then saves an empty instance for it, in a folder that did not exist, under an id that nobody
/// else holds. Gives its id.
Result<std::string> create_pack_instance(const PackContext& context, std::string_view name, const std::string& mc,
                                         const LoaderSpec& loader);

/// What an install puts into its new instance: the stored objects that it links there, and the paths that it writes.
struct PackPlacement {
    std::vector<std::string> objects;
    std::vector<RelPath> paths;
};

/// Of the overrides alone; each install adds the files that it links.
PackPlacement placement_of(std::span<const OverrideEntry> overrides);

/// After an install that failed once its instance existed. The instance stays while a Java process works in its game
/// folder, or while its `saves` holds anything that the pack did not put there, such as a world that the player added
/// meanwhile; the error then names it as `kept` and says why in `keptFor`. Otherwise it goes, and with it the objects
/// that nothing else uses, as when the player deletes an instance.
ErrorInfo abandon_pack_instance(const PackContext& context, const std::string& id, const PackPlacement& placed,
                                ErrorInfo failure);

/// The last step, which marks the instance as the pack's.
Result<void> record_pack(const PackContext& context, std::string_view id, PackOrigin origin,
                         std::vector<InstalledContent> more_content = {});

} // namespace q7::pack
