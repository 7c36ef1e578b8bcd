/*
 * Answers from a list kept on disk per repository and asks GitHub only when that list is stale and
 * no spent limit is on record. `github_releases` tries the fresh list, then the recorded limit,
 * then `fetch_releases`, and falls back to the stale list when the fetch fails. The limit file is
 * shared by all repositories, so a refusal met for one also holds back requests for the others.
 * Both files live in one folder, which has to exist before either is written.
 */
#include "q7-server/github_releases.hpp"

#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-server/public_service.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::server {

namespace {

constexpr Duration list_max_age = 1h;
constexpr std::size_t page_size = 100;
/// A thousand releases: far more than any server software has, and a bound should a service never stop paging.
constexpr unsigned max_pages = 10;
/// When a spent limit names no reset.
constexpr auto default_limit_wait = 60s;
constexpr auto longest_limit_wait = 1h;

using Releases = std::vector<GithubRelease>;

struct Kept {
    fs::path list;
    /// Holds the time, in Unix seconds, until which the limit is spent.
    fs::path limit;
};

// The slash would otherwise make a subfolder: "owner/name" becomes `github-owner-name.json`.
Kept kept_files(const SourceContext& context, std::string_view repository)
{
    auto name = std::string(repository);
    std::ranges::replace(name, '/', '-');
    const auto dir = context.paths.meta_dir() / "src";
    return {dir / fmt::format("github-{}.json", name), dir / "github-limit"};
}

// A list that is missing, unreadable or no longer parses gives the same empty answer, so callers
// simply go on to their next step.
std::optional<Releases> read_kept(const fs::path& list)
{
    const auto bytes = os::read_file_if_exists(list);
    if (!bytes || !*bytes) {
        return std::nullopt;
    }
    auto read = json::parse<Releases>(**bytes, list.native());
    return read ? std::optional(std::move(*read)) : std::nullopt;
}

// A modification time in the future is not fresh; otherwise a clock set back could keep an old
// list in use for longer than an hour.
bool is_fresh(const fs::path& file)
{
    const auto info = os::file_info(file);
    const auto time = now();
    return info && info->modified <= time && info->modified > time - list_max_age;
}

// A reset that has passed counts as no limit, so the file never needs deleting. Text that is not a
// number is treated the same way.
std::optional<Timestamp> limit_reset(const Kept& kept)
{
    const auto text = os::read_file_if_exists(kept.limit);
    const auto seconds = text && *text ? net::parse_decimal(text::trim(**text)) : std::nullopt;
    if (!seconds || from_unix_seconds(static_cast<std::int64_t>(*seconds)) <= now()) {
        return std::nullopt;
    }
    return from_unix_seconds(static_cast<std::int64_t>(*seconds));
}

ErrorInfo limit_error(Timestamp reset)
{
    return ErrorInfo::refusal("githubLimit", "GitHub's request limit is spent; try again later")
        .with_detail("reset", to_rfc3339(reset));
}

/// Until when the limit is spent, when that is why GitHub refused: a 429, a `Retry-After`, or a 403 with no request
/// remaining. The limit is GitHub's for an hour, so no wait is longer.
std::optional<Timestamp> spent_until(const net::Reply& reply)
{
    const auto latest = now() + longest_limit_wait;
    if (reply.status != net::status::forbidden && reply.status != net::status::too_many_requests) {
        return std::nullopt;
    }
    if (const auto wait = reply.retry_after()) {
        // The wait is capped while still unsigned, so a huge value cannot overflow when it becomes
        // signed seconds. A wait of 7200 becomes 3600.
        const auto longest = std::chrono::seconds(longest_limit_wait).count();
        return now() + std::chrono::seconds(std::min(*wait, static_cast<std::uint64_t>(longest)));
    }
    // A missing header also compares unequal to 0, so a 403 without it is an ordinary refusal. A
    // 429 goes on whatever the header says.
    if (reply.header_number("x-ratelimit-remaining") != 0U && reply.status == net::status::forbidden) {
        return std::nullopt;
    }
    // This header holds a point in time rather than a length, so it is capped against `latest`.
    if (const auto reset = reply.header_number("x-ratelimit-reset")) {
        return std::min(from_unix_seconds(static_cast<std::int64_t>(*reset)), latest);
    }
    return now() + default_limit_wait;
}

Result<Releases> fetch_releases(const SourceContext& context, std::string_view repository, const Kept& kept)
{
    Releases releases;
    for (unsigned page = 1; page <= max_pages; ++page) {
        const auto url =
            fmt::format("{}/repos/{}/releases?per_page={}&page={}", context.hosts.github, repository, page_size, page);
        const auto reply = TRY(context.http.fetch(
            {.url = url,
             .headers = {{"Accept", "application/vnd.github+json"}, {"X-GitHub-Api-Version", "2022-11-28"}}}));
        if (const auto reset = spent_until(reply)) {
            // Recorded before failing, so that later calls stop at `limit_reset` without a
            // request. Pages already gathered are discarded.
            TRY(os::write_file_atomic(kept.limit, std::to_string(unix_seconds(*reset))));
            return limit_error(*reset);
        }
        if (!reply.ok()) {
            return net::status_error(reply.status, url);
        }
        auto listed = TRY(read_answer<Releases>("GitHub", url, reply.body));
        // A page that is not full is the last. With 250 releases the third page holds 50 and ends
        // the loop; with exactly 200, a third, empty page does.
        const auto last = listed.size() < page_size;
        std::ranges::move(listed, std::back_inserter(releases));
        if (last) {
            break;
        }
    }
    return releases;
}

} // namespace

Result<std::vector<GithubRelease>> github_releases(const SourceContext& context, std::string_view repository)
{
    const auto kept = kept_files(context, repository);
    TRY(os::create_dirs(kept.list.parent_path()));
    // A fresh file that does not parse falls through to the steps below instead of failing the
    // call.
    if (is_fresh(kept.list)) {
        if (auto list = read_kept(kept.list)) {
            return std::move(*list);
        }
    }
    if (const auto reset = limit_reset(kept)) {
        if (auto list = read_kept(kept.list)) {
            return std::move(*list);
        }
        return limit_error(*reset);
    }
    auto fetched = fetch_releases(context, repository, kept);
    if (!fetched) {
        if (auto list = read_kept(kept.list)) {
            return std::move(*list);
        }
        return fetched;
    }
    // Reached only after each requested page succeeded, so a fetch that breaks off midway leaves
    // the earlier list untouched.
    TRY(os::write_file_atomic(kept.list, json::compact(*fetched)));
    return fetched;
}

} // namespace q7::server
