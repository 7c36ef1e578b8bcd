/*
 * Starts named threads, shares out indexed work, and runs a pool that grows with its load.
 * Stoppable waits rest on `Wakeup`, a flag under a mutex that a wait uses up. In the pool, `add`
 * queues work and may start a thread, `serve` takes work until it has been idle too long or the
 * pool closes, and the destructor waits for the threads to leave. One mutex guards the pool's
 * queue, counters and thread lists, and is released while work runs.
 */
#include "q7-base/threads.hpp"

#include "q7-base/guarded.hpp"
#include "q7-base/panic.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <system_error>
#include <vector>

namespace q7 {

std::jthread spawn_thread(std::string name, std::move_only_function<void(std::stop_token)> work)
{
    // The closure owns `name` and `work`, so both live as long as the thread needs them.
    return std::jthread([name = std::move(name), work = std::move(work)](std::stop_token stop) mutable {
        (void)catch_panic(name, [&] { work(stop); });
    });
}

Result<std::jthread> try_spawn_thread(std::string name, std::move_only_function<void(std::stop_token)> work)
{
    // The one failure that the standard library can only throw.
    try {
        return spawn_thread(std::move(name), std::move(work));
    } catch (const std::system_error& refused) {
        return ErrorInfo(ErrorCode::other, refused.what());
    }
}

bool sleep_for(const std::stop_token& stop, Duration duration)
{
    // Nobody else can notify this `Wakeup`, so the wait ends only at the deadline or on a stop.
    Wakeup().wait_until(stop, deadline_in(duration));
    return !stop.stop_requested();
}

void parallel_for(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next = 0;
    Guarded<std::exception_ptr> thrown;
    const auto take_turns = [&] {
        try {
            // The shared counter hands each index to one thread, and a thread that finishes early
            // simply takes the next.
            for (auto index = next++; index < count; index = next++) {
                work(index);
            }
        } catch (...) {
            // Pushing the counter to the end stops further claims; calls already running finish.
            // If several throw, the last one stored is rethrown.
            next = count;
            *thrown.lock() = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        // The caller is counted too: 3 indexes and 8 threads start two others.
        while (others.size() + 1 < std::min(threads, count)) {
            others.emplace_back(take_turns);
        }
        // The closing brace below joins the others, which use these locals by reference. `thrown`
        // may be read only after that.
        take_turns();
    }
    if (const auto exception = thrown.copy()) {
        std::rethrow_exception(exception);
    }
}

std::size_t processor_count()
{
    // The library may answer 0 when it does not know.
    return std::max(std::thread::hardware_concurrency(), 1U);
}

void Wakeup::notify()
{
    const std::scoped_lock lock(mutex_);
    // Set under the lock, so a waiter between its test and its sleep cannot miss it. Several calls
    // before a wait count as one.
    notified_ = true;
    changed_.notify_all();
}

bool Wakeup::wait(const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [&] { return notified_; });
    // Clears the flag, so one notice wakes one waiter with true. A pending notice wins over a
    // stop.
    return std::exchange(notified_, false);
}

bool Wakeup::wait_until(const std::stop_token& stop, Deadline deadline)
{
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, stop, deadline, [&] { return notified_; });
    return std::exchange(notified_, false);
}

class ThreadPool::State {
public:
    struct Work {
        std::string name;
        std::move_only_function<void()> run;
    };

    explicit State(std::size_t max_threads) : max_threads_(max_threads) {}

    ~State()
    {
        std::unique_lock lock(mutex_);
        closing_ = true;
        work_arrived_.notify_all();
        // Queued work still runs, as `serve` leaves only when the queue is empty. A thread moves
        // itself to `retired_` and notifies under the lock, so joining it here while holding the
        // lock cannot deadlock.
        work_ended_.wait(lock, [&] { return threads_.empty(); });
        retired_.clear();
    }

    void add(Work work)
    {
        const std::scoped_lock lock(mutex_);
        retired_.clear();
        queue_.push_back(std::move(work));
        ++unfinished_;
        // Idle threads count as available: two threads with one unfinished piece of work start no
        // third, while three pieces do if the maximum allows.
        if (threads_.size() < std::min(unfinished_, max_threads_)) {
            std::list<std::jthread> added(1);
            // The node exists before its thread so that `serve` can be given its own iterator,
            // which `splice` keeps valid. The new thread blocks on the mutex until the node is in
            // `threads_`.
            added.front() = std::jthread(&State::serve, this, added.begin());
            threads_.splice(threads_.end(), added);
        }
        work_arrived_.notify_one();
    }

    bool wait_idle(Deadline deadline)
    {
        std::unique_lock lock(mutex_);
        return work_ended_.wait_until(lock, deadline, [&] { return unfinished_ == 0; });
    }

private:
    static constexpr auto idle_lifetime = 10s;

    void serve(std::list<std::jthread>::iterator self)
    {
        std::unique_lock lock(mutex_);
        // The second test ends the loop when closing has woken a thread that has nothing to do.
        while (work_arrived_.wait_for(lock, idle_lifetime, [&] { return closing_ || !queue_.empty(); }) &&
               !queue_.empty()) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            (void)catch_panic(work.name, std::ref(work.run));
            // Destroys what the work captured while the lock is free and before it counts as
            // ended, so its destructors may call the pool.
            work.run = nullptr;
            lock.lock();
            --unfinished_;
            work_ended_.notify_all();
        }
        retired_.splice(retired_.end(), threads_, self);
        work_ended_.notify_all();
    }

    const std::size_t max_threads_;
    std::mutex mutex_;
    std::condition_variable work_arrived_;
    std::condition_variable work_ended_;
    std::deque<Work> queue_;
    std::size_t unfinished_ = 0; ///< Queued or running.
    bool closing_ = false;
    std::list<std::jthread> threads_;
    std::list<std::jthread> retired_; ///< Ended, but a thread cannot join itself.
};

ThreadPool::ThreadPool(std::size_t max_threads) : state_(std::make_unique<State>(max_threads)) {}

ThreadPool::~ThreadPool() = default;

void ThreadPool::run(std::string name, std::move_only_function<void()> work)
{
    state_->add({std::move(name), std::move(work)});
}

bool ThreadPool::wait_idle(Deadline deadline)
{
    return state_->wait_idle(deadline);
}

} // namespace q7
