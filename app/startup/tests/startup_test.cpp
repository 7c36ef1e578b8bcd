#include "app/startup/data_dir.hpp"
#include "app/startup/splash_look.hpp"
#include "app/startup/startup.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::app {
namespace {

class DataFolder : public testing::Test {
protected:
    static std::pair<fs::path, DataDirSource> chosen()
    {
        const auto dir = test::must(resolve_data_dir());
        return {dir.path, dir.source};
    }

    test::TempDir root;
    test::ScopedEnv data_home{"XDG_DATA_HOME", root.path()};
    test::ScopedEnv home{"Q7_HOME", ""};
    fs::path default_dir = root / "KVNLauncher";
};

TEST(TestPanic, WaitsAnyUnsignedNumberOfMilliseconds)
{
    const std::pair<std::string_view, std::optional<Duration>> cases[] = {
        {"1500", 1500ms},
        {"+1500", 1500ms},
        {"4294967296", Duration(4294967296)},
        {"18446744073709551615", std::chrono::duration_cast<Duration>(std::chrono::years(100))},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {"++1", std::nullopt},
        {" 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, delay] : cases) {
        EXPECT_EQ(test_panic_delay(text), delay) << text;
    }
}

TEST_F(DataFolder, FollowsOnlyAPointerToAnExistingFolder)
{
    const auto moved = root / "moved";
    const auto file = test::write(moved / "file", "");
    for (const auto& broken : {fs::path(), fs::path("."), root / "gone", file}) {
        test::write(default_dir / data_pointer_file, broken.native());
        EXPECT_EQ(chosen(), std::pair(default_dir, DataDirSource::default_)) << broken;
    }

    test::write(default_dir / data_pointer_file, "  " + moved.native() + "\r\n");
    EXPECT_EQ(chosen(), std::pair(moved, DataDirSource::pointer));

    const test::ScopedEnv fixed("Q7_HOME", default_dir);
    EXPECT_EQ(chosen(), std::pair(default_dir, DataDirSource::env));
}

TEST_F(DataFolder, LiesBesideAPortableLauncherUnlessOneIsGiven)
{
    test::write(root / "installed" / "kvn-portable.txt" / "a-folder-is-no-marker", "");
    EXPECT_FALSE(setup_portable_mode(root / "installed"));
    EXPECT_EQ(chosen().first, default_dir);

    test::write(root / "stick" / "kvn-portable.txt", "");
    EXPECT_EQ(setup_portable_mode(root / "stick"), root / "stick" / "data");
    EXPECT_EQ(chosen().first, root / "stick" / "data");

    const test::ScopedEnv fixed("Q7_HOME", root / "given");
    EXPECT_TRUE(setup_portable_mode(root / "stick"));
    EXPECT_EQ(chosen().first, root / "given");
}

TEST_F(DataFolder, GivesTheSplashItsThemeAndLanguage)
{
    const std::vector<std::tuple<std::string, bool, std::string>> cases{
        {R"({"theme":"light","language":"fr"})", true, "Démarrage…"},
        {R"({"theme":"Light","language":"auto"})", false, "Wird gestartet…"},
        {R"({"theme":1,"language":"fr-FR"})", false, "Starting…"},
        {"not JSON", false, "Wird gestartet…"},
    };
    for (const auto& [settings, light, status] : cases) {
        test::write(default_dir / "settings.json", settings);
        const auto look = splash_look(read_raw_settings(), "de_DE.UTF-8");
        EXPECT_EQ(look.light, light) << settings;
        EXPECT_EQ(look.status, status) << settings;
    }
}

} // namespace
} // namespace q7::app
