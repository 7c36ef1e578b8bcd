/*
 * Downloads a file into a part file, verifies it and then puts it in place of the target. The
 * retry helper picks a URL for each attempt, and an attempt either streams the file in one request
 * or, when it is large and the server supports ranges, fetches segments in parallel. Both ways
 * check size and hashes and sync the part before it leaves the attempt. The commit comes last, so
 * the target is not touched by an attempt that failed.
 */
#include "q7-net/download.hpp"

#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-net/permits.hpp"
#include "q7-net/retry.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::net {
namespace {

struct Segment {
    std::uint64_t start;
    std::uint64_t length;
};

// Rounds the length up, so the last segment may be shorter and there may be fewer than asked for.
// A total of 10 in 4 gives 3, 3, 3 and 1; a total of 5 gives 2, 2 and 1. The count must not be
// zero.
std::vector<Segment> split_into_segments(std::uint64_t total, std::uint64_t count)
{
    const auto length = (total + count - 1) / count;
    std::vector<Segment> segments;
    for (std::uint64_t start = 0; start < total; start += length) {
        segments.push_back({start, std::min(length, total - start)});
    }
    return segments;
}

Request range_request(const std::string& url, Segment segment)
{
    // The end of a range is inclusive: start 0 and length 1 give bytes=0-0. An empty segment has
    // no such form.
    const auto range = fmt::format("bytes={}-{}", segment.start, segment.start + segment.length - 1);
    return {.url = url, .headers = {{"Range", range}}};
}

// Without an expected size, any size passes.
Result<void> check_size(std::string_view url, std::optional<std::uint64_t> expected, std::uint64_t actual)
{
    if (expected && *expected != actual) {
        return size_mismatch(url, *expected, actual);
    }
    return {};
}

Result<void> check_file(const fs::path& file, const FileSpec& spec, std::string_view url)
{
    const auto found = TRY(hash_file(file, spec.hashes));
    TRY(check_size(url, spec.size, found.size));
    return check_hashes(spec.hashes, found.hashes, url);
}

/// One attempt to fill a part file from one URL.
class Fetch {
public:
    Fetch(const HttpClient& http, const FileSpec& spec, const std::string& url, const fs::path& target,
          ByteCounter& received)
        : http_(http), spec_(spec), url_(url), target_(target), received_(received)
    {
    }

    /// On success the part is verified and on the disk.
    Attempt run()
    {
        // A file of unknown size is streamed, whatever its real length.
        const bool large = spec_.size && *spec_.size > http_.config().segment_threshold;
        const auto ranged_size = large ? TRY(probe_ranges()) : std::nullopt;
        TRY(ranged_size ? fetch_segments(*ranged_size) : stream_to_part());
        // Syncing before the caller commits keeps the target from naming data that is not on the
        // disk yet.
        TRY(part_->file().sync());
        return {};
    }

    os::PartFile take_part() { return std::move(*part_); }
    std::uint64_t size() const { return size_; }

private:
    // The permit is held until the body has been read. Segments get here one by one, and the
    // attempt that waits for them holds no permit itself, so they cannot block on it.
    Exchange send(const Request& request, const ReplyReader& reader) const
    {
        const auto permit = http_.permits().acquire(http_.quit_token());
        if (!permit) {
            return std::unexpected(Failure{Failure::Kind::stopped, permit.error()});
        }
        return http_.send(request, reader);
    }

    Result<void> create_part()
    {
        part_.emplace(TRY(os::PartFile::create(target_)));
        return {};
    }

    Attempt stream_to_part()
    {
        HasherSet hashers(spec_.hashes);
        // The part is created once the status is good, so a refused request leaves no file behind.
        const auto on_head = [&](const Reply& head) -> Result<void> {
            return head.ok() ? create_part() : status_error(head.status, url_);
        };
        const auto on_piece = [&](std::string_view piece) -> Result<void> {
            hashers.update(piece);
            TRY(part_->file().write(piece));
            size_ += piece.size();
            received_ += piece.size();
            // Stops an overlong body at once instead of at its end. With no known size the
            // comparison is with itself and never true.
            return size_ > spec_.size.value_or(size_) ? check_size(url_, spec_.size, size_) : Result<void>();
        };
        const auto exchange = send({.url = url_}, {on_head, on_piece});
        if (!exchange) {
            // A bad status also ends as a refusal by the head handler; here it is turned into the
            // setback for that status. Other failures are passed on.
            const auto& head = exchange.error().head;
            return std::unexpected(head && !head->ok() ? Setback::of_download_status(head->status, url_)
                                                       : exchange.error());
        }
        TRY(check_size(url_, spec_.size, size_));
        TRY(check_hashes(spec_.hashes, hashers.finish(), url_));
        return {};
    }

    /// The file's size as the server has it; none when it serves no ranges.
    std::expected<std::optional<std::uint64_t>, Setback> probe_ranges() const
    {
        auto request = range_request(url_, {.start = 0, .length = 1});
        // A server that ignores the range would send the whole file; the limit cuts that short.
        request.max_body = 1;
        const auto exchange = send(request, {});
        // A failure after the head still answers the question, since the status alone shows
        // whether ranges work.
        const auto head = exchange ? *exchange : exchange.error().head;
        if (!head) {
            return std::unexpected(exchange.error());
        }
        // The total stands after the last slash: bytes 0-0/1234 gives 1234.
        const auto range = text::rsplit_once(head->header("content-range").value_or(""), "/");
        return head->status == status::partial_content && range ? parse_decimal(range->second) : std::nullopt;
    }

    Attempt fetch_segments(std::uint64_t total)
    {
        // Checked first, so that a wrong file at the server costs no disk space.
        TRY(check_size(url_, spec_.size, total));
        TRY(create_part());
        // Sets the full length up front, so that segments can be written at their offsets in any
        // order.
        TRY(part_->file().resize(total));

        const auto segments = split_into_segments(total, http_.config().segments);
        // Each segment writes its own slot, so no lock is needed. The results are read after all
        // have ended, and the first failure in file order is returned.
        std::vector<Attempt> outcomes(segments.size());
        parallel_for(segments.size(), segments.size(),
                     [&](std::size_t index) { outcomes[index] = download_segment(segments[index]); });
        for (const auto& outcome : outcomes) {
            TRY(outcome);
        }
        size_ = total;
        // Counted in one go when all segments are in, unlike streaming, which counts pieces as
        // they arrive even if the attempt fails later.
        received_ += total;
        // Pieces came in out of order and could not be hashed on the way, so the file is read
        // back.
        TRY(check_file(part_->path(), spec_, url_));
        return {};
    }

    Attempt download_segment(Segment segment)
    {
        std::uint64_t written = 0;
        const auto on_head = [&](const Reply& head) -> Result<void> {
            // A plain 200 would start at byte 0 of the file and be written at the wrong offset.
            if (head.status != status::partial_content) {
                return ErrorInfo(ErrorCode::http, "segment returned HTTP " + status_text(head.status))
                    .with_detail("url", url_);
            }
            return {};
        };
        const auto on_piece = [&](std::string_view piece) -> Result<void> {
            // Takes the offset before the piece and advances the count in one step: start 6 with 2
            // bytes written gives offset 8.
            const auto offset = segment.start + std::exchange(written, written + piece.size());
            // Tested before writing, so that a segment cannot spill into its neighbour.
            if (written > segment.length) {
                return size_mismatch(url_, segment.length, written);
            }
            return part_->file().write_at(offset, piece);
        };
        TRY(send(range_request(url_, segment), {on_head, on_piece}));
        // A body that ended early would leave a gap in the file.
        TRY(check_size(url_, segment.length, written));
        return {};
    }

    const HttpClient& http_;
    const FileSpec& spec_;
    const std::string& url_;
    const fs::path& target_;
    ByteCounter& received_;
    std::optional<os::PartFile> part_;
    std::uint64_t size_ = 0;
};

/// A target that cannot be replaced is no failure when it provably is the wanted file already.
Result<void> commit(os::PartFile& part, const FileSpec& spec, const fs::path& target)
{
    const auto renamed = part.commit();
    // The existing target is hashed just when the rename failed. Without hashes nothing could
    // prove its content, so the error stands.
    return renamed || (!spec.hashes.empty() && check_file(target, spec, {})) ? Result<void>() : renamed;
}

} // namespace

Result<std::uint64_t> download_file(const HttpClient& http, const FileSpec& spec, const fs::path& root,
                                    const ProgressReporter& progress, ByteCounter* received)
{
    if (spec.urls.empty()) {
        return ErrorInfo(ErrorCode::other, "file has no URL").with_detail("path", spec.path.str());
    }
    const auto target = root / spec.path;
    TRY(os::create_parent_dirs(target));

    // Takes the counts when the caller wants none.
    ByteCounter uncounted;
    std::optional<os::PartFile> part;
    std::uint64_t size = 0;
    auto done = with_retries(http, spec.urls, http.config().retries, [&](const std::string& url) -> Attempt {
        // Built anew for each attempt, so size, hashes and part start from nothing. The part is
        // handed out after success alone.
        Fetch fetch(http, spec, url, target, received != nullptr ? *received : uncounted);
        TRY(fetch.run());
        part.emplace(fetch.take_part());
        size = fetch.size();
        return {};
    });
    if (done) {
        done = commit(*part, spec, target);
    }
    if (!done) {
        return done.error().with_detail("path", target);
    }
    // Reported after the commit, when the file is in place.
    progress.file(spec.path.str());
    return size;
}

ErrorInfo size_mismatch(std::string_view url, std::uint64_t expected, std::uint64_t actual)
{
    return ErrorInfo(ErrorCode::size_mismatch, "file size doesn't match")
        .with_detail("url", url)
        .with_detail("expected", expected)
        .with_detail("actual", actual);
}

} // namespace q7::net
