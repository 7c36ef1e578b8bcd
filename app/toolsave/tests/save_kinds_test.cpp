#include "app/toolsave/save_kinds.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::app {
namespace {

using test::must;

testing::AssertionResult refused(const Result<std::string>& result, std::string_view code, std::string_view message)
{
    if (result) {
        return testing::AssertionFailure() << "accepted as " << *result;
    }
    if (result.error().message != message || result.error().context.at("save_error") != code ||
        result.error().context.at("reason") != "save_" + std::string(code)) {
        return testing::AssertionFailure() << result.error().to_string();
    }
    return testing::AssertionSuccess();
}

TEST(SaveNames, AreCleanedAndMustCarryTheKindsExtension)
{
    const struct {
        std::string_view name, kind, cleaned;
    } accepted[] = {
        {"report.PNG", "image", "report.PNG"},
        {"  ..my..map...zip. ", "datapack", "my.map.zip"},
        {"a/b\\c:d*e?f\"g<h>i|j.nbs", "song", "abcdefghij.nbs"},
        {"com5.zip", "resourcepack", "com5.zip"},
        {"", "command", ""},
    };
    for (const auto& [name, kind, cleaned] : accepted) {
        EXPECT_EQ(must(clean_save_name(name, kind)), cleaned) << name;
    }

    const auto wrong_type = clean_save_name("report.png.exe", "image");
    EXPECT_TRUE(refused(wrong_type, "rejected", "file type does not match"));
    EXPECT_EQ(wrong_type.error().context.at("name"), "report.png.exe");
    EXPECT_TRUE(refused(clean_save_name(".jar", "mod"), "rejected", "file type does not match"));
    EXPECT_TRUE(refused(clean_save_name("CON.zip", "resourcepack"), "rejected", "reserved file name"));
    EXPECT_TRUE(refused(clean_save_name("con.backup.zip", "resourcepack"), "rejected", "reserved file name"));
    EXPECT_TRUE(refused(clean_save_name("x.jar", "Mod"), "bad_kind", "unknown kind"));
}

TEST(SaveNames, LongNamesKeepTheirExtensionAndFitTheFileSystem)
{
    EXPECT_EQ(must(clean_save_name(std::string(194, 'a') + ".schem", "schematic")), std::string(114, 'a') + ".schem");

    // A hundred characters of four bytes each pass 255 bytes, and the part file's name could not be made.
    std::string faces;
    for (int count = 0; count < 100; ++count) {
        faces += "\U0001F600";
    }
    const auto wide = must(clean_save_name(faces + ".nbs", "song"));
    EXPECT_TRUE(wide.ends_with(".nbs"));
    EXPECT_LE(wide.size() + std::string_view(". (9999).q7part").size(), 255U);
}

TEST(SaveNames, UniqueNamesCountUpPastWhatTheFolderHolds)
{
    test::TempDir dir;
    for (const auto* name : {"song.nbs", "song (2).nbs", "song (3).nbs", "tp.mcfunction", ".hidden"}) {
        test::write(dir.path() / name, "x");
    }
    EXPECT_EQ(unique_file_name(dir.path(), "song.nbs", false), "song (4).nbs");
    EXPECT_EQ(unique_file_name(dir.path(), "tp.mcfunction", true), "tp-2.mcfunction");
    EXPECT_EQ(unique_file_name(dir.path(), ".hidden", false), ".hidden (2)");
    EXPECT_EQ(unique_file_name(dir.path(), "new.nbs", false), "new.nbs");
}

TEST(SaveNames, FunctionNamesAreWhatTheGameAccepts)
{
    EXPECT_EQ(must(function_file_name("Build Tower (2).McFunction")), "build_tower_2.mcfunction");
    EXPECT_EQ(must(function_file_name("___.mcfunction")), "function.mcfunction");
    EXPECT_TRUE(refused(function_file_name("tower.txt"), "rejected", "file type does not match"));
}

TEST(SaveTargets, FollowTheGameVersion)
{
    const struct {
        std::string_view version;
        std::uint32_t format;
    } formats[] = {{"1.20.4", 26}, {"1.20.5", 41}, {"1.20", 15},  {"1.21.5", 71},   {"1.21.10", 81},
                   {"1.12.2", 94}, {"b1.7.3", 94}, {"1.16.5", 6}, {"1.21-rc1", 48}, {"1.20.1.1", 41}};
    for (const auto& [version, format] : formats) {
        EXPECT_EQ(pack_format_for_version(version), format) << version;
    }

    const std::optional<std::string> world = "W";
    EXPECT_EQ(must(target_folder_for_kind("function", world, "1.20.6")),
              "saves/W/datapacks/korvane-tools/data/korvane/functions");
    for (const auto* version : {"1.21", "1.21.4", "24w14a"}) {
        EXPECT_EQ(must(target_folder_for_kind("function", world, version)),
                  "saves/W/datapacks/korvane-tools/data/korvane/function")
            << version;
    }
    EXPECT_EQ(must(target_folder_for_kind("structure", world, "1.21")), "saves/W/generated/minecraft/structures");
    EXPECT_EQ(must(target_folder_for_kind("banner", std::nullopt, "1.21")), "screenshots/korvane");
    EXPECT_TRUE(refused(target_folder_for_kind("datapack", std::string("a/b"), "1.21"), "rejected", "bad world name"));
    EXPECT_TRUE(refused(target_folder_for_kind("datapack", std::nullopt, "1.21"), "rejected", "pick a world first"));
    EXPECT_TRUE(refused(target_folder_for_kind("bedrock", std::nullopt, "1.21"), "bad_kind", "unknown kind"));
}

} // namespace
} // namespace q7::app
