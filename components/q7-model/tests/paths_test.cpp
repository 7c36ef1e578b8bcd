/*
 * Covers the path and name rules: which relative paths are accepted and in what form, why others
 * are refused, how slugs are cut down, where the data folder lies and when two paths count as the
 * same. The tables pair an input with its expected text, so a new rule usually needs just a new
 * row.
 */
#include "q7-model/paths.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-model/slug.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7 {
namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(RelPath, IsNormalised)
{
    // The last names come close to Windows device names or hidden files but must pass: com10 has
    // two digits, and conin.txt is not con.
    const Cases cases{
        {"mods\\a.jar", "mods/a.jar"}, {"a//b/", "a/b"}, {"com10", "com10"},
        {"conin.txt", "conin.txt"},    {"COM0", "COM0"}, {".hidden/Đồ án", ".hidden/Đồ án"},
    };
    for (const auto& [text, normal] : cases) {
        EXPECT_EQ(test::must(normalize_rel_path(text)).str(), normal);
    }
    EXPECT_EQ(fs::path("/game") / RelPath::trusted("mods/a.jar"), "/game/mods/a.jar");
}

TEST(RelPath, IsRefusedForTheFirstReasonThatApplies)
{
    // Several rows break two rules, which fixes the order of the checks. For example, C:\.. has a
    // drive and a parent step, and the drive is reported.
    const Cases cases{
        {"", "rỗng"},
        {"c:\tx", "có ký tự điều khiển"},
        {"a\u0085", "có ký tự điều khiển"},
        {"/etc", "đường dẫn tuyệt đối"},
        {"\\a:", "đường dẫn tuyệt đối"},
        {"C:\\..", "có ổ đĩa hoặc dấu ':'"},
        {"a/./b", "có '.'"},
        {"a\\..\\b", "có '..'"},
        {"a./b", "thành phần kết thúc bằng dấu chấm hoặc khoảng trắng"},
        {"a/b ", "thành phần kết thúc bằng dấu chấm hoặc khoảng trắng"},
        {"what?", "ký tự cấm trên Windows"},
        {"a/Nul", "tên thiết bị Windows"},
        {"lpt9.tar.gz", "tên thiết bị Windows"},
    };
    // The bar after the reason pins its end, so a longer reason would not match.
    for (const auto& [text, reason] : cases) {
        EXPECT_FAILS(normalize_rel_path(text), ErrorCode::unsafe_path, "unsafe path: " + reason + " |") << text;
    }
    // The leading combining mark and the zero-width space are invisible or misleading in a message
    // and must be escaped; the plain é stays readable.
    EXPECT_EQ(normalize_rel_path("\u0301C:\\it's\n\u200bé").error().detail("path"), R"(\u{301}C:\\it\'s\n\u{200b}é)");
}

TEST(Slug, KeepsOnlyWhatIsSafeInAFolderName)
{
    // Inner underscores are kept as they are, and a name with nothing usable gets the fallback.
    const Cases cases{{"My Pack!", "my-pack"}, {"--A__b--", "a__b"}, {"Đồ án", "n"}, {"../..", "instance"}};
    for (const auto& [name, slug] : cases) {
        EXPECT_EQ(slugify(name), slug);
    }
}

TEST(DataHome, IsTheOverrideMadeAbsoluteElseInTheUsersDataFolder)
{
    const test::ScopedEnv user_data("XDG_DATA_HOME", "/data");
    // An empty override counts as none, so the first row falls through to the user's data folder.
    for (const auto& [value, home] : Cases{{"", "/data/KVNLauncher"}, {"here", fs::current_path() / "here"}}) {
        const test::ScopedEnv chosen("Q7_HOME", value);
        EXPECT_EQ(test::must(data_home()), home);
    }
}

TEST(PathKey, SeesThroughLinksButNotThroughLetterCase)
{
    const test::TempDir dir;
    fs::create_directory(dir / "Games");
    fs::create_directory_symlink("Games", dir / "link");

    // The last component does not exist yet, so links must be resolved in the part that does; the
    // trailing slash must not matter.
    EXPECT_EQ(normalize_path_key(dir / "link/new/"), normalize_path_key(dir / "Games/new"));
    EXPECT_NE(normalize_path_key(dir / "games"), normalize_path_key(dir / "Games"));
}

} // namespace
} // namespace q7
