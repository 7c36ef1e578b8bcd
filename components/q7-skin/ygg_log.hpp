#pragma once

#include "q7-base/error.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/units.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace q7::skin {

/// The server's log beside the game's: its start and end, and a line for each request it served until one game's
/// requests have taken `most_request_bytes`, so that a program on this machine that loops requests cannot fill the
/// disk while the game runs; one line then says that the rest go unlogged. Failures to write are ignored.
class SkinServerLog {
public:
    static constexpr std::uint64_t most_request_bytes = 1 * MiB;
    /// The longest target that a request's line shows; a longer one is cut.
    static constexpr std::size_t most_target_bytes = 512;

    /// Logs nothing.
    SkinServerLog() = default;
    explicit SkinServerLog(fs::path file) : file_(std::move(file)) {}

    /// A line of the server's own, which is always written.
    void note(std::string_view line);
    /// "GET /path?query -> 200", its target cut to `most_target_bytes`.
    void request(std::string_view method, std::string_view target, int status);

private:
    /// The line after the time it is written.
    static std::string entry_of(std::string_view line);
    void write(std::string_view entry) const;

    fs::path file_;
    /// Held while a line is appended, so that lines from several connections come whole and in turn.
    Guarded<std::uint64_t> request_bytes_;
};

} // namespace q7::skin
