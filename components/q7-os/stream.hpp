#pragma once

#include "q7-base/error.hpp"
#include "q7-base/units.hpp"
#include "q7-os/descriptor.hpp"
#include "q7-os/wait.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace q7::os {

/// One end of a pipe or a connection. One thread may read while another writes. A read that `wait` ends loses nothing
/// and can be made again.
class Stream {
public:
    static constexpr std::size_t default_line_limit = 1 * MiB;

    /// Takes over a non-blocking descriptor.
    explicit Stream(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

    /// What has arrived, at least one byte; empty at the end of the stream.
    Result<std::string> read_some(const Wait& wait);
    /// An end before `count` bytes is an error.
    Result<std::string> read_exact(std::size_t count, const Wait& wait);
    /// The next line without its "\n" or "\r\n"; nothing at the end of the stream. A longer line than `limit` comes in
    /// pieces of that length.
    Result<std::optional<std::string>> read_line(const Wait& wait, std::size_t limit = default_line_limit);

    /// A peer that has gone gives `broken_pipe` or `connection_reset`, never a signal.
    Result<void> write(std::string_view bytes, const Wait& wait);
    /// Tells the peer of a connection that nothing more comes; reading goes on.
    void finish_writing();

    int descriptor() const { return descriptor_.get(); }

private:
    /// False at the end of the stream.
    Result<bool> fill(const Wait& wait);
    std::string_view unread() const { return std::string_view(buffer_).substr(consumed_); }
    std::string take(std::size_t count);

    Descriptor descriptor_;
    std::string buffer_;
    std::size_t consumed_ = 0;
};

} // namespace q7::os
