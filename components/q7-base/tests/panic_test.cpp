/*
 * Checks what the panic handler hears when a task throws: the task, the message and the place.
 * heard_of() runs each throwing function through catch_panic() under a temporary handler that
 * copies the report.
 */
#include "q7-base/panic.hpp"

#include <gtest/gtest.h>

#include <source_location>
#include <stdexcept>

namespace q7 {
namespace {

/// What the panic handler heard of `thrown`.
Panic heard_of(const std::function<void()>& thrown)
{
    Panic heard;
    set_panic_handler([&](const Panic& panic) { heard = panic; });
    EXPECT_EQ(catch_panic("lamp job", thrown).error().code, ErrorCode::other);
    // The handler refers to the local `heard`, so it must go before this function returns.
    set_panic_handler({});
    return heard;
}

TEST(Panic, KnowsWhereOurOwnChecksRaisedIt)
{
    // Must stay directly above the throw, whose line it computes as its own plus 1.
    const auto line = std::source_location::current().line() + 1;
    const auto bug = heard_of([] { throw Bug("two lamps in one socket"); });
    EXPECT_EQ(bug.task, "lamp job");
    EXPECT_EQ(bug.message, "two lamps in one socket");
    EXPECT_TRUE(bug.location.contains("panic_test.cpp:" + std::to_string(line) + ":")) << bug.location;

    const auto other = heard_of([] { throw std::out_of_range("index 9"); });
    EXPECT_EQ(other.message, "index 9");
    EXPECT_EQ(other.location, "?") << "never the job's name";

    EXPECT_EQ(heard_of([] { throw 42; }).message, "panic");
}

} // namespace
} // namespace q7
