/*
 * Turns errors into test assertions that print them, and polls for conditions that come true
 * later. The checks take a pointer to the error, null for success, so they don't depend on the
 * result's value type.
 */
#include "tests/support/expect.hpp"

#include "q7-base/threads.hpp"

namespace q7 {

void PrintTo(const ErrorInfo& error, std::ostream* out)
{
    *out << error.to_string();
}

namespace test {

testing::AssertionResult check_success(const ErrorInfo* error)
{
    return error ? testing::AssertionFailure() << error->to_string() : testing::AssertionSuccess();
}

testing::AssertionResult check_failure(const ErrorInfo* error, ErrorCode code, std::string_view piece)
{
    // An empty piece is contained in any text, so then the code alone decides.
    if (error && error->code == code && error->to_string().contains(piece)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "expected " << ErrorInfo(code, std::string(piece)).to_string() << ", got "
                                       << (error ? error->to_string() : "success");
}

bool eventually(const std::function<bool()>& condition)
{
    // The condition is tried before the clock, so one that already holds costs no sleep.
    for (const auto deadline = deadline_in(1min); !condition(); sleep_for({}, 2ms)) {
        if (Clock::now() > deadline) {
            return false;
        }
    }
    return true;
}

} // namespace test
} // namespace q7
