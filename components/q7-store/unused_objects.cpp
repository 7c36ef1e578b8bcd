/*
 * Compares an instance's content before and after a change, then deletes the lost objects that no
 * record still names. The records are loaded afresh here, so they must be saved without the lost
 * files first, or those still count as named.
 */
#include "q7-store/unused_objects.hpp"

#include "q7-base/log.hpp"

#include <algorithm>
#include <set>

namespace q7::store {
namespace {

/// None when a record cannot be read.
std::optional<std::set<std::string>> digests_in_records(const InstanceStore& instances)
{
    const auto all = instances.load_all();
    if (!all || !all->errors.empty()) {
        return std::nullopt;
    }
    std::set<std::string> named;
    for (const auto& instance : all->instances) {
        for (const auto& entry : instance.content) {
            // Both sides of the later lookup go through `Sha1`, so they are compared in the form
            // that `str()` gives. A digest that does not parse is skipped.
            if (const auto sha1 = Sha1::parse(entry.sha1)) {
                named.insert(sha1->str());
            }
        }
    }
    return named;
}

} // namespace

std::vector<std::string> content_gone(std::span<const InstalledContent> before, std::span<const InstalledContent> after)
{
    std::vector<std::string> gone;
    for (const auto& entry : before) {
        // Only digests are compared, so a file that was merely renamed is not gone.
        if (std::ranges::find(after, entry.sha1, &InstalledContent::sha1) == after.end()) {
            gone.push_back(entry.sha1);
        }
    }
    return gone;
}

void remove_unused_objects(const InstanceStore& instances, const ObjectStore& objects,
                           std::span<const std::string> gone)
{
    if (gone.empty()) {
        return;
    }
    const auto named = digests_in_records(instances);
    if (!named) {
        return;
    }
    for (const auto& digest : gone) {
        const auto sha1 = Sha1::parse(digest);
        if (sha1 && !named->contains(sha1->str())) {
            log::if_failed(objects.remove_unlinked(*sha1), "deleting a stored file that nothing uses");
        }
    }
}

} // namespace q7::store
