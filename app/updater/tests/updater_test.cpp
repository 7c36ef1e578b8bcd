#include "app/core/jobs.hpp"
#include "app/tests/test_app.hpp"
#include "app/updater/signature.hpp"
#include "app/updater/updater.hpp"
#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/personality.h>

namespace q7::app {
namespace {

TEST(Updater, PlacesAnInstallationInTheRollOut)
{
    const std::pair<std::string_view, std::uint32_t> cases[] = {
        {"0000000a0000000000000000000000ff", 10},
        {"ffffffff000000000000000000000000", 95},
        {"+0000064", 0},
        {"+000006a", 6},
        {"short", 0},
        {"zzzzzzzz000000000000000000000000", 0},
    };
    for (const auto& [id, bucket] : cases) {
        EXPECT_EQ(rollout_bucket(id), bucket) << id;
    }
}

TEST(Updater, KeepsAGoodInstallIdAndReplacesAnyOther)
{
    const test::TempDir home;
    const auto good = std::string("0123456789ABCDEFabcdef0123456789");
    test::write(home / "install-id", good + "\n");
    EXPECT_EQ(install_id(home.path()), good);

    for (const auto& bad : {good.substr(1), good + "0", "g" + good.substr(1)}) {
        test::write(home / "install-id", bad);
        const auto fresh = install_id(home.path());
        EXPECT_THAT(fresh, testing::MatchesRegex("[0-9a-f]{32}")) << bad;
        EXPECT_EQ(test::read(home / "install-id"), fresh);
    }
}

TEST(Updater, ComparesVersionsAsTheirRulesDo)
{
    // Each version comes after the one before it.
    const std::string_view ascending[] = {
        "0.2",           "0.2.11-alpha",   "0.2.11-alpha.1",   "0.2.11-alpha.beta", "0.2.11-beta", "0.2.11-beta.2",
        "0.2.11-beta.9", "0.2.11-beta.10", "0.2.11-beta.11.1", "0.2.11-rc.1",       "0.2.11",      "0.2.12",
        "0.9.9",         "0.10.0",
    };
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_TRUE(is_newer_version(ascending[i + 1], ascending[i])) << ascending[i + 1] << " over " << ascending[i];
        EXPECT_FALSE(is_newer_version(ascending[i], ascending[i + 1])) << ascending[i] << " over " << ascending[i + 1];
    }
    const std::pair<std::string_view, std::string_view> same[] = {
        {"0.2.11", "0.2.11"},
        {"0.2", "0.2.0"},
        {"0.3.0-beta.010", "0.3.0-beta.10"},
        {"0.3.0+build.7", "0.3.0+build.8"},
        {"0.3.0-beta.2+a", "0.3.0-beta.2"},
    };
    for (const auto& [a, b] : same) {
        EXPECT_FALSE(is_newer_version(a, b)) << a << " over " << b;
        EXPECT_FALSE(is_newer_version(b, a)) << b << " over " << a;
    }
}

/// The processor that this test was compiled for, as `uname` names it.
constexpr std::string_view compiled_arch =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "i686";
#elif defined(__arm__)
    "armv7l";
#endif

/// While it lives, this thread's `uname` names the 32-bit form of the processor, as under `setarch`.
class Personality32 {
public:
    Personality32() : before_(::personality(0xffffffff))
    {
        changed_ = before_ != -1 && ::personality(PER_LINUX32) != -1;
    }
    ~Personality32()
    {
        if (changed_) {
            ::personality(static_cast<unsigned long>(before_));
        }
    }
    Personality32(const Personality32&) = delete;
    Personality32& operator=(const Personality32&) = delete;

    /// Whether the kernel now answers otherwise than before.
    bool differs(std::string_view before) const { return changed_ && os::system_info().machine != before; }

private:
    int before_;
    bool changed_ = false;
};

TEST(Updater, BindsAPackageToTheReleaseItsSignatureNames)
{
    const std::pair<std::string_view, bool> comments[] = {
        {"timestamp:1764547200\tversion:1.2.3", true},
        {"version:1.2.4 file:korvane-launcher-1.2.3", false},
        {"timestamp:1764547200\tfile:korvane-launcher-1.2.3", true},
        {"file:korvane-launcher-1.2.3-linux-x86_64", true},
        {"file:korvane-launcher-1.2.3.AppImage", true},
        {"file:korvane-launcher-1.2.3-linux-x86_64.tar.gz", true},
        {"file:korvane-launcher-1.2.30", false},
        {"file:korvane-launcher-1.2.3-beta.1", false},
        {"file:korvane-launcher-1.2.3-rc.1-linux-x86_64", false},
        {"file:korvane-launcher-1.2.3.1", false},
        {"file:korvane-launcher-1.2.3-linux.1", false},
        {"file:korvane-launcher-1.2.3.rc1", false},
        {"file:korvane-launcher-1.2.3-linux-x86_64.beta", false},
        {"file:korvane-launcher-0.1.0-linux-x86_64", false},
        {"timestamp:1764547200\tfile:package.bin", true},
    };
    for (const auto& [comment, bound] : comments) {
        EXPECT_EQ(signed_for(comment, "1.2.3"), bound) << comment;
    }
}

TEST(Updater, FillsWhatAnEndpointAsksOfThisBuild)
{
    const test::ScopedEnv endpoint("Q7_UPDATE_ENDPOINT",
                                   "https://example.org/{channel}/{{target}}-{{arch}}/{{current_version}}/"
                                   "{{bundle_type}}.json");
    const auto expected =
        fmt::format("https://example.org/beta/linux-{}/{}/executable.json", compiled_arch, product_version());
    EXPECT_THAT(update_endpoints("beta"), testing::ElementsAre(expected));

    // Of this build, whatever the kernel says: under `setarch` no launcher for another processor is fetched.
    const auto kernel = os::system_info().machine;
    const Personality32 narrow;
    if (!narrow.differs(kernel)) {
        GTEST_SKIP() << "this machine names its processor the same under every personality";
    }
    EXPECT_THAT(update_endpoints("beta"), testing::ElementsAre(expected))
        << "the kernel says " << os::system_info().machine;
}

class UpdateCheck : public TestApp {};

TEST_F(UpdateCheck, RefusesAnEndpointThatIsNotHttps)
{
    test::HttpServer server;
    server.serve("/beta/latest.json", R"({"version": "99.0.0", "url": "http://x/p", "signature": "s"})");
    const test::ScopedEnv endpoint("Q7_UPDATE_ENDPOINT", server.url("/{channel}/latest.json"));
    const auto status = run_update_check(app);
    EXPECT_EQ(status.state, "error");
    EXPECT_THAT(status.error, testing::Optional(testing::HasSubstr("https")));
    EXPECT_EQ(server.count(), 0U);
}

TEST_F(UpdateCheck, NothingStartsBesideTheUpdateWhoseRestartWouldCutItOff)
{
    std::atomic<bool> release = false;
    const auto held = [&](Result<Notes> outcome) {
        return [&release, outcome = std::move(outcome)](const Job&) {
            release.wait(false);
            return outcome;
        };
    };
    const auto spawn = [&](TaskKind kind, Result<Notes> outcome = Notes{}) {
        const auto instance = kind == TaskKind::launch ? std::optional<std::string>("survival") : std::nullopt;
        return app.jobs().spawn_task({.kind = kind, .instance = instance, .title = "job"}, held(std::move(outcome)));
    };
    const auto refusal = [&](TaskKind kind) {
        const auto started = spawn(kind);
        return started ? std::string("started") : std::string(started.error().reason());
    };
    // A command that changes an instance's files holds it, as a world backup or a delete does.
    const auto hold_refusal = [&] {
        const auto hold = app.jobs().hold("survival");
        return hold ? std::string("held") : std::string(hold.error().reason());
    };
    const auto let_go = [&](JobId id) {
        release = true;
        release.notify_all();
        const auto task = finished(id);
        release = false;
        return task.state;
    };

    const auto download = test::must(spawn(TaskKind::content));
    EXPECT_EQ(refusal(TaskKind::appupdate), "busyUpdate");
    EXPECT_EQ(let_go(download), TaskState::done);
    {
        const auto backup = test::must(app.jobs().hold("survival"));
        EXPECT_EQ(refusal(TaskKind::appupdate), "busyUpdate");
    }

    // Only a failed update lets the launcher go on as before; one that succeeded restarts it.
    for (const bool succeeds : {false, true}) {
        const auto update = test::must(
            spawn(TaskKind::appupdate, succeeds ? Result<Notes>(Notes{}) : ErrorInfo(ErrorCode::http, "503")));
        for (const auto kind : {TaskKind::launch, TaskKind::content, TaskKind::modpack, TaskKind::move}) {
            EXPECT_EQ(refusal(kind), "busyUpdate") << enum_name(kind) << succeeds;
        }
        EXPECT_EQ(hold_refusal(), "busyUpdate") << succeeds;
        EXPECT_EQ(let_go(update), succeeds ? TaskState::done : TaskState::failed);
        EXPECT_EQ(hold_refusal(), succeeds ? "busyUpdate" : "held") << succeeds;
        const auto after = spawn(TaskKind::launch);
        EXPECT_EQ(after ? "" : after.error().reason(), succeeds ? "busyUpdate" : "") << succeeds;
        if (after) {
            let_go(*after);
        }
    }
}

} // namespace
} // namespace q7::app
