/*
 * Replaces files by way of a part file beside the target, and tells the leftovers of ended
 * processes from files still being written. Names are built from the process id and a counter, and
 * the helpers at the top take them apart again, so both sides must keep to one format. A
 * `PartFile` is created, filled by its user and renamed over the target by `commit`; one that is
 * never committed removes its file when it is destroyed.
 */
#include "q7-os/atomic_write.hpp"

#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"

#include <atomic>
#include <climits>

namespace q7::os {
namespace {

constexpr std::string_view part_extension = ".part";

/// The process of `end` when it is exactly "<process id>-<n>.part".
std::optional<Pid> process_of_end(std::string_view end)
{
    // For "812-3.part" the stem is "812-3" and its halves are "812" and "3". Both must be digits,
    // so a foreign file such as "notes-3.part" is not taken for a part file.
    const auto stem = text::strip_suffix(end, part_extension);
    const auto counted = stem ? text::split_once(*stem, "-") : std::nullopt;
    if (!counted || !text::is_digits(counted->first) || !text::is_digits(counted->second)) {
        return std::nullopt;
    }
    const auto pid = text::to_number<Pid>(counted->first);
    // Zero is turned away because `kill`, which `process_exists` relies on, takes it for the
    // caller's own process group.
    return pid && *pid > 0 ? pid : std::nullopt;
}

bool ends_for_ended_process(std::string_view end)
{
    const auto pid = process_of_end(end);
    return pid && !process_exists(*pid);
}

/// The process of a part file's name, of any target or of `target` alone.
std::optional<Pid> process_of_part(std::string_view name, std::optional<std::string_view> target)
{
    const auto stem = text::strip_suffix(name, part_extension);
    // Split at the last dot, as the target's name may hold dots itself: "cache.json.812-3" gives
    // "cache.json" and "812-3". The end is then cut from `name`, not from the stem, since
    // `process_of_end` expects the extension.
    const auto owned = stem ? text::rsplit_once(*stem, ".") : std::nullopt;
    if (!owned || owned->first.empty() || (target && owned->first != *target)) {
        return std::nullopt;
    }
    return process_of_end(name.substr(owned->first.size() + 1));
}

} // namespace

fs::path path_with_suffix(const fs::path& path, std::string_view suffix)
{
    return path.native() + std::string(suffix);
}

std::string unique_name()
{
    // Atomic, so that threads calling at once get different numbers. The count starts again in
    // each process, and the process id tells those apart.
    static std::atomic<std::uint64_t> next{0};
    return std::to_string(own_pid()) + '-' + std::to_string(next++);
}

std::string part_name_end()
{
    return unique_name() + std::string(part_extension);
}

bool is_abandoned_part(std::string_view name, std::optional<std::string_view> target)
{
    const auto pid = process_of_part(name, target);
    return pid && !process_exists(*pid);
}

bool is_own_part(std::string_view name)
{
    return process_of_part(name, std::nullopt) == own_pid();
}

bool is_abandoned_scratch(std::string_view name, std::string_view prefix)
{
    return name.starts_with(prefix) && ends_for_ended_process(name.substr(prefix.size()));
}

fs::path part_path_for(const fs::path& target)
{
    const auto suffix = '.' + part_name_end();
    // A target whose name just fits must not fail for the length of its part's.
    const auto name = target.filename().native().substr(0, NAME_MAX - suffix.size());
    return target.parent_path() / (name + suffix);
}

PartFile::PartFile(File file, fs::path target) : file_(std::move(file)), target_(std::move(target)) {}

// The object moved from gives up `pending_`, or its destructor would remove the part file that the
// new object still needs.
PartFile::PartFile(PartFile&& other) noexcept
    : file_(std::move(other.file_)), target_(std::move(other.target_)), pending_(std::exchange(other.pending_, false))
{
}

PartFile::~PartFile()
{
    if (pending_) {
        std::ignore = remove_file(path());
    }
}

Result<PartFile> PartFile::create(const fs::path& target, Mode mode)
{
    TRY(create_parent_dirs(target));
    while (true) {
        // Each round asks for a fresh name, as the counter has moved on. Any failure other than a
        // taken name ends the loop and is returned.
        auto file = File::create_new(part_path_for(target), mode);
        // The name can be taken by what an earlier launcher with the same process id left behind.
        if (!failed_with(file, std::errc::file_exists)) {
            return PartFile(TRY(std::move(file)), target);
        }
    }
}

Result<void> PartFile::commit()
{
    // Closing comes first, so that an error it reports keeps the part from replacing the target.
    // `pending_` is cleared only after the rename, so a failure in either step leaves the part to
    // the destructor.
    TRY(file_.close());
    TRY(rename_path(path(), target_));
    pending_ = false;
    return {};
}

Result<void> write_file_atomic(const fs::path& path, std::string_view bytes, Mode mode)
{
    auto part = TRY(PartFile::create(path, mode));
    TRY(part.file().write(bytes));
    // Must come before the commit: renamed first, the target could be left with incomplete content
    // after a power cut.
    TRY(part.file().sync());
    return part.commit();
}

Result<void> write_stream_atomic(const fs::path& path, const std::function<Result<void>(const ByteSink&)>& produce,
                                 Mode mode)
{
    auto part = TRY(PartFile::create(path, mode));
    // A failure of `produce` returns from here, and the destructor of `part` removes what was
    // written so far.
    TRY(produce([&](std::string_view piece) { return part.file().write(piece); }));
    return part.commit();
}

} // namespace q7::os
