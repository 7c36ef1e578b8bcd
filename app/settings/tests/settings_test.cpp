/*
 * Checks the settings from both ends: how `settings.json` is loaded, kept aside and saved by the
 * store, and how a patch sent through the `set_settings` command is accepted or refused. The tests
 * share one file path in the home of the test app, and they read the file back after a change, so
 * that what counts is what reached the disk.
 */
#include "app/core/settings.hpp"
#include "app/tests/test_app.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/atomic_write.hpp"

namespace q7::app {
namespace {

using test::must;

class SettingsTest : public TestApp {
protected:
    // Takes the patch as raw JSON, so a test can send what a typed `SettingsPatch` could not
    // express, such as an explicit null.
    Result<json::Value> set(std::string_view patch)
    {
        return call("set_settings", json::Object{{"patch", must(json::parse(patch, "patch"))}});
    }

    fs::path file = home / "settings.json";
};

TEST_F(SettingsTest, ABadFileNeverStopsTheLauncher)
{
    // An empty text, a value of the wrong type or a repeated key costs the whole file, and the
    // defaults apply. An unknown choice or an extra key costs only itself. A channel without
    // `updateChannelChosen` is not taken over, and a heap size of 100 is loaded as it stands,
    // since only a patch brings it into range.
    const std::pair<const char*, Settings> cases[] = {
        {"", {}},
        {R"({"theme":"light","autoUpdate":"yes"})", {}},
        {R"({"theme":"light","theme":"light"})", {}},
        {R"({"theme":"light","crashReports":"often","extra":[]})", {.theme = "light"}},
        {R"({"updateChannel":"stable","defaultMemoryMb":100})", {.default_memory_mb = 100}},
        {R"({"updateChannel":"stable","updateChannelChosen":true})",
         {.update_channel = UpdateChannel::stable, .update_channel_chosen = true}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(json::compact(load_settings(test::write(file, text))), json::compact(expected)) << text;
    }
}

TEST_F(SettingsTest, AnUnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    // With `.bad` already taken, the damaged file has to go to `.bad-2`, and the older copy must
    // survive.
    test::write(os::path_with_suffix(file, ".bad"), "kept from before");
    test::write(file, R"({"theme":"light","autoUpdate":"yes"})");
    SettingsStore store(file);
    EXPECT_EQ(store.current(), Settings());
    // Loading alone changes nothing on disk. The damaged file is moved only when something is
    // about to replace it.
    EXPECT_EQ(test::read(file), R"({"theme":"light","autoUpdate":"yes"})");

    ASSERT_OK(store.select_instance("a"));
    // The second save finds a good file, so it must not set another copy aside.
    ASSERT_OK(store.select_instance("b"));
    EXPECT_EQ(test::read(os::path_with_suffix(file, ".bad")), "kept from before");
    EXPECT_EQ(test::read(os::path_with_suffix(file, ".bad-2")), R"({"theme":"light","autoUpdate":"yes"})");
    EXPECT_FALSE(fs::exists(os::path_with_suffix(file, ".bad-3")));
    EXPECT_EQ(load_settings(file).selected_instance, "b");

    // A file that the player took away before the first save leaves nothing to keep, and saving goes on.
    test::write(file, "{");
    SettingsStore gone(file);
    fs::remove(file);
    ASSERT_OK(gone.select_instance("c"));
    EXPECT_EQ(load_settings(file).selected_instance, "c");
}

TEST_F(SettingsTest, APatchIsSavedWholeOrNotAtAll)
{
    const std::pair<const char*, const char*> refused[] = {
        {R"({"theme":"Dark"})", "theme must be dark or light"},
        {R"({"language":"pt-BR"})", "unsupported language | language=pt-BR"},
        {R"({"theme":"light","crashReports":"often"})", "crash reports must be ask, always or never"},
        {R"({"bgId":"wallpapers:"})", "not a wallpaper"},
        {R"({"bgId":"skins:a"})", "not a wallpaper | id=skins:a"},
    };
    for (const auto& [patch, message] : refused) {
        EXPECT_FAILS(set(patch), ErrorCode::other, message);
    }
    // The third patch pairs a valid theme with a bad choice: the theme must not get through on its
    // own, neither in memory nor on disk.
    EXPECT_EQ(app.settings().current(), Settings());
    EXPECT_FALSE(fs::exists(file));

    // The null theme counts as absent. 100 is raised to 512, and naming a channel sets the mark
    // that it was chosen.
    ASSERT_OK(set(R"({"defaultMemoryMb":100,"updateChannel":"beta","bgId":"wallpapers:hills","theme":null})"));
    EXPECT_EQ(load_settings(file),
              (Settings{.default_memory_mb = 512, .update_channel_chosen = true, .bg_id = "wallpapers:hills"}));
    EXPECT_TRUE(must(set(R"({"defaultMemoryMb":0})"))["defaultMemoryMb"].is_null());
}

TEST_F(SettingsTest, OverlappingChangesAllCount)
{
    // Each change reads the value and adds one. If two of them worked from the same old value, one
    // step would be lost and the sum would end below 32.
    parallel_for(32, 8, [&](std::size_t) {
        EXPECT_OK(app.settings().change([](Settings& settings) -> Result<void> {
            settings.default_memory_mb = settings.default_memory_mb.value_or(0) + 1;
            return {};
        }));
    });
    EXPECT_EQ(load_settings(file).default_memory_mb, 32);
}

} // namespace
} // namespace q7::app
