/*
 * Pins down how environment variables and kernel names decide the service addresses, the user
 * agent and the host platform. Overrides are scoped objects, and an inner block ends one before
 * the same variable gets its next value. The platform tests call host_platform bare, to ask about
 * the real machine, or with a machine name, a kernel release and a build architecture, to play
 * other machines. The game override applies to both forms, so the last test sets it after its
 * table.
 */
#include "q7-model/endpoints.hpp"
#include "q7-model/platform.hpp"
#include "q7-model/product.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

namespace q7 {
namespace {

TEST(Endpoints, AnOverrideIsTidiedAndABlankOneIgnored)
{
    {
        // Outer blanks and both trailing slashes have to go, while the path itself stays.
        const test::ScopedEnv source("Q7_SRC_URL", " https://example.org/src// ");
        EXPECT_EQ(endpoints::source_api_url(), "https://example.org/src");
        EXPECT_TRUE(endpoints::has_source_service());
    }
    const test::ScopedEnv source("Q7_SRC_URL", "  ");
    EXPECT_EQ(endpoints::source_api_url(), endpoints::maker_api() + "/src/v1");

    {
        // Empty counts as unset here, and the order of the two default addresses is part of the
        // check.
        const test::ScopedEnv update("Q7_UPDATE_ENDPOINT", "");
        EXPECT_THAT(endpoints::update_manifest_urls("beta"),
                    testing::ElementsAre(endpoints::maker_downloads() + "/beta/latest.json",
                                         endpoints::maker_api() + "/release/beta/latest.json"));
    }
    // A single override replaces both defaults, and the channel is filled in at both places.
    const test::ScopedEnv update("Q7_UPDATE_ENDPOINT", "https://example.org/{channel}/{channel}.json");
    EXPECT_THAT(endpoints::update_manifest_urls("beta"), testing::ElementsAre("https://example.org/beta/beta.json"));
}

TEST(Endpoints, OffSilencesTheMetadataServiceAndABlankOnlyItsMirror)
{
    {
        const test::ScopedEnv meta("Q7_META_API", " OFF ");
        EXPECT_FALSE(endpoints::meta_api() || endpoints::meta_mirror_base());
    }
    const test::ScopedEnv meta("Q7_META_API", "");
    EXPECT_EQ(endpoints::meta_api(), endpoints::maker_api() + "/meta/v1");
    EXPECT_FALSE(endpoints::meta_mirror_base());
}

TEST(UserAgent, HoldsNothingThatCouldBreakAHeader)
{
    // The space, the two-byte letter and the line break become one dash each; the dot and the plus
    // are kept.
    EXPECT_EQ(user_agent_for("a bé", "1.0+x\n"), "a-b-/1.0+x- (" + endpoints::contact_address() + ")");
}

TEST(HostPlatform, TakesOnlyKnownArchitecturesFromTheEnvironment)
{
    // Taken before the overrides, as the yardstick for the machine override that must be ignored.
    const auto native = host_platform();
    const test::ScopedEnv game("Q7_GAME_ARCH", " AARCH64 ");
    const test::ScopedEnv machine("Q7_MACHINE_ARCH", "aarch_64");
    const auto host = host_platform();

    // The spelling aarch_64 is not accepted, so the real processor still shows.
    EXPECT_EQ(host.machine_arch, native.machine_arch);
    EXPECT_EQ(platform_label(host.os, host.game_arch), "linux-arm64");
    EXPECT_EQ(platform_display_label(Os::macos, host.game_arch), "macOS Apple Silicon");
    EXPECT_THAT(host.os_version, testing::MatchesRegex("[0-9]+(\\.[0-9]+)+"));
}

TEST(HostPlatform, RunsTheGameAsTheLauncherRunsAndNamesTheProcessorAsTheKernelDoes)
{
    struct Case {
        std::string_view machine;
        std::optional<Arch> built_for;
        Arch game;
        Arch processor;
    };
    // The kernel's name gives the processor and the build gives the game. For a name that is not
    // known, such as riscv64, the build stands for both.
    const auto cases = std::to_array<Case>({
        {"x86_64", Arch::x64, Arch::x64, Arch::x64},
        {"i686", Arch::x64, Arch::x64, Arch::x86}, // setarch i686
        {"i686", Arch::x86, Arch::x86, Arch::x86},
        {"aarch64", Arch::arm64, Arch::arm64, Arch::arm64},
        {"aarch64", Arch::arm32, Arch::arm32, Arch::arm64}, // a 32-bit system on a 64-bit processor
        {"armv6l", Arch::arm32, Arch::arm32, Arch::arm32},
        {"armv7l", Arch::arm32, Arch::arm32, Arch::arm32},
        {"armv8l", Arch::arm32, Arch::arm32, Arch::arm32},
        {"riscv64", Arch::x64, Arch::x64, Arch::x64}, // under emulation
    });
    for (const auto& [machine, built_for, game, processor] : cases) {
        const auto host = host_platform(machine, "6.12.25-v8+", built_for);
        EXPECT_EQ(host.game_arch, game) << machine;
        EXPECT_EQ(host.machine_arch, processor) << machine;
        EXPECT_OK(check_known_arch(host));
    }
    // Must come before the game override below, which would win over the build.
    EXPECT_EQ(host_platform().game_arch, build_arch());

    // With neither a known name nor a build architecture there is nothing to fall back on, and the
    // error carries the raw name.
    const auto unknown = host_platform("riscv64", "6.6.0", std::nullopt);
    EXPECT_FAILS(check_known_arch(unknown), ErrorCode::unsupported, "riscv64");
    EXPECT_EQ(unknown.unknown_arch, "riscv64");
    // Naming the game's architecture is enough to pass the check, even on an unknown processor.
    const test::ScopedEnv game("Q7_GAME_ARCH", "arm64");
    EXPECT_OK(check_known_arch(host_platform("riscv64", "6.6.0", std::nullopt)));
    EXPECT_EQ(host_platform("i686", "6.6.0", Arch::x64).game_arch, Arch::arm64);
}

} // namespace
} // namespace q7
