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
    for (const std::string origin :
         {"app://localhost.example.com", "app://localhost:81", "app://localhost@x", "https://localhost", "null", ""}) {
        EXPECT_FALSE(is_app_url(origin + "/index.html")) << origin;
        EXPECT_FALSE(may_call_commands("POST", origin)) << origin;
    }
}

TEST(WallpaperFile, TakesItsTypeFromItsBytes)
{
    const test::TempDir home;
    for (const auto& [bytes, type] :
         {std::pair{"\x89PNG....", "image/png"}, {"RIFF....WEBP", "image/webp"}, {"short", "image/jpeg"}}) {
        test::write(wallpaper_dir(home.path()) / "sky-1.jpg", bytes);
        const auto file = read_wallpaper_file(home.path(), "//sky-1.jpg?v=2").value_or(WallpaperFile());
        EXPECT_EQ(file.content_type, type);
        EXPECT_EQ(file.bytes, bytes);
    }
}

TEST(WallpaperFile, RefusesOtherNamesThoughTheFileExists)
{
    const test::TempDir home;
    const std::vector<std::string> names{
        "Sky.jpg", "a/b.jpg", "../up.jpg", "a.b.jpg", "sky.png", "a%20.jpg", std::string(117, 'a') + ".jpg"};
    for (const auto& name : names) {
        test::write(wallpaper_dir(home.path()) / name, "image");
        EXPECT_FALSE(read_wallpaper_file(home.path(), "/" + name)) << name;
    }
}

} // namespace
} // namespace q7::app
