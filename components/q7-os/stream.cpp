/*
 * Gives buffered reads and complete writes over a non-blocking descriptor. `fill` appends arrived
 * bytes to `buffer_`, `consumed_` marks how many were handed out, and the read methods take from
 * what lies between. Reads and writes try the system call first and wait only on EAGAIN. Bytes
 * stay buffered when a wait fails, so a read can be repeated.
 */
#include "q7-os/stream.hpp"

#include "q7-base/units.hpp"
#include "q7-os/syscall.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace q7::os {
namespace {

constexpr std::size_t piece_size = 16 * KiB;

/// A pipe has no way to ask for an error in place of the signal, so the whole process does, once.
void ignore_broken_pipes()
{
    // A static's initializer runs once even when several threads make their first write together.
    [[maybe_unused]] static const auto earlier = std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

Result<bool> Stream::fill(const Wait& wait)
{
    // Drops the bytes already handed out and resets the mark in one step: "abcdef" with 4 consumed
    // becomes "ef" with 0. Views from an earlier `unread()` are invalid after this.
    buffer_.erase(0, std::exchange(consumed_, 0));
    std::array<char, piece_size> piece{};
    while (true) {
        // Checked before each read, or a peer that never pauses would outlast the limit.
        TRY(wait.check());
        const auto count = uninterrupted([&] { return ::read(descriptor(), piece.data(), piece.size()); });
        if (count >= 0) {
            buffer_.append(piece.data(), static_cast<std::size_t>(count));
            return count > 0;
        }
        if (errno != EAGAIN) {
            return last_failure();
        }
        TRY(wait_until_ready({descriptor()}, Ready::to_read, wait));
    }
}

std::string Stream::take(std::size_t count)
{
    // `substr` stops at the end of the buffer, so the mark moves by the bytes really taken, not by
    // `count`.
    std::string bytes(unread().substr(0, count));
    consumed_ += bytes.size();
    return bytes;
}

Result<std::string> Stream::read_some(const Wait& wait)
{
    if (unread().empty()) {
        TRY(fill(wait));
    }
    return take(unread().size());
}

Result<std::string> Stream::read_exact(std::size_t count, const Wait& wait)
{
    // `fill` may bring more than was asked for; the surplus waits for the next read.
    while (unread().size() < count) {
        if (!TRY(fill(wait))) {
            return ErrorInfo(ErrorCode::io, "unexpected end of stream");
        }
    }
    return take(count);
}

Result<std::optional<std::string>> Stream::read_line(const Wait& wait, std::size_t limit)
{
    auto end = unread().find('\n');
    while (end == std::string_view::npos && unread().size() <= limit) {
        // Only new bytes are searched. The offset stays right because `fill` removes nothing that
        // is unread.
        const auto searched = unread().size();
        if (!TRY(fill(wait))) {
            return unread().empty() ? std::nullopt : std::optional(take(limit));
        }
        end = unread().find('\n', searched);
    }
    // Also true when no line end was found, as `npos` is the largest value. With a limit of 4,
    // "abcdef\n" comes as "abcd", then "ef".
    if (end > limit) {
        return take(limit);
    }
    auto line = take(end);
    // Steps over the "\n", which `take` left behind.
    ++consumed_;
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return line;
}

Result<void> Stream::write(std::string_view bytes, const Wait& wait)
{
    ignore_broken_pipes();
    while (!bytes.empty()) {
        const auto count = uninterrupted([&] { return ::write(descriptor(), bytes.data(), bytes.size()); });
        if (count >= 0) {
            // A write may accept only part, so the rest is tried again. After an error, some bytes
            // may already have gone out.
            bytes.remove_prefix(static_cast<std::size_t>(count));
        } else if (errno == EAGAIN) {
            TRY(wait_until_ready({descriptor()}, Ready::to_write, wait));
        } else {
            return last_failure();
        }
    }
    return {};
}

void Stream::finish_writing()
{
    ::shutdown(descriptor(), SHUT_WR);
}

} // namespace q7::os
