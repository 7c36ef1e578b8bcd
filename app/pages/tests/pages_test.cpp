/*
 * Tests the page policy and the reading of wallpapers. The policy tests feed it origins that
 * resemble the launcher's own, and a table that asks `may_navigate` and `may_show` about the same
 * URL under each rule. The wallpaper tests write real files into a temporary home and read them
 * back by URL path, as a page would ask for them.
 */
#include "app/pages/page_policy.hpp"
#include "app/pages/wallpaper_file.hpp"
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

namespace q7::app {
namespace {

TEST(PagePolicy, LookAlikesOfTheOwnOriginAreForeign)
{
    EXPECT_TRUE(is_app_url("app://localhost/index.html"));
    EXPECT_TRUE(may_call_commands("POST", "app://localhost"));
    EXPECT_FALSE(may_call_commands("GET", "app://localhost"));
    // Each of these must fail both as the start of a URL and as an Origin header. The first three
    // begin with our origin, so a mere prefix test would let them in.
    for (const std::string origin :
         {"app://localhost.example.com", "app://localhost:81", "app://localhost@x", "https://localhost", "null", ""}) {
        EXPECT_FALSE(is_app_url(origin + "/index.html")) << origin;
        EXPECT_FALSE(may_call_commands("POST", origin)) << origin;
    }
}

TEST(PagePolicy, ToolWindowsKeepTheirPageOnTopAndTheMakersInFrames)
{
    const std::string tool_page = "app://localhost/tool.html";
    const std::string maker_page = "https://tools.korvane.invalid/banner";
    const std::string elsewhere = "https://example.com/";
    struct Case {
        PageRule rule;
        std::string url;
        bool navigates, on_top, in_frame;
    };
    const std::vector<Case> cases{
        {PageRule::own_pages, tool_page, true, true, true},
        {PageRule::own_pages, maker_page, false, false, false},
        {PageRule::framed_tool, tool_page, true, true, false},
        {PageRule::framed_tool, maker_page, true, false, true},
        {PageRule::framed_tool, elsewhere, true, false, true},
        {PageRule::framed_tool, "about:blank", true, false, true},
        {PageRule::framed_tool, "file:///etc/passwd", false, false, true},
        {PageRule::framed_tool, "http://tools.korvane.invalid/", false, false, true},
        {PageRule::direct_tool, maker_page, true, true, true},
        {PageRule::direct_tool, elsewhere, true, false, true},
        {PageRule::direct_tool, tool_page, false, false, false},
        {PageRule::direct_tool, "ipc://localhost/tool_save", false, false, true},
    };
    for (const auto& [rule, url, navigates, on_top, in_frame] : cases) {
        EXPECT_EQ(may_navigate(rule, url), navigates) << url;
        EXPECT_EQ(may_show(rule, url, true), on_top) << url;
        EXPECT_EQ(may_show(rule, url, false), in_frame) << url;
    }
}

TEST(WallpaperFile, TakesItsTypeFromItsBytes)
{
    const test::TempDir home;
    // The three contents are written to the same ".jpg" in turn, so the type cannot come from the
    // name. "short" has 5 bytes, fewer than the 8 that precede the WEBP tag, and must fall through
    // to JPEG.
    for (const auto& [bytes, type] :
         {std::pair{"\x89PNG....", "image/png"}, {"RIFF....WEBP", "image/webp"}, {"short", "image/jpeg"}}) {
        test::write(wallpaper_dir(home.path()) / "sky-1.jpg", bytes);
        // Both leading slashes and the query have to be dropped for the file to be found. A failed
        // read gives an empty record, which the checks below then report.
        const auto file = read_wallpaper_file(home.path(), "//sky-1.jpg?v=2").value_or(WallpaperFile());
        EXPECT_EQ(file.content_type, type);
        EXPECT_EQ(file.bytes, bytes);
    }
}

TEST(WallpaperFile, RefusesOtherNamesThoughTheFileExists)
{
    const test::TempDir home;
    // The last name has 117 letters and 4 characters of suffix, 121 in all and one over the limit.
    const std::vector<std::string> names{
        "Sky.jpg", "a/b.jpg", "../up.jpg", "a.b.jpg", "sky.png", "a%20.jpg", std::string(117, 'a') + ".jpg"};
    for (const auto& name : names) {
        // Written first, because a missing file would give nothing as well and hide a name that
        // was wrongly accepted.
        test::write(wallpaper_dir(home.path()) / name, "image");
        EXPECT_FALSE(read_wallpaper_file(home.path(), "/" + name)) << name;
    }
}

} // namespace
} // namespace q7::app
