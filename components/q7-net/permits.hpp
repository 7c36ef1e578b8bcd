#pragma once

#include "q7-base/error.hpp"

#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>

namespace q7::net {

/// A counting semaphore that serves its callers in the order in which they asked, so that one small request is not
/// starved by a batch of thousands.
class Permits {
    struct GiveBack {
        void operator()(Permits* permits) const { permits->release(); }
    };

public:
    /// Given back when it is reset or destroyed.
    using Permit = std::unique_ptr<Permits, GiveBack>;

    explicit Permits(std::size_t count) : free_(count) {}

    Result<Permit> acquire(const std::stop_token& stop);

private:
    struct Waiter {
        std::condition_variable_any woken;
        bool served = false;
    };

    void release();

    std::mutex mutex_;
    std::size_t free_;
    std::list<Waiter*> queue_;
};

} // namespace q7::net
