#pragma once

#include "q7-base/error.hpp"
#include "q7-base/time.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace q7 {

/// A thread whose panic is reported under `name`. Destroying it asks it to stop, and waits.
std::jthread spawn_thread(std::string name, std::move_only_function<void(std::stop_token)> work);
/// The same, or the system's refusal to start one (code other), where a caller can go on without it.
Result<std::jthread> try_spawn_thread(std::string name, std::move_only_function<void(std::stop_token)> work);

/// Returns false when `stop` cut the sleep short.
bool sleep_for(const std::stop_token& stop, Duration duration);

/// Calls `work` once for each index below `count`, on at most `threads` threads, the caller's among them.
/// An exception in one of them is thrown again here, once all have ended.
void parallel_for(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work);

/// How many threads are worth starting for work that keeps a processor busy.
std::size_t processor_count();

/// Wakes a waiting thread. A call that finds nobody waiting is kept for the next wait.
class Wakeup {
public:
    void notify();
    /// Whether it was notified, rather than stopped or out of time.
    bool wait(const std::stop_token& stop);
    bool wait_until(const std::stop_token& stop, Deadline deadline);

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool notified_ = false;
};

/// Runs work on threads that come as they are needed and go when idle. With one thread, work runs in order.
/// Destroying the pool waits for all that was handed in.
class ThreadPool {
public:
    static constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

    explicit ThreadPool(std::size_t max_threads = unlimited);
    ~ThreadPool();

    /// A panic in `work` is reported under `name`.
    void run(std::string name, std::move_only_function<void()> work);

    /// Whether all work ended before `deadline`.
    bool wait_idle(Deadline deadline);

private:
    class State;
    std::unique_ptr<State> state_;
};

} // namespace q7
