#pragma once

// What the object store gives back once instances no longer have it.

#include "q7-store/instances.hpp"
#include "q7-store/objects.hpp"

#include <span>

namespace q7::store {

/// The digests of `before`'s content files that `after` no longer names.
std::vector<std::string> content_gone(std::span<const InstalledContent> before,
                                      std::span<const InstalledContent> after);

/// Deletes the objects of content files that went from an instance, with its folder or one by one, where no
/// instance's record names them, no name outside the store links to them and no install claims them. Where a record
/// cannot be read, all are kept: it may name any of them. A copy placed where a link could not be made is not seen, so
/// the records decide.
void remove_unused_objects(const InstanceStore& instances, const ObjectStore& objects,
                           std::span<const std::string> gone);

} // namespace q7::store
