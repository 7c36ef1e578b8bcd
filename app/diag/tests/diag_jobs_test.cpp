#include "app/tests/test_app.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-diag/bisect.hpp"
#include "q7-store/instances.hpp"

#include <gmock/gmock.h>

namespace q7::app {
namespace {

using json::Object;
using test::must;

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
    diag::write_bisect_report(app.paths(), "pack",
                              {.outcome = diag::BisectOutcome::found, .culprits = {{.file = "b.jar"}}});

    for (const auto& [kind, reason] : {std::pair(TaskKind::appupdate, "busyUpdate"), {TaskKind::move, "dataMoving"}}) {
        std::atomic<bool> release = false;
        const auto blocker = must(app.jobs().spawn_task({.kind = kind, .title = "alone"}, [&](const Job&) {
            release.wait(false);
            return Result<Notes>(ErrorInfo(ErrorCode::io, "given up"));
        }));
        EXPECT_EQ(call("bisect_start", Object{{"id", "pack"}}).error().reason(), reason);
        release = true;
        release.notify_all();
        EXPECT_EQ(finished(blocker).state, TaskState::failed);

        EXPECT_TRUE(diag::read_bisect_report(app.paths(), "pack")) << reason;
    }
    // Accepted, the search forgets it, even though it cannot get far here.
    must(call("bisect_start", Object{{"id", "pack"}}));
    EXPECT_TRUE(test::eventually([&] { return !diag::read_bisect_report(app.paths(), "pack"); }));
}

} // namespace
} // namespace q7::app
