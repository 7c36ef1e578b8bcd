#include "q7-base/guarded.hpp"

namespace q7 {

KeyedMutex::Lock KeyedMutex::lock(std::string_view key)
{
    std::shared_ptr<std::mutex> mutex;
    {
        const auto mutexes = mutexes_.lock();
        std::erase_if(*mutexes, [](const auto& entry) { return entry.second.expired(); });
        auto& known = (*mutexes)[std::string(key)];
        mutex = known.lock();
        if (!mutex) {
            known = mutex = std::make_shared<std::mutex>();
        }
    }
    return Lock(std::move(mutex));
}

} // namespace q7
