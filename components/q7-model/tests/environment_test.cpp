#include "q7-model/endpoints.hpp"
#include "q7-model/platform.hpp"
#include "q7-model/product.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

namespace q7 {
namespace {

TEST(Endpoints, AnOverrideIsTidiedAndABlankOneIgnored)
{
    {
        const test::ScopedEnv source("Q7_SRC_URL", " https://example.org/src// ");
        EXPECT_EQ(endpoints::source_api_url(), "https://example.org/src");
        EXPECT_TRUE(endpoints::has_source_service());
    }
    const test::ScopedEnv source("Q7_SRC_URL", "  ");
    EXPECT_EQ(endpoints::source_api_url(), endpoints::maker_api() + "/src/v1");

    {
        const test::ScopedEnv update("Q7_UPDATE_ENDPOINT", "");
        EXPECT_THAT(endpoints::update_manifest_urls("beta"),
                    testing::ElementsAre(endpoints::maker_downloads() + "/beta/latest.json",
                                         endpoints::maker_api() + "/release/beta/latest.json"));
    }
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
    EXPECT_EQ(user_agent_for("a bé", "1.0+x\n"), "a-b-/1.0+x- (" + endpoints::contact_address() + ")");
}

TEST(HostPlatform, TakesOnlyKnownArchitecturesFromTheEnvironment)
{
    const auto native = host_platform();
    const test::ScopedEnv game("Q7_GAME_ARCH", " AARCH64 ");
    const test::ScopedEnv machine("Q7_MACHINE_ARCH", "aarch_64");
    const auto host = host_platform();

    EXPECT_EQ(host.machine_arch, native.machine_arch);
    EXPECT_EQ(platform_label(host.os, host.game_arch), "linux-arm64");
    EXPECT_EQ(platform_display_label(Os::macos, host.game_arch), "macOS Apple Silicon");
    EXPECT_THAT(host.os_version, testing::MatchesRegex("[0-9]+(\\.[0-9]+)+"));
}

} // namespace
} // namespace q7
