#include "q7-launch/launch_logs.hpp"

#include "q7-os/files.hpp"

#include <algorithm>
#include <set>

namespace q7::launch {

namespace {

/// "20250101-120000", as `launch_stamp_format` writes it.
constexpr std::string_view stamp_shape = "dddddddd-dddddd";

/// The stamp of a start's file, "<stamp>.<anything>".
std::optional<std::string_view> stamp_of(std::string_view name)
{
    if (name.size() <= stamp_shape.size() || name[stamp_shape.size()] != '.') {
        return std::nullopt;
    }
    const auto stamp = name.substr(0, stamp_shape.size());
    const bool fits = std::ranges::equal(
        stamp, stamp_shape, [](char c, char shape) { return shape == 'd' ? c >= '0' && c <= '9' : c == shape; });
    return fits ? std::optional(stamp) : std::nullopt;
}

} // namespace

void prune_launch_logs(const fs::path& dir, std::size_t keep)
{
    const auto entries = os::list_dir_if_exists(dir).value_or(std::vector<os::DirEntry>());
    // The stamps sort as the starts came, and a listing is sorted by name.
    std::set<std::string_view, std::greater<>> stamps;
    for (const auto& entry : entries) {
        if (const auto stamp = stamp_of(entry.name)) {
            stamps.insert(*stamp);
        }
    }
    if (stamps.size() <= keep) {
        return;
    }
    const auto newest_removed = *std::next(stamps.begin(), static_cast<std::ptrdiff_t>(keep));
    for (const auto& entry : entries) {
        const auto stamp = stamp_of(entry.name);
        // Best effort: a log that stays is no reason to refuse a start.
        if (stamp && *stamp <= newest_removed && entry.info.is_file()) {
            (void)os::remove_file(entry.path);
        }
    }
}

} // namespace q7::launch
