/*
 * Keeps failure reports as JSON files in two folders, moves them from one to the other on approval
 * and deletes what exceeds the limits. A new report gets its id in new_item and is written before
 * its folder is trimmed, so the trimming already counts it. Ids begin with the time, so sorting by
 * id puts the oldest first, and both trims delete from that end. Beside the folders lie the
 * back-off time and the service's answers by fingerprint, which find_recent_report consults before
 * it searches the folders.
 */
#include "q7-report/queue.hpp"

#include "q7-base/random.hpp"
#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/file.hpp"
#include "q7-os/files.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace q7::report {
namespace {

constexpr std::size_t pending_limit = 10;
constexpr std::size_t queue_limit = 20;
constexpr std::uint64_t queue_size_limit = 2 * 1024 * 1024;

std::string_view folder_name(Folder folder)
{
    return folder == Folder::pending ? "pending" : "queue";
}

} // namespace

std::int64_t report_now()
{
    return std::max<std::int64_t>(unix_seconds(now()), 0);
}

std::string new_report_id()
{
    // A clock set before 1970 gives 0 here; a negative count would turn into a huge number in the
    // unsigned cast below and sort after every real id.
    const auto nanos = std::max<std::int64_t>(now().time_since_epoch().count(), 0);
    std::uint32_t mixed = 0;
    const auto bytes = random_bytes(sizeof mixed);
    std::memcpy(&mixed, bytes.data(), sizeof mixed);
    // Zero padding makes text order equal number order. The 33 characters pass is_report_id, and
    // the random half tells apart ids made at the same clock reading.
    return fmt::format("{:024x}-{:08x}", static_cast<std::uint64_t>(nanos), mixed);
}

bool is_report_id(std::string_view id)
{
    // Neither "." nor "/" passes, so an id cannot lead out of its folder.
    return !id.empty() && id.size() <= 64 &&
           std::ranges::all_of(id, [](char c) { return text::is_alnum(c) || c == '-'; });
}

Result<void> write_report_file(const fs::path& target, std::string_view bytes)
{
    if (target.has_parent_path()) {
        TRY(os::create_dirs(target.parent_path()));
    }
    auto temporary = target;
    // In process 77, "seen.json" is written as "seen.tmp77" and "backoff" as "backoff.tmp77". A
    // leftover from a crash lacks the extension ".json", so list_report_dir passes over it.
    temporary.replace_extension(fmt::format("tmp{}", os::own_pid()));
    auto file = TRY(os::File::create(temporary));
    TRY(file.write(bytes));
    // Closing comes before the rename so that an error reported only on closing leaves the old
    // target in place.
    TRY(file.close());
    return os::rename_path(temporary, target);
}

fs::path ReportQueue::file(Folder folder, std::string_view id) const
{
    return root_ / folder_name(folder) / fmt::format("{}.json", id);
}

Result<void> ReportQueue::write_queue_item(Folder folder, const QueueItem& item) const
{
    return write_report_file(file(folder, item.id), json::compact(item));
}

// A malformed id, an unreadable file and broken JSON all give the same empty answer.
std::optional<QueueItem> ReportQueue::read_pending_report(std::string_view id) const
{
    if (!is_report_id(id)) {
        return std::nullopt;
    }
    const auto path = file(Folder::pending, id);
    const auto text = os::read_file(path);
    if (!text) {
        return std::nullopt;
    }
    auto item = json::parse<QueueItem>(*text, path.native());
    return item ? std::optional(std::move(*item)) : std::nullopt;
}

// The outcome of the removal is ignored, so callers may count a report as dropped although its
// file is still there.
void ReportQueue::delete_report_file(Folder folder, std::string_view id) const
{
    if (is_report_id(id)) {
        (void)os::remove_file(file(folder, id));
    }
}

std::vector<QueueItem> ReportQueue::list_report_dir(Folder folder) const
{
    std::vector<QueueItem> items;
    const auto entries = os::list_dir(root_ / folder_name(folder));
    // A folder that cannot be listed counts as empty; an unreadable or unparsable file further
    // down is skipped and stays on disk.
    if (!entries) {
        return items;
    }
    for (const auto& entry : *entries) {
        if (entry.path.extension() != ".json") {
            continue;
        }
        const auto text = os::read_file(entry.path);
        if (!text) {
            continue;
        }
        if (auto item = json::parse<QueueItem>(*text, entry.path.native())) {
            items.push_back(std::move(*item));
        }
    }
    // Directory listings come in no promised order, and the trims rely on the oldest being first.
    std::ranges::stable_sort(items, {}, &QueueItem::id);
    return items;
}

QueueItem ReportQueue::new_item(Built built, std::optional<std::string> instance) const
{
    QueueItem item;
    item.id = new_report_id();
    item.created = report_now();
    // Copied before `built` is moved from two lines below.
    item.fingerprint = built.fingerprint;
    item.instance = std::move(instance);
    item.built = std::move(built);
    return item;
}

std::vector<QueueItem> ReportQueue::trim_pending() const
{
    auto pending = list_report_dir(Folder::pending);
    const auto now = report_now();
    std::size_t oldest = 0;
    // With 12 reports the first two go by count, then the third is judged by age, and so on up to
    // the first that is young enough. The count test needs no bounds check, as it can hold only
    // while reports remain.
    while (pending.size() - oldest > pending_limit ||
           (oldest < pending.size() && now - pending[oldest].created > pending_max_age)) {
        delete_report_file(Folder::pending, pending[oldest++].id);
    }
    // Cuts the list down to its deleted head, which is what the caller wants to hear about.
    pending.resize(oldest);
    return pending;
}

Result<Filed> ReportQueue::add_pending_report(Built built, std::optional<std::string> instance) const
{
    auto item = new_item(std::move(built), std::move(instance));
    // A failed write returns here, before anything older is deleted.
    TRY(write_queue_item(Folder::pending, item));
    return Filed{.item = std::move(item), .dropped = trim_pending()};
}

Result<Filed> ReportQueue::enqueue_report(QueueItem item) const
{
    // Makes the report due at once; the number of attempts stays as it was.
    item.next_at = 0;
    TRY(write_queue_item(Folder::queue, item));
    return Filed{.item = std::move(item), .dropped = prune_queue()};
}

Result<Filed> ReportQueue::enqueue_new_report(Built built, std::string_view consent,
                                              std::optional<std::string> instance) const
{
    // Consent is part of the stored payload, so it must be set before the item is written.
    built.payload.consent = std::string(consent);
    return enqueue_report(new_item(std::move(built), std::move(instance)));
}

Result<std::optional<Filed>> ReportQueue::approve_pending_report(std::string_view id, std::string_view consent) const
{
    auto item = read_pending_report(id);
    if (!item) {
        return std::nullopt;
    }
    item->built.payload.consent = std::string(consent);
    // Pending reports may wait a week but queued ones only a day. Without a new time, a report
    // approved after three days would be deleted by the pruning inside enqueue_report.
    item->created = report_now();
    auto queued = TRY(enqueue_report(std::move(*item)));
    delete_report_file(Folder::pending, id);
    return queued;
}

std::vector<QueueItem> ReportQueue::drop_pending_reports() const
{
    auto pending = list_report_dir(Folder::pending);
    for (const auto& item : pending) {
        delete_report_file(Folder::pending, item.id);
    }
    return pending;
}

// Only filters; the files of expired reports stay until the next trim_pending or
// drop_pending_reports.
std::vector<QueueItem> ReportQueue::list_recent_pending() const
{
    auto pending = list_report_dir(Folder::pending);
    const auto now = report_now();
    std::erase_if(pending, [&](const QueueItem& item) { return now - item.created > pending_max_age; });
    return pending;
}

std::vector<QueueItem> ReportQueue::prune_queue() const
{
    std::vector<QueueItem> items;
    std::vector<QueueItem> dropped;
    const auto drop = [&](QueueItem& item) {
        // The file goes first, because the move below takes the id out of `item`.
        delete_report_file(Folder::queue, item.id);
        dropped.push_back(std::move(item));
    };
    const auto now = report_now();
    // Age is checked item by item, without stopping at the first young one: approval renews
    // `created` but keeps the id, so id order is not strictly order of `created`.
    for (auto& item : list_report_dir(Folder::queue)) {
        if (now - item.created > queue_max_age) {
            drop(item);
        } else {
            items.push_back(std::move(item));
        }
    }
    const auto size_of = [&](const QueueItem& item) {
        const auto info = os::file_info(file(Folder::queue, item.id));
        return info ? info->size : 0;
    };
    std::size_t oldest = 0;
    while (true) {
        const auto remaining = items.size() - oldest;
        // Ends the loop for an empty queue, and keeps a lone report even when it exceeds the size
        // limit by itself.
        if (remaining < 2) {
            break;
        }
        // Sizes are looked up only once the count fits. Three files of 900 KiB make 2700 KiB, over
        // the 2048 allowed, so the oldest goes; the remaining 1800 KiB pass.
        if (remaining <= queue_limit) {
            std::uint64_t total = 0;
            for (std::size_t i = oldest; i < items.size(); ++i) {
                total += size_of(items[i]);
            }
            if (total <= queue_size_limit) {
                break;
            }
        }
        drop(items[oldest++]);
    }
    return dropped;
}

void ReportQueue::clear_retry_waits() const
{
    for (auto& item : list_report_dir(Folder::queue)) {
        if (item.next_at != 0) {
            item.next_at = 0;
            (void)write_queue_item(Folder::queue, item);
        }
    }
}

std::optional<std::int64_t> ReportQueue::next_due_time() const
{
    const auto backoff = read_backoff();
    std::optional<std::int64_t> due;
    for (const auto& item : list_report_dir(Folder::queue)) {
        // With a back-off of 200, reports due at 100 and 300 count as 200 and 300, and the answer
        // is 200. A result of 0 means at once, unlike no result, which means no reports.
        const auto at = std::max(item.next_at, backoff);
        due = due ? std::min(*due, at) : at;
    }
    return due;
}

std::int64_t ReportQueue::read_backoff() const
{
    const auto text = os::read_file(root_ / "backoff");
    if (!text) {
        return 0;
    }
    const auto trimmed = text::trim(*text);
    // Text that is not a number reads as 0, the same as no back-off at all.
    return text::to_number<std::int64_t>(text::strip_prefix(trimmed, "+").value_or(trimmed)).value_or(0);
}

void ReportQueue::write_backoff(std::int64_t time) const
{
    (void)write_report_file(root_ / "backoff", std::to_string(time));
}

SeenMap ReportQueue::read_seen() const
{
    const auto path = root_ / "seen.json";
    const auto text = os::read_file(path);
    if (!text) {
        return {};
    }
    auto seen = json::parse<SeenMap>(*text, path.native());
    // An unreadable map counts as empty, and the next record_seen then replaces it.
    return seen ? std::move(*seen) : SeenMap();
}

void ReportQueue::record_seen(const std::string& fingerprint, const Seen& seen) const
{
    auto map = read_seen();
    const auto now = report_now();
    // Old entries are purged before the insertion, so the new answer is stored whatever its own
    // time. The map thus holds about a week, while find_recent_report accepts only the last day.
    std::erase_if(map, [&](const auto& entry) { return now - entry.second.at >= pending_max_age; });
    map.insert_or_assign(fingerprint, seen);
    (void)write_report_file(root_ / "seen.json", json::compact(map));
}

std::optional<Seen> ReportQueue::find_recent_report(std::string_view fingerprint, std::int64_t now) const
{
    const auto seen = read_seen();
    if (const auto found = seen.find(fingerprint); found != seen.end() && now - found->second.at < queue_max_age) {
        return found->second;
    }
    for (const auto folder : {Folder::queue, Folder::pending}) {
        for (const auto& item : list_report_dir(folder)) {
            if (item.fingerprint == fingerprint && now - item.created < queue_max_age) {
                // The service has not answered for this report yet, so there is neither a report
                // id nor a known issue to give.
                return Seen{.at = now, .report_id = std::nullopt, .known_issue = std::nullopt};
            }
        }
    }
    return std::nullopt;
}

} // namespace q7::report
