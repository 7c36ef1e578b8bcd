/*
 * Passes a released permit straight to the longest waiter without raising the free count, so a
 * newcomer cannot overtake the queue.
 */
#include "q7-net/permits.hpp"

namespace q7::net {

Result<Permits::Permit> Permits::acquire(const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    if (free_ > 0) {
        --free_;
        return Permit(this);
    }
    Waiter waiter;
    const auto place = queue_.insert(queue_.end(), &waiter);
    if (!waiter.woken.wait(lock, stop, [&] { return waiter.served; })) {
        // The queue points at the local `waiter`, so the entry must go before this returns.
        queue_.erase(place);
        return ErrorInfo::stopped();
    }
    return Permit(this);
}

void Permits::release()
{
    const std::scoped_lock lock(mutex_);
    if (queue_.empty()) {
        ++free_;
        return;
    }
    queue_.front()->served = true;
    queue_.front()->woken.notify_one();
    queue_.pop_front();
}

} // namespace q7::net
