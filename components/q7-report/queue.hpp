#pragma once

#include "q7-diag/last_crash.hpp"
#include "q7-report/payload.hpp"

#include <map>

// The reports folder: reports waiting for the player's consent (`pending`), reports waiting to be sent (`queue`), the
// time before which nothing is sent (`backoff`) and the fingerprints sent lately (`seen.json`). Nothing is kept in
// memory, and every file is replaced whole, so readers need no lock and the folder survives crashes.

namespace q7::report {

/// One report on disk.
struct QueueItem {
    std::string id;
    /// Seconds since the Unix epoch.
    std::int64_t created = 0;
    std::uint32_t attempts = 0;
    /// No attempt before this time; 0 for at once.
    std::int64_t next_at = 0;
    std::string fingerprint;
    std::optional<std::string> instance;
    Built built;
};
Q7_RECORD_WITH(QueueItem, (snake_case, from_array), id, created, (attempts, defaulted), (next_at, defaulted),
               fingerprint, instance, built);

/// What the service answered for a fingerprint.
struct Seen {
    std::int64_t at = 0;
    std::optional<std::string> report_id;
    std::optional<diag::KnownIssue> known_issue;
};
Q7_RECORD_WITH(Seen, (snake_case, from_array), at, report_id, known_issue);

/// A report as it was filed, and the reports that the folder's limits deleted to make room for it, oldest first.
struct Filed {
    QueueItem item;
    std::vector<QueueItem> dropped;
};

using SeenMap = std::map<std::string, Seen, std::less<>>;

enum class Folder { pending, queue };

inline constexpr std::int64_t pending_max_age = 604'800;
inline constexpr std::int64_t queue_max_age = 86'400;

/// Seconds since the Unix epoch; 0 before 1970.
std::int64_t report_now();
/// 24 hexadecimal digits of the time in nanoseconds, "-", 8 more: ids sort in creation order.
std::string new_report_id();
/// An id that may name a file: 1 to 64 ASCII letters, digits and "-".
bool is_report_id(std::string_view id);

/// Writes through a sibling named after the target with the extension "tmp" and the process id.
Result<void> write_report_file(const fs::path& target, std::string_view bytes);

class ReportQueue {
public:
    explicit ReportQueue(fs::path root) : root_(std::move(root)) {}

    const fs::path& root() const { return root_; }
    fs::path file(Folder folder, std::string_view id) const;

    Result<void> write_queue_item(Folder folder, const QueueItem& item) const;
    std::optional<QueueItem> read_pending_report(std::string_view id) const;
    void delete_report_file(Folder folder, std::string_view id) const;
    /// The items that can be read, in id order.
    std::vector<QueueItem> list_report_dir(Folder folder) const;

    /// Keeps at most 10 pending reports, none older than a week.
    Result<Filed> add_pending_report(Built built, std::optional<std::string> instance) const;
    Result<Filed> enqueue_report(QueueItem item) const;
    Result<Filed> enqueue_new_report(Built built, std::string_view consent, std::optional<std::string> instance) const;
    /// Nothing when the id is not pending. The report counts as new from now, and is queued before its pending file
    /// goes, so that a failed write loses nothing.
    Result<std::optional<Filed>> approve_pending_report(std::string_view id, std::string_view consent) const;
    std::vector<QueueItem> drop_pending_reports() const;
    std::vector<QueueItem> list_recent_pending() const;

    /// Keeps at most 20 queued reports of a day at most, and 2 MiB together unless there is only one. Answers the
    /// reports that it deleted, oldest first.
    std::vector<QueueItem> prune_queue() const;
    void clear_retry_waits() const;
    /// The earliest time at which a queued report may go, not before the back-off; nothing when the queue is empty.
    std::optional<std::int64_t> next_due_time() const;

    std::int64_t read_backoff() const;
    void write_backoff(std::int64_t time) const;

    SeenMap read_seen() const;
    void record_seen(const std::string& fingerprint, const Seen& seen) const;
    /// A report of the same fingerprint accepted, queued or pending within the last day.
    std::optional<Seen> find_recent_report(std::string_view fingerprint, std::int64_t now) const;

private:
    QueueItem new_item(Built built, std::optional<std::string> instance) const;
    std::vector<QueueItem> trim_pending() const;

    fs::path root_;
};

} // namespace q7::report
