/*
 * Checks where the data and download folders are found from HOME, the XDG variables and
 * user-dirs.dirs, using a temporary home.
 */
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

namespace q7::os {
namespace {

TEST(Environment, UserFoldersFollowTheXdgRules)
{
    const test::TempDir home;
    const test::ScopedEnv home_variable("HOME", home.path());
    const test::ScopedEnv config_variable("XDG_CONFIG_HOME", "");
    // A relative value is passed over, so the default below HOME is expected.
    const test::ScopedEnv data_variable("XDG_DATA_HOME", "relative");
    EXPECT_EQ(xdg_data_dir(), home.path() / ".local/share");
    EXPECT_EQ(xdg_download_dir(), std::nullopt);

    const auto downloads_for = [&](std::string_view text) {
        EXPECT_OK(write_file_atomic(home.path() / ".config/user-dirs.dirs", text));
        return xdg_download_dir();
    };
    EXPECT_EQ(downloads_for("XDG_DOWNLOAD_DIR=\"$HOME/Tải về\"\n"), home.path() / "Tải về");
    EXPECT_EQ(downloads_for("XDG_DOWNLOAD_DIR=\"/mnt/new\"\n#XDG_DOWNLOAD_DIR=\"/mnt/old\"\n"), "/mnt/new");
    // A folder equal to the home itself counts as no download folder.
    EXPECT_EQ(downloads_for("XDG_DOWNLOAD_DIR=\"$HOME/\"\n"), std::nullopt);
}

} // namespace
} // namespace q7::os
