/*
 * Turns a list of file specs into one batch of parallel downloads with one combined result. Specs
 * that share a path are folded into one first, so no two workers write the same target. The
 * workers then add received bytes to one atomic counter and their outcomes to one locked tally,
 * while a separate thread reads the counter to report progress.
 */
#include "q7-base/guarded.hpp"
#include "q7-base/threads.hpp"
#include "q7-net/download.hpp"

#include <algorithm>
#include <unordered_map>

namespace q7::net {
namespace {

constexpr Duration report_interval = 500ms;
/// While half of the files in progress hold the permits, the others wait for the disk or for their next attempt.
constexpr std::size_t files_per_permit = 2;

// Only digests of a kind that both entries have can conflict: an entry with just a sha1 and one
// with just a sha512 become one file that must match both.
Result<void> fold_into(FileSpec& first, const FileSpec& again)
{
    if (!first.hashes.agrees_with(again.hashes) || (first.size && again.size && first.size != again.size)) {
        return ErrorInfo(ErrorCode::hash_mismatch, "two entries share a path but are different files")
            .with_detail("path", first.path.str())
            .with_detail("expected", first.hashes.sha1.value_or(""))
            .with_detail("actual", again.hashes.sha1.value_or(""));
    }
    first.size = first.size ? first.size : again.size;
    first.hashes.complete_from(again.hashes);
    for (const auto& url : again.urls) {
        if (std::ranges::find(first.urls, url) == first.urls.end()) {
            first.urls.push_back(url);
        }
    }
    return {};
}

Result<std::vector<FileSpec>> merge_file_specs(std::vector<FileSpec> specs)
{
    std::vector<FileSpec> merged;
    // Maps a path to its index in `merged`; an index stays valid when `push_back` moves the
    // elements.
    std::unordered_map<std::string, std::size_t> places;
    for (auto& spec : specs) {
        if (const auto [place, is_new] = places.try_emplace(spec.path.str(), merged.size()); is_new) {
            merged.push_back(std::move(spec));
        } else {
            TRY(fold_into(merged[place->second], spec));
        }
    }
    return merged;
}

/// Reports until the thread is destroyed. The rate is the average over the whole batch.
std::jthread report_batch_progress(const ProgressReporter& progress, const ByteCounter& received, std::uint64_t total)
{
    return spawn_thread("download-progress", [&progress, &received, total](std::stop_token stop) {
        const auto start = Clock::now();
        while (sleep_for(stop, report_interval)) {
            const std::chrono::duration<double> seconds = Clock::now() - start;
            const auto done = received.load();
            // 30 MB received after 10 s gives 3 MB/s. `done` can pass `total`, which counts a file
            // of unknown size as 0.
            progress.bytes(done, total, static_cast<std::uint64_t>(static_cast<double>(done) / seconds.count()));
        }
    });
}

struct Tally {
    std::uint64_t bytes = 0;
    std::uint64_t failed_files = 0;
    ErrorInfo first_error;

    void add(const Result<std::uint64_t>& download)
    {
        bytes += download.value_or(0);
        // First means first to finish, not first in the list.
        if (!download && failed_files++ == 0) {
            first_error = download.error();
        }
    }
};

} // namespace

Result<Downloaded> download_files(const HttpClient& http, std::vector<FileSpec> specs, const fs::path& root,
                                  const ProgressReporter& progress)
{
    const auto files = TRY(merge_file_specs(std::move(specs)));
    std::uint64_t total = 0;
    for (const auto& file : files) {
        total += file.size.value_or(0);
    }

    ByteCounter received;
    Guarded<Tally> tally;
    {
        // The thread refers to `received`, and leaving this scope stops and joins it, so the last
        // report below cannot be followed by an older one.
        const auto reporter = report_batch_progress(progress, received, total);
        parallel_for(files.size(), files_per_permit * http.config().max_parallel, [&](std::size_t index) {
            // After a stop request the remaining files are not started, but each still counts as
            // failed.
            const auto download = http.quit_token().stop_requested()
                                      ? ErrorInfo::stopped()
                                      : download_file(http, files[index], root, progress, &received);
            tally.lock()->add(download);
        });
    }
    progress.bytes(received, total);

    const auto [bytes, failed_files, first_error] = tally.copy();
    if (failed_files > 0) {
        return first_error.with_detail("failed_files", failed_files);
    }
    return Downloaded{files.size(), bytes};
}

} // namespace q7::net
