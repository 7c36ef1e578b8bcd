#pragma once

// Assertions about `Result`s, which print the error when they fail.

#include "q7-base/error.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#define ASSERT_OK(...) ASSERT_TRUE(::q7::test::succeeded(__VA_ARGS__))
#define EXPECT_OK(...) EXPECT_TRUE(::q7::test::succeeded(__VA_ARGS__))
/// `EXPECT_FAILS(load(id), ErrorCode::not_found)`, optionally with a piece of the error's text form.
#define EXPECT_FAILS(...) EXPECT_TRUE(::q7::test::failed(__VA_ARGS__))

namespace q7 {

void PrintTo(const ErrorInfo& error, std::ostream* out);

namespace test {

testing::AssertionResult check_success(const ErrorInfo* error);
testing::AssertionResult check_failure(const ErrorInfo* error, ErrorCode code, std::string_view piece);

template <class T>
testing::AssertionResult succeeded(const Result<T>& result)
{
    return check_success(result ? nullptr : &result.error());
}

template <class T>
testing::AssertionResult failed(const Result<T>& result, ErrorCode code, std::string_view piece = {})
{
    return check_failure(result ? nullptr : &result.error(), code, piece);
}

/// The value of a result that the test cannot go on without.
template <class T>
T must(Result<T> result)
{
    if (!result) {
        throw std::runtime_error(result.error().to_string());
    }
    return detail::take_value(result);
}

/// Waits until `condition` holds; false when it still does not after a minute.
bool eventually(const std::function<bool()>& condition);

} // namespace test
} // namespace q7
