#include "app/updater/updater.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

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

TEST(Updater, ComparesVersions)
{
    EXPECT_TRUE(is_newer_version("0.2.12", "0.2.11"));
    EXPECT_TRUE(is_newer_version("0.10.0", "0.9.9"));
    EXPECT_TRUE(is_newer_version("0.3.0", "0.3.0-beta.2"));
    EXPECT_TRUE(is_newer_version("0.3.0-beta.3", "0.3.0-beta.2"));
    EXPECT_FALSE(is_newer_version("0.3.0-beta.2", "0.3.0"));
    EXPECT_FALSE(is_newer_version("0.2.11", "0.2.11"));
    EXPECT_FALSE(is_newer_version("0.2", "0.2.0"));
}

} // namespace
} // namespace q7::app
