/*
 * Finds a manifest entry by id; the pointer leads into `versions` and holds while that list is
 * unchanged.
 */
#include "q7-meta/manifest.hpp"

#include <algorithm>

namespace q7::meta {

const ManifestEntry* VersionManifest::find(std::string_view id) const
{
    const auto entry = std::ranges::find(versions, id, &ManifestEntry::id);
    return entry == versions.end() ? nullptr : &*entry;
}

} // namespace q7::meta
