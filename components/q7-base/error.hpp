#pragma once

#include <concepts>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace q7 {

namespace fs = std::filesystem;

enum class ErrorCode {
    network,
    http,
    hash_mismatch,
    size_mismatch,
    io,
    parse,
    unsafe_path,
    not_found,
    unsupported,
    offline,
    process,
    database,
    other,
};

struct ErrorInfo;

/// What every function that can fail returns. Exceptions are for bugs only.
template <class T>
using Result = std::expected<T, ErrorInfo>;

/// The one error value of the back end. It converts to any failed `Result`:
///
///     return ErrorInfo(ErrorCode::not_found, "instance not found").with_detail("instance", id);
struct ErrorInfo {
    ErrorCode code = ErrorCode::other;
    std::string message;                        ///< English, for people.
    std::map<std::string, std::string> context; ///< Details; the front end picks its text by `reason`.

    ErrorInfo() = default;
    ErrorInfo(ErrorCode kind, std::string text);

    /// A failed file operation: `not_found` when the path does not exist, else `io`.
    static ErrorInfo from_io(std::error_code error, const fs::path& path);
    /// A document that cannot be read or written. `source` is its path, URL or name.
    static ErrorInfo from_json(std::string text, std::string_view source);
    /// Something that the player can act on: code `other`, with a camelCase `reason` that the front end translates.
    static ErrorInfo refusal(std::string_view reason, std::string text);
    /// Work that was given up because its stop token asked for it.
    static ErrorInfo stopped();

    /// Adds a text, a path or an integer, replacing an earlier value of `key`.
    template <class Value>
    [[nodiscard]] ErrorInfo with_detail(std::string_view key, const Value& value) &&
    {
        if constexpr (std::integral<Value>) {
            set_detail(key, std::to_string(value));
        } else if constexpr (std::same_as<Value, fs::path>) {
            set_detail(key, value.native());
        } else {
            set_detail(key, value);
        }
        return std::move(*this);
    }

    template <class Value>
    [[nodiscard]] ErrorInfo with_detail(std::string_view key, const Value& value) const&
    {
        return ErrorInfo(*this).with_detail(key, value);
    }

    /// Empty when there is no such detail.
    std::string_view detail(std::string_view key) const;
    std::string_view reason() const { return detail("reason"); }

    /// "[NotFound] instance not found | instance=abc"
    std::string to_string() const;

    template <class T>
        requires(!std::same_as<T, ErrorInfo>)
    operator Result<T>() const
    {
        return std::unexpected(*this);
    }

    bool operator==(const ErrorInfo&) const = default;

private:
    void set_detail(std::string_view key, std::string_view value);
};

/// Whether `result` failed, and with this code.
template <class T>
bool failed_with(const Result<T>& result, ErrorCode code)
{
    return !result && result.error().code == code;
}

} // namespace q7

/// Gives the value of a `Result`, or returns its error from the enclosing function.
/// Keep it out of braced initialisers: the compiler does not destroy the members that were built before it returns.
#define TRY(...) Q7_TRY_AS(Q7_CONCAT(q7_tried_, __COUNTER__), __VA_ARGS__)

#define Q7_TRY_AS(tried, ...)                                                                                          \
    __extension__({                                                                                                    \
        auto tried = (__VA_ARGS__); /* NOLINT */                                                                       \
        if (!(tried)) [[unlikely]] {                                                                                   \
            return std::unexpected(std::move(tried).error());                                                          \
        }                                                                                                              \
        ::q7::detail::take_value(tried);                                                                               \
    })

#define Q7_CONCAT(a, b) Q7_CONCAT_EXPANDED(a, b)
#define Q7_CONCAT_EXPANDED(a, b) a##b

namespace q7::detail {

template <class T, class Error>
T take_value([[maybe_unused]] std::expected<T, Error>& result)
{
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

} // namespace q7::detail
