/*
 * Tests the registry that runs background jobs, and the forwarder that passes their reports to the
 * page. Jobs here either return at once or block until they are told to stop, which lets a test
 * hold an instance busy for as long as it needs. The fake desktop records or intercepts the
 * events, so that their order and content can be checked.
 */
#include "app/core/progress_forwarder.hpp"
#include "app/tests/test_app.hpp"

#include <gmock/gmock.h>

namespace q7::app {
namespace {

using test::must;

Result<Notes> succeed(const Job&)
{
    return Notes{"added:1"};
}

// Nothing signals this local wakeup, so the wait lasts until the job's stop is requested.
Result<Notes> wait_for_quit(const Job& job)
{
    Wakeup().wait(job.stop);
    return ErrorInfo::stopped();
}

using JobRegistry = TestApp;

TEST_F(JobRegistry, AnExclusiveJobHoldsItsInstanceAndARefusalTakesNoId)
{
    EXPECT_EQ(must(app.jobs().spawn_task({TaskKind::install, "a"}, wait_for_quit)), 1);
    EXPECT_FAILS(app.jobs().spawn_task({TaskKind::launch, "a"}, succeed), ErrorCode::other, "instance=a | reason=busy");
    // The refused launch used no number, so this job is 2. It also shows that a content job may
    // run beside an install on the same instance.
    EXPECT_EQ(must(app.jobs().spawn_task({TaskKind::content, "a"}, succeed)), 2);
    EXPECT_OK(app.jobs().spawn_task({TaskKind::launch, "b"}, succeed));
    EXPECT_EQ(finished(2).notes, Notes{"added:1"});

    // A fix saves the record as it goes: what a content job wrote meanwhile would be the fix's to overwrite.
    must(app.jobs().spawn_task({TaskKind::fix, "c"}, wait_for_quit));
    for (const auto kind : {TaskKind::content, TaskKind::update}) {
        EXPECT_FAILS(app.jobs().spawn_task({kind, "c"}, succeed), ErrorCode::other, "instance=c | reason=busy")
            << enum_name(kind);
    }
    // The install on "a" and the fix on "c" are still waiting, and must end within the minute.
    EXPECT_TRUE(app.shut_down(deadline_in(1min)));
}

TEST_F(JobRegistry, APanicFailsTheJobAndFreesItsInstanceFirst)
{
    // Starts as false, so that a callback that never runs fails the test too.
    std::atomic<bool> free_when_reported = false;
    app.jobs().on_failure(
        [&](auto, const auto& instance, const auto&) { free_when_reported = !app.jobs().instance_is_busy(*instance); });
    const auto task = finished(must(app.jobs().spawn_task(
        {TaskKind::repair, "a"}, [](const Job&) -> Result<Notes> { throw std::logic_error("oops"); })));
    EXPECT_EQ(task.state, TaskState::failed);
    EXPECT_EQ(task.error, ErrorInfo(ErrorCode::other, "internal error: oops"));
    EXPECT_TRUE(free_when_reported);
}

TEST_F(JobRegistry, KeepsFortyRecordsAndEveryActiveOne)
{
    const auto active = must(app.jobs().spawn_task({TaskKind::server}, wait_for_quit));
    for (int round = 0; round < 45; ++round) {
        finished(must(app.jobs().spawn_task({TaskKind::content}, succeed)));
    }
    const auto tasks = app.jobs().collect_tasks();
    ASSERT_EQ(tasks.size(), 40);
    EXPECT_EQ(tasks[0].id, active);
    // The active job is 1 and the 45 short ones are 2 to 46. Forty records leave room for the
    // newest 39 of those, 8 to 46.
    EXPECT_EQ(tasks[1].id, 8);
    EXPECT_TRUE(app.jobs().drain_missed_tasks().empty());
}

TEST_F(JobRegistry, AGameThatEndsIsToldOfOnceWithItsInstanceFreeEvenInTheTray)
{
    std::atomic<int> ends_told_while_busy = 0;
    // Looks at the instance while the event is being sent, since a page that hears of the end may
    // start the game again at once.
    desktop.on_emit = [&](std::string_view event, const std::string& json) {
        if (event == task_event.name && json.contains(R"("state":"exited")") && app.jobs().instance_is_busy("a")) {
            ++ends_told_while_busy;
        }
    };
    desktop.in_tray = true;
    const auto id = must(app.jobs().spawn_task({TaskKind::launch, "a"}, [&](const Job& job) {
        // Having been marked as playing is what makes this job end as `exited`; the second launch
        // below skips it and ends as `done`.
        app.jobs().set_task_playing(job.id, "game.log", 7);
        return succeed(job);
    }));
    EXPECT_EQ(finished(id).state, TaskState::exited);
    EXPECT_EQ(ends_told_while_busy, 0);
    EXPECT_OK(app.jobs().spawn_task({TaskKind::launch, "a"}, succeed));

    // Nothing has waited for the second launch yet, so the shutdown comes before the missed tasks
    // are counted.
    ASSERT_TRUE(app.shut_down(deadline_in(1min)));
    const auto missed = app.jobs().drain_missed_tasks();
    ASSERT_EQ(missed.size(), 2);
    EXPECT_EQ(json::compact(missed[0]), R"({"id":1,"kind":"launch","instanceId":"a","title":"","state":"exited",)"
                                        R"("error":null,"notes":["added:1"],"pid":7,"logFile":"game.log"})");
    EXPECT_EQ(missed[1].state, TaskState::done);
    EXPECT_TRUE(app.jobs().drain_missed_tasks().empty());
}

TEST_F(JobRegistry, AJobsLastReportsReachThePageBeforeItsEnd)
{
    Guarded<std::vector<std::string>> heard;
    desktop.on_emit = [&](std::string_view event, const std::string& json) {
        // Leaves out the task's running events, so that the two last reports and the end remain.
        if (event != task_event.name || !json.contains(R"("state":"running")")) {
            heard.lock()->push_back(json);
        }
    };
    const auto id = must(app.jobs().spawn_task({TaskKind::content}, [](const Job& job) {
        job.progress.bytes(5, 10, 100);
        job.progress.bytes(10, 10);
        job.progress.file("mods/lanterns.jar");
        return succeed(job);
    }));
    EXPECT_EQ(finished(id).state, TaskState::done);
    const auto events = *heard.lock();
    ASSERT_EQ(events.size(), 3);
    // The report of 5 out of 10 was replaced by the later one before it went out, so its speed of
    // 100 is gone as well.
    EXPECT_EQ(events[0], R"({"kind":"bytes","id":1,"done":10,"total":10,"bps":0})");
    EXPECT_EQ(events[1], R"({"kind":"file","id":1,"path":"mods/lanterns.jar"})");
    EXPECT_THAT(events[2], testing::HasSubstr(R"("state":"done")"));
}

TEST(Forwarder, SendsStagesAtOnceAndThinsOutTheRest)
{
    FakeDesktop desktop;
    ProgressForwarder forwarder(desktop);
    const auto progress = forwarder.reporter(3);
    progress.stage(LaunchStage::java);
    // Checked without waiting, because a stage goes out within the call itself.
    EXPECT_EQ(desktop.events("q7-progress").size(), 1);

    constexpr std::uint64_t reports = 1000;
    for (std::uint64_t done = 1; done <= reports; ++done) {
        progress.bytes(done, reports);
    }
    progress.log(LogStream::out, "last words");
    ASSERT_TRUE(test::eventually([&] { return desktop.events("q7-progress").back()["done"].u64() == reports; }));
    // A thousand reports must make fewer than 500 events, the stage included, yet the last of them
    // has to arrive.
    EXPECT_LT(desktop.events("q7-progress").size(), reports / 2);

    forwarder.forget(3);
    // The job's output follows with the next batch, not within `forget`, hence the wait.
    ASSERT_TRUE(test::eventually([&] { return !desktop.events("q7-log").empty(); }));
    EXPECT_EQ(json::compact(desktop.events("q7-log")), R"([{"id":3,"lines":[{"level":"info","text":"last words"}]}])");
}

} // namespace
} // namespace q7::app
