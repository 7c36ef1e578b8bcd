/*
 * Exercises the thread pool, stoppable sleep, keyed locks and parallel loops. Most checks rely on
 * a destructor or a blocking call to finish the work before results are read.
 */
#include "q7-base/guarded.hpp"
#include "q7-base/threads.hpp"
#include "tests/support/expect.hpp"

#include <algorithm>
#include <latch>

namespace q7 {
namespace {

TEST(ThreadPool, GrowsSoThatWaitingWorkBlocksNothing)
{
    constexpr int count = 50;
    std::latch all_running(count);
    ThreadPool pool;
    for (int started = 0; started < count; ++started) {
        // Each task waits for all 50, so a pool that stopped growing earlier would never become
        // idle and the deadline would pass.
        pool.run("test", [&] { all_running.arrive_and_wait(); });
    }
    EXPECT_TRUE(pool.wait_idle(deadline_in(1min)));
}

TEST(ThreadPool, OneThreadKeepsTheOrderAndOutlivesAPanic)
{
    std::vector<int> order;
    {
        // The inner scope makes the pool's destructor finish the queue before `order` is read.
        // With one thread, push_back needs no lock.
        ThreadPool pool(1);
        pool.run("test", [] { throw std::logic_error("on purpose"); });
        for (int number = 0; number < 100; ++number) {
            pool.run("test", [&, number] { order.push_back(number); });
        }
    }
    EXPECT_EQ(order.size(), 100);
    EXPECT_TRUE(std::ranges::is_sorted(order));
}

TEST(Threads, AStopEndsASleep)
{
    bool slept = true;
    // The returned handle is dropped at once, which must stop and join the thread before `slept`
    // is read.
    spawn_thread("test", [&](const std::stop_token& stop) { slept = sleep_for(stop, 1h); });
    EXPECT_FALSE(slept);
}

TEST(Threads, ParallelWorkTakesTurnsPerKeyAndPassesOnItsException)
{
    KeyedMutex locks;
    std::vector<int> counts(2);
    parallel_for(1000, 8, [&](std::size_t index) {
        // The increments are not atomic; the lock per parity keeps any from being lost, giving 500
        // each.
        const auto lock = locks.lock(std::to_string(index % 2));
        ++counts[index % 2];
    });
    EXPECT_EQ(counts, std::vector<int>(2, 500));
    EXPECT_THROW(parallel_for(10, 4, [](std::size_t) { throw std::logic_error("on purpose"); }), std::logic_error);
}

} // namespace
} // namespace q7
