/*
 * Runs the claim that lets one launcher at a time own a folder, with both sides played in one
 * process. A start yields an instance when it wins the claim, and nothing when the claim stays
 * with another. One instance serves on a thread of its own while a further start meets it in the
 * same folder, and short limits bring about the cases where waiting ends early.
 */
#include "q7-base/threads.hpp"
#include "q7-os/files.hpp"
#include "shell/single_instance.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <future>

namespace q7::shell {
namespace {

using Arguments = SingleInstance::Arguments;

// The cases that need a limit to run out pass a shorter one of their own.
constexpr SingleInstance::Patience patient{.to_connect = 60s, .to_deliver = 60s};

std::optional<SingleInstance> start(const fs::path& folder, const Arguments& arguments = {"launcher"},
                                    const SingleInstance::Patience& patience = patient)
{
    return test::must(SingleInstance::claim_or_forward(folder, arguments, patience));
}

TEST(SingleInstance, KeepsTheCommandLineOfAStartThatGaveUpWaiting)
{
    const test::TempDir root;
    const auto folder = root / std::string(150, 'x'); // Longer than a socket's address.
    auto first = start(folder);
    ASSERT_TRUE(first);
    EXPECT_TRUE(SingleInstance::is_claimed(folder));

    const Arguments arguments{"launcher", "", "a|b c", "q7mc://v1/i/abcd"};
    // Nobody serves yet, so delivery runs into its 200 ms limit. The start still gets no instance,
    // because the first one holds the claim.
    EXPECT_FALSE(start(folder, arguments, {.to_connect = 60s, .to_deliver = 200ms}));

    std::promise<Arguments> received;
    const auto server = spawn_thread("first", [&](const std::stop_token& stop) {
        first->serve([&](Arguments later) { received.set_value(std::move(later)); }, {}, stop);
    });
    // Blocks until the server thread has handed over the arguments, which must arrive unchanged,
    // the empty one included.
    EXPECT_EQ(received.get_future().get(), arguments);
}

TEST(SingleInstance, TakesThePlaceOfALauncherThatIsEnding)
{
    const test::TempDir folder;
    auto ending = start(folder.path());
    ASSERT_TRUE(ending);
    std::stop_source window_closed;
    // Requested before serving begins, so the instance is ending from its first moment.
    window_closed.request_stop();
    auto server = spawn_thread("ending", [&](const std::stop_token& stop) {
        ending->serve([](const Arguments&) { ADD_FAILURE() << "an ending launcher took a command line"; },
                      window_closed.get_token(), stop);
    });

    constexpr SingleInstance::Patience brief{.to_connect = 50ms, .to_deliver = 60s};
    auto next = std::async(std::launch::async, [&] { return start(folder.path(), {"launcher"}, brief).has_value(); });
    // Its servers stop one by one, for longer than a start looks for a launcher.
    std::this_thread::sleep_for(brief.to_connect * 4);
    // The thread uses the instance, so it has to go first.
    server = {};
    ending.reset();
    EXPECT_TRUE(next.get());
}

TEST(SingleInstance, RefusesAFallbackFolderThatOthersCanEnter)
{
    const test::TempDir temporary;
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const test::ScopedEnv temporary_dir("TMPDIR", temporary.path());
    const auto folder = test::must(SingleInstance::default_folder());
    // The first call left a folder behind, so the second one meets it with its mode opened to
    // everybody.
    ASSERT_OK(os::set_mode(folder, 0777));
    EXPECT_FAILS(SingleInstance::default_folder(), ErrorCode::io);
}

} // namespace
} // namespace q7::shell
