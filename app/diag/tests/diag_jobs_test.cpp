/*
 * Runs the mod search and the crash fix through the launcher's commands while another party gets
 * in their way. The first test holds an exclusive job open to see what a refused search leaves
 * behind. The second holds a catalog reply back until the instance has been edited, then checks
 * that both the edit and the fix are kept. Both use atomic flags as gates instead of sleeps, so
 * the order of events is fixed.
 */
#include "app/tests/test_app.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-diag/bisect.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-store/instances.hpp"

#include <gmock/gmock.h>

namespace q7::app {
namespace {

using json::Object;
using test::must;
using testing::Contains;
using testing::ElementsAre;

// Each test starts with a fresh instance, which the tests address as "pack".
class DiagJobs : public TestApp {
protected:
    DiagJobs() { must(app.instances().create(content::fabric_instance())); }

    fs::path game = app.paths().game_dir("pack");
};

TEST_F(DiagJobs, ASearchRefusedForTheLauncherKeepsTheLastResult)
{
    must(call("set_nick", Object{{"nick", "Steve"}}));
    test::write(game / "mods/a.jar", content::fabric_jar("a"));
    test::write(game / "mods/b.jar", content::fabric_jar("b"));
    // This is the earlier result that a refused search must leave in place.
    diag::write_bisect_report(app.paths(), "pack",
                              {.outcome = diag::BisectOutcome::found, .culprits = {{.file = "b.jar"}}});

    for (const auto& [kind, reason] : {std::pair(TaskKind::appupdate, "busyUpdate"), {TaskKind::move, "dataMoving"}}) {
        std::atomic<bool> release = false;
        // The job waits on the flag and so stays running while the search is tried. It ends with
        // an error on purpose, which is why the state checked below is failed.
        const auto blocker = must(app.jobs().spawn_task({.kind = kind, .title = "alone"}, [&](const Job&) {
            release.wait(false);
            return Result<Notes>(ErrorInfo(ErrorCode::io, "given up"));
        }));
        EXPECT_EQ(call("bisect_start", Object{{"id", "pack"}}).error().reason(), reason);
        release = true;
        release.notify_all();
        // Waiting for the end matters twice: the job refers to the flag of this turn of the loop,
        // and the next turn needs the place free for its own job.
        EXPECT_EQ(finished(blocker).state, TaskState::failed);

        EXPECT_TRUE(diag::read_bisect_report(app.paths(), "pack")) << reason;
    }
    // Accepted, the search forgets it, even though it cannot get far here.
    must(call("bisect_start", Object{{"id", "pack"}}));
    // The search runs as a job, so the report may still be there when the command returns. Polling
    // allows for that.
    EXPECT_TRUE(test::eventually([&] { return !diag::read_bisect_report(app.paths(), "pack"); }));
}

TEST_F(DiagJobs, AFixKeepsWhatThePlayerChangedWhileItWaitedForTheCatalog)
{
    content::FakeCatalogs server;
    // The override has to be in place before the fix makes its first request, and it lasts until
    // the end of the test.
    const test::ScopedEnv modrinth_url{"Q7_MR_URL", server.url("/mr")};
    server.modrinth_mod("lamp");
    // The fix's first look-up of the missing mod waits until the player has edited the instance.
    std::atomic<bool> edited = false;
    server.on("/mr/project/lamp", [&](const test::HttpRequest&) {
        edited.wait(false);
        return test::HttpReply{.body = json::compact(content::MrProject{
                                   .id = "lamp", .slug = "lamp", .title = "lamp", .project_type = "mod"})};
    });
    // The saved diagnosis names both the rule and the missing mod, which gives the fix something
    // to install.
    must(diag::save_last_crash(
        app.paths(), "pack",
        {.diagnosis = diag::Diagnosis{.rule_id = "missing-dep", .fix = diag::Fix{"install_dep", {{"mods", "lamp"}}}}}));

    const auto job = must(call("fix_last_crash", Object{{"id", "pack"}})).u64();
    // Once the request has arrived, the job is known to be in the middle of its fix, so the edit
    // below falls inside it.
    ASSERT_TRUE(server.wait_for_requests(1, "/mr/project/lamp"));
    const auto patch = Object{{"name", "Lantern Pack"}, {"jvmArgs", "-Dlamp.glow=true"}};
    const auto updated = call("update_instance", Object{{"id", "pack"}, {"patch", patch}});
    // The gate opens before the result of the edit is checked, so the job can finish whatever that
    // result is.
    edited = true;
    edited.notify_all();
    EXPECT_OK(updated);

    const auto task = finished(*job);
    EXPECT_EQ(task.state, TaskState::done) << json::compact(task.error);
    EXPECT_THAT(task.notes, ElementsAre("fix:install_dep", "change:installed:mods/lamp-1.jar"));
    const auto instance = must(app.instances().load("pack"));
    // Had the job saved a copy of the instance loaded before its wait, the old name and arguments
    // would be back here.
    EXPECT_EQ(instance.name, "Lantern Pack");
    EXPECT_THAT(instance.jvm_args, ElementsAre("-Dlamp.glow=true"));
    EXPECT_THAT(instance.content,
                Contains(testing::Field(&InstalledContent::project_id, testing::Optional(std::string("lamp")))));
    // The crash record keeps the change too, without the "change:" that the job's note puts before
    // it.
    EXPECT_EQ(diag::load_last_crash(app.paths(), "pack")->fixed, "installed:mods/lamp-1.jar");
}

} // namespace
} // namespace q7::app
