/*
 * Counts a caller into the key's slot before it waits for that slot's mutex, and the last one out
 * erases the slot.
 */
#include "q7-base/guarded.hpp"

namespace q7 {

KeyedMutex::Lock::Lock(KeyedMutex& owner, Slots::iterator slot) : owner_(&owner), slot_(slot)
{
    slot_->second.mutex.lock();
}

KeyedMutex::Lock::~Lock()
{
    if (!owner_) {
        return;
    }
    slot_->second.mutex.unlock();
    const auto slots = owner_->slots_.lock();
    if (--slot_->second.users == 0) {
        slots->erase(slot_);
    }
}

KeyedMutex::Lock KeyedMutex::lock(std::string_view key)
{
    Slots::iterator slot;
    {
        const auto slots = slots_.lock();
        slot = slots->try_emplace(std::string(key)).first;
        ++slot->second.users;
    }
    // The table's lock is released by now; waiting under it would stall callers with other keys.
    return {*this, slot};
}

} // namespace q7
