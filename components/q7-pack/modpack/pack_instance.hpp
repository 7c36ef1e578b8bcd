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

/// The paths below the game folder that the overrides write; each install adds those of the files that it links.
std::vector<RelPath> paths_written(std::span<const OverrideEntry> overrides);

/// After an install that failed once its instance existed. The instance stays while a Java process works in its game
/// folder, or while that holds any file but those `written` and the install's own part files, such as a world or a
/// resource pack that the player added meanwhile; the error then names it as `kept` and says why in `keptFor`
/// ("gameRunning", "worlds" or "files"). Otherwise it goes, as when the player deletes an instance. Either way the
/// objects that the install brought into the store go too, unless something uses them.
ErrorInfo abandon_pack_instance(const PackContext& context, const std::string& id, std::span<const RelPath> written,
                                ErrorInfo failure);

/// Names the files in the record as soon as they are linked, so that deleting the instance gives their objects back.
/// Each entry replaces the one with its file.
Result<void> record_content(const PackContext& context, std::string_view id, std::span<const InstalledContent> entries);

/// The last step, which marks the instance as the pack's.
Result<void> record_pack(const PackContext& context, std::string_view id, PackOrigin origin,
                         std::span<const InstalledContent> entries = {});

} // namespace q7::pack
