/*
 * Checks the report queue through its public calls, each test on a new temporary directory so that
 * no test sees another's files. Items come from `item` and `built`, with ages counted back from
 * the present, and `ids` reduces a listing to names that can be compared at once. Where a test
 * needs a damaged or foreign file, it writes that file past the queue. The limits on age, count
 * and size are tested at or near their edges, so changing one of them means revisiting the numbers
 * here.
 */
#include "q7-os/files.hpp"
#include "q7-report/queue.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace q7::report {
namespace {

// The log is filler: only its length matters, to give a report a chosen weight on disk.
Built built(std::string fingerprint, std::size_t log_bytes = 0)
{
    Built b;
    b.payload.kind = "game_crash";
    b.log = std::string(log_bytes, 'x');
    b.fingerprint = std::move(fingerprint);
    return b;
}

// `age` is how long ago the item was created, so a larger value is older. The fingerprint goes
// into both the item and its built report, which is why it is copied rather than moved.
QueueItem item(std::string id, std::int64_t age, std::string fingerprint = "f", std::size_t log_bytes = 0)
{
    return {.id = std::move(id),
            .created = report_now() - age,
            .attempts = 0,
            .next_at = 0,
            .fingerprint = fingerprint,
            .instance = std::nullopt,
            .built = built(fingerprint, log_bytes)};
}

std::vector<std::string> ids(const std::vector<QueueItem>& items)
{
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const auto& i : items) {
        out.push_back(i.id);
    }
    return out;
}

TEST(ReportQueue, IdsSortInCreationOrderAndBadIdsNameNoFile)
{
    const auto first = new_report_id();
    const auto second = new_report_id();
    EXPECT_EQ(first.size(), 33U);
    // Ids made back to back must already compare in order as plain strings, since other tests here
    // expect listings sorted by id.
    EXPECT_LT(first, second);
    const test::TempDir dir;
    const ReportQueue queue(dir.path());
    test::write(dir / "secret.json", "{}");
    // Empty, overlong, climbing out of the folder, holding a dot, holding a backslash: each must
    // be turned away before it becomes a path.
    for (const std::string& id : std::vector<std::string>{"", std::string(65, 'a'), "../secret", "a.b", "a\\b"}) {
        EXPECT_FALSE(queue.read_pending_report(id)) << id;
        // A bad id is not an error: the call succeeds and holds no item.
        EXPECT_EQ(test::must(queue.approve_pending_report(id, "once")), std::nullopt);
        queue.delete_report_file(Folder::pending, id);
    }
    // Deleting reports nothing back, so the surviving file is the evidence that "../secret"
    // reached nothing.
    EXPECT_TRUE(os::path_exists(dir / "secret.json"));
}

TEST(ReportQueue, ListingSkipsWhatItCannotRead)
{
    const test::TempDir dir;
    const ReportQueue queue(dir.path());
    test::must(queue.write_queue_item(Folder::queue, item("b", 0)));
    test::must(queue.write_queue_item(Folder::queue, item("a", 0)));
    // Each stray file has one flaw: `c.json` has the right suffix and bad content, the next two
    // have good content and the wrong suffix.
    test::write(dir / "queue/c.json", "not json");
    test::write(dir / "queue/d.tmp42", json::compact(item("d", 0)));
    test::write(dir / "queue/e.txt", json::compact(item("e", 0)));
    EXPECT_EQ(ids(queue.list_report_dir(Folder::queue)), (std::vector<std::string>{"a", "b"}));
    // Skipping must not delete: the unreadable file stays where it was.
    EXPECT_TRUE(os::path_exists(dir / "queue/c.json"));
    EXPECT_TRUE(queue.list_report_dir(Folder::pending).empty());
}

TEST(ReportQueue, PendingKeepsTenOfAWeek)
{
    const test::TempDir dir;
    const ReportQueue queue(dir.path());
    // One item lies just past the age limit and one just inside it. The margin of 5 leaves room
    // for the clock to move while the test runs.
    test::must(queue.write_queue_item(Folder::pending, item("0-old", pending_max_age + 1)));
    test::must(queue.write_queue_item(Folder::pending, item("00-week", pending_max_age - 5)));
    auto added = test::must(queue.add_pending_report(built("f"), "inst"));
    EXPECT_EQ(ids(added.dropped), (std::vector<std::string>{"0-old"}));
    EXPECT_EQ(ids(queue.list_report_dir(Folder::pending)), (std::vector<std::string>{"00-week", added.item.id}));
    // "00-week" and the first added report make two, so eight more reach ten without a drop. All
    // share one fingerprint, which shows that repeats are not merged.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(test::must(queue.add_pending_report(built("f"), std::nullopt)).dropped.empty());
    }
    // The eleventh report pushes out the oldest, leaving ten with the first added one in front.
    EXPECT_EQ(ids(test::must(queue.add_pending_report(built("f"), std::nullopt)).dropped),
              (std::vector<std::string>{"00-week"}));
    const auto pending = queue.list_report_dir(Folder::pending);
    EXPECT_EQ(pending.size(), 10U);
    EXPECT_EQ(pending.front().id, added.item.id);
    EXPECT_EQ(pending.front().instance, "inst");
}

TEST(ReportQueue, ApprovalCountsFromNowAndLosesNothingOnAFailedWrite)
{
    const test::TempDir dir;
    const ReportQueue queue(dir.path());
    // Twice the queue's age limit, yet approval must still land it in the queue.
    test::must(queue.write_queue_item(Folder::pending, item("old", 2 * queue_max_age)));
    const auto approved = test::must(queue.approve_pending_report("old", "always"));
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved->item.built.payload.consent, "always");
    EXPECT_EQ(ids(queue.list_report_dir(Folder::queue)), (std::vector<std::string>{"old"}));
    EXPECT_FALSE(queue.read_pending_report("old"));

    test::must(queue.write_queue_item(Folder::pending, item("kept", 0)));
    // The folder has to be empty before it can be removed. A plain file under its name then makes
    // the queue write fail.
    test::must(os::remove_file(dir / "queue/old.json"));
    test::must(os::remove_empty_dir(dir / "queue"));
    test::write(dir / "queue", "a file in the way");
    EXPECT_FALSE(queue.approve_pending_report("kept", "once"));
    // This holds only if approval writes the queue copy before it removes the pending one.
    EXPECT_TRUE(queue.read_pending_report("kept"));
}

TEST(ReportQueue, PruneKeepsTwentyOfADayWithinTwoMebibytes)
{
    const test::TempDir dir;
    const ReportQueue queue(dir.path());
    test::must(queue.write_queue_item(Folder::queue, item("expired", queue_max_age + 1)));
    for (int i = 0; i < 21; ++i) {
        // Two digits keep the ids in numeric order; unpadded, "q10" would sort before "q2".
        test::must(queue.write_queue_item(Folder::queue, item(fmt::format("q{:02}", i), 0)));
    }
    // "expired" goes for its age. That leaves 21 items, one over the limit of twenty, so "q00"
    // goes too.
    EXPECT_EQ(ids(queue.prune_queue()), (std::vector<std::string>{"expired", "q00"}));
    auto left = ids(queue.list_report_dir(Folder::queue));
    EXPECT_EQ(left.size(), 20U);
    EXPECT_EQ(left.front(), "q01");

    const test::TempDir big_dir;
    const ReportQueue big(big_dir.path());
    // At 3,000,000 bytes this item alone exceeds 2 MiB (2,097,152 bytes), yet a lone item is kept.
    test::must(big.write_queue_item(Folder::queue, item("one", 0, "f", 3'000'000)));
    big.prune_queue();
    EXPECT_EQ(big.list_report_dir(Folder::queue).size(), 1U);
    // A second item, however small, makes the earlier one droppable.
    test::must(big.write_queue_item(Folder::queue, item("two", 0, "f", 10)));
    EXPECT_EQ(ids(big.prune_queue()), (std::vector<std::string>{"one"}));
    EXPECT_EQ(ids(big.list_report_dir(Folder::queue)), (std::vector<std::string>{"two"}));
}

TEST(ReportQueue, BackoffDueTimeAndRetryWaits)
{
    const test::TempDir dir;
    const ReportQueue queue(dir.path());
    // Surrounding space and a sign are accepted. A lone sign, letters, or a number too large for
    // 64 bits read as 0.
    for (const auto& [text, value] : std::vector<std::pair<std::string, std::int64_t>>{
             {" 42\n", 42}, {"+7", 7}, {"-3", -3}, {"-", 0}, {"abc", 0}, {"99999999999999999999", 0}}) {
        test::write(dir / "backoff", text);
        EXPECT_EQ(queue.read_backoff(), value) << text;
    }
    EXPECT_FALSE(queue.next_due_time());
    auto waiting = item("a", 0);
    waiting.next_at = 100;
    test::must(queue.write_queue_item(Folder::queue, waiting));
    test::must(queue.write_queue_item(Folder::queue, item("b", 0)));
    queue.write_backoff(500);
    EXPECT_EQ(test::read(dir / "backoff"), "500");
    // Item "b" is due at 0 and "a" at 100, but the backoff of 500 is later than both and decides.
    EXPECT_EQ(queue.next_due_time(), 500);
    queue.clear_retry_waits();
    EXPECT_EQ(queue.list_report_dir(Folder::queue).front().next_at, 0);
}

TEST(ReportQueue, SeenAnswersForADay)
{
    const test::TempDir dir;
    const ReportQueue queue(dir.path());
    // A damaged file reads as empty and does not stop the records below from being stored.
    test::write(dir / "seen.json", "{broken");
    EXPECT_TRUE(queue.read_seen().empty());
    const auto now = report_now();
    // An age equal to a limit counts as past it: "old" is dropped from the file, while "late" is
    // kept but no longer answers.
    queue.record_seen("old", {.at = now - pending_max_age, .report_id = "r0", .known_issue = std::nullopt});
    queue.record_seen("day", {.at = now - queue_max_age + 1, .report_id = "r1", .known_issue = std::nullopt});
    queue.record_seen("late", {.at = now - queue_max_age, .report_id = "r2", .known_issue = std::nullopt});
    EXPECT_EQ(queue.read_seen().size(), 2U);
    EXPECT_EQ(queue.find_recent_report("day", now)->report_id, "r1");
    EXPECT_FALSE(queue.find_recent_report("late", now));
    // A pending item with the same fingerprint answers where the stale record did not, and it
    // carries no report id.
    test::must(queue.write_queue_item(Folder::pending, item("p", 10, "late")));
    const auto pending = queue.find_recent_report("late", now);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->report_id, std::nullopt);
}

} // namespace
} // namespace q7::report
