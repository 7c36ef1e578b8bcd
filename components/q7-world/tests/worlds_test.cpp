/*
 * Tests world folders from listing and creation to backup, restore, copy and deletion, on real
 * files in a temporary folder. `Worlds` lays out an instance and a backup folder beside it, and
 * `put_world` writes a minimal world into it. Many tests end by listing what is on disk, since a
 * failed operation must leave neither half a world nor half an archive. Some archives are made
 * first and then altered byte by byte, to get content that the writer does not produce.
 */
#include "q7-archive/zip_writer.hpp"
#include "q7-base/threads.hpp"
#include "q7-world/backups.hpp"
#include "q7-world/nbt.hpp"
#include "q7-world/new_world.hpp"
#include "q7-world/saves.hpp"
#include "q7-world/world_info.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <unistd.h>

#include <algorithm>

namespace q7::world {
namespace {

using test::must;
using Names = std::vector<std::string>;

/// Root reads every file whatever its mode, so a test of a file that cannot be read gives that right up meanwhile.
class WithoutRootsRights {
public:
    explicit WithoutRootsRights(const fs::path& open_to_all)
    {
        // Without root there is nothing to give up, and modes already count.
        if (geteuid() == 0) {
            // Opens folders only, as the other user has to create files in them. The files keep
            // their modes, on which the test depends.
            for (const auto& entry : fs::recursive_directory_iterator(open_to_all)) {
                if (entry.is_directory()) {
                    fs::permissions(entry.path(), fs::perms::all);
                }
            }
            // The iterator does not visit the top folder itself. All of this comes before the
            // switch, after which the modes of root's files could no longer be changed.
            fs::permissions(open_to_all, fs::perms::all);
            // Changes the effective user only; the real one stays root, which lets the destructor
            // switch back.
            dropped_ = seteuid(nobody) == 0;
        }
    }
    ~WithoutRootsRights()
    {
        // Left alone if the switch never happened or failed.
        if (dropped_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    // A copy would switch the user back while the first object still counts on the change.
    WithoutRootsRights(const WithoutRootsRights&) = delete;
    WithoutRootsRights& operator=(const WithoutRootsRights&) = delete;

    /// Whether another user can reach `dir` at all.
    static bool can_reach(const fs::path& dir)
    {
        // Starts at the parent, because the constructor opens `dir` itself. A folder above it that
        // others may not enter blocks the way.
        for (auto above = dir.parent_path(); !above.empty() && above != above.root_path();
             above = above.parent_path()) {
            if ((fs::status(above).permissions() & fs::perms::others_exec) == fs::perms::none) {
                // Matters to root alone: anyone else keeps their own user and needs no such way.
                return geteuid() != 0;
            }
        }
        return true;
    }

private:
    static constexpr uid_t nobody = 65534;
    bool dropped_ = false;
};

/// Bytes that Deflate leaves as they are, so they can be found in an archive.
std::string incompressible(std::size_t size)
{
    std::string bytes;
    for (std::uint32_t state = 1; bytes.size() < size;) {
        // Always the same bytes, as the state starts at 1. The first state is 1,103,527,590, whose
        // top byte is 65, "A". The top byte is taken because the low bits of such a generator
        // repeat soon.
        state = (state * 1'103'515'245U) + 12'345U;
        bytes += static_cast<char>(state >> 24U);
    }
    return bytes;
}

/// Where a central directory entry keeps the file type of its Unix mode.
constexpr std::size_t external_mode_high_byte = 41;

class Worlds : public testing::Test {
protected:
    void put_world(const std::string& dir, const NbtCompound& data = {})
    {
        test::write(saves / dir / "level.dat", write_nbt(NbtCompound{{"Data", data}}, Compression::gzip));
    }

    // Declared first, since the paths below are built from it in this order.
    test::TempDir root;
    fs::path game = root / "game";
    fs::path saves = game / "saves";
    fs::path backups = root / "backups";
};

TEST_F(Worlds, ListsTheLastPlayedFirstAndCountsTheBroken)
{
    // 4 is no known game mode and has to read as survival. Without `LastPlayed` the world comes
    // last.
    put_world("never", {{"GameType", 4}});
    // Played at the same time as "a", so the name decides between them. The mode is a byte here,
    // not the usual integer, and hardcore sits in a nested compound.
    put_world("b",
              {{"LastPlayed", 5}, {"GameType", NbtByte{3}}, {"difficulty_settings", NbtCompound{{"hardcore", 1}}}});
    put_world("a", {{"LastPlayed", 5}});
    test::write(saves / "a/icon.png", "png");
    test::write(saves / "broken/level.dat", "junk");
    // A folder without `level.dat` is no world, and is not counted as a broken one either.
    test::write(saves / "no world/file", "");
    // A link back to `saves` would add the other worlds to the size, or never end, if it were
    // followed.
    fs::create_directory_symlink(saves, saves / "b/loop");

    const auto [worlds, broken] = list_worlds_in(game);
    ASSERT_EQ(worlds.size(), 3);
    EXPECT_EQ((Names{worlds[0].dir, worlds[1].dir, worlds[2].dir}), (Names{"a", "b", "never"}));
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(worlds[0].icon, "data:image/png;base64,cG5n");
    EXPECT_TRUE(worlds[1].hardcore);
    EXPECT_EQ(worlds[1].game_mode, GameMode::spectator);
    EXPECT_EQ(worlds[1].size_bytes, fs::file_size(saves / "b/level.dat"));
    EXPECT_EQ(worlds[2].game_mode, GameMode::survival);
}

TEST_F(Worlds, ANewWorldHasItsSeedInTheLayoutOfItsVersion)
{
    // One beyond 2^53 in size, which a double cannot hold: a seed that passed through one would
    // come out changed.
    constexpr std::int64_t seed = -9'007'199'254'740'993;
    // The flags tell whether the settings are in `level.dat`, whether the seed is repeated in a
    // dimension's generator, and whether there is a separate settings file.
    const struct {
        std::int32_t data_version;
        bool in_level, in_generator, in_own_file;
    } layouts[] = {{1343, false, false, false},
                   {2730, true, true, false},
                   {3465, true, false, false},
                   {4750, true, false, true},
                   {4800, false, false, true}};
    for (const auto& [data_version, in_level, in_generator, in_own_file] : layouts) {
        const auto world =
            saves / must(create_world(game, {"Über!", "1.x", seed, data_version, GameMode::creative, true}));
        const auto settings = must(read_nbt_file(world / "level.dat"))["Data"]["WorldGenSettings"];
        EXPECT_EQ(settings["generate_features"].flag(), in_level) << data_version;
        EXPECT_EQ(settings["dimensions"]["minecraft:the_end"]["generator"]["seed"].exists(), in_generator);
        EXPECT_EQ(fs::exists(world / world_gen_settings_file), in_own_file);
    }
    for (const auto& world : list_worlds_in(game).worlds) {
        // The listing must find the seed in each layout, and gives it as text.
        EXPECT_EQ(world.seed, std::to_string(seed)) << world.dir;
        EXPECT_EQ(world.name, "Über!");
        EXPECT_TRUE(world.game_mode == GameMode::creative && world.cheats && !world.hardcore);
    }
    // Five worlds of one name were made, so the fifth folder carries a 5.
    EXPECT_TRUE(fs::exists(saves / "_ber_ (5)"));
    // The cut at 48 leaves a blank at the end, which has to go: 47 letters remain.
    EXPECT_EQ(plain_world_folder(std::string(47, 'a') + " b"), std::string(47, 'a'));
    EXPECT_FAILS(create_world(game, {.version = "1.8.9"}), ErrorCode::unsupported, "version=1.8.9");

    ASSERT_OK(archive::write_zip(root / "client.jar", {{"version.json", std::string(R"({"world_version":3465})")}}));
    EXPECT_EQ(world_data_version("1.20.1", root / "client.jar"), 3465);
    // There is no such jar, yet the version alone is enough for this number.
    EXPECT_EQ(world_data_version("1.12.2", root / "none.jar"), 1343);
}

TEST(Seeds, AreReadAsTheGameReadsThem)
{
    // Text that is no number is hashed as Java hashes a string: "abc" is 97 * 961 + 98 * 31 + 99 =
    // 96354. The emoji counts as two UTF-16 units, 55357 * 31 + 56832 = 1772899, and the long word
    // overflows to the lowest 32-bit value. Blank text means no seed.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {" ", std::nullopt}, {" +7 ", 7}, {"-7", -7}, {"abc", 96354}, {"polygenelubricants", -2147483648},
        {"😀", 1772899},
    };
    for (const auto& [typed, seed] : cases) {
        EXPECT_EQ(seed_from_text(typed), seed) << typed;
    }
}

TEST_F(Worlds, RestoresAndCopiesBesideTheOriginal)
{
    put_world("A__B");
    // Names that are legal here but would trouble another system; they must come through
    // unchanged. The lock file and the link made below are not among them, as neither may be
    // carried over.
    const Names odd{"a:b/aux.dat", "back\\slash", "level.dat"};
    test::write(saves / "A__B" / odd[0], "x");
    test::write(saves / "A__B" / odd[1], "y");
    test::write(saves / "A__B/session.lock", "");
    fs::create_symlink("level.dat", saves / "A__B/link");

    // The trailing slash is dropped from the name.
    const auto backup = must(backup_world_zip(backups, game, "A__B/"));
    EXPECT_EQ(backup.world, "A__B");
    Names restored(2);
    // Two at once, to show that they never take the same name. Which of them gets (2) is open,
    // hence the sorting.
    parallel_for(2, 2, [&](std::size_t n) { restored[n] = must(restore_world_backup(backups, game, backup.file)); });
    std::ranges::sort(restored);
    EXPECT_EQ(restored, (Names{"A__B (2)", "A__B (3)"}));
    EXPECT_EQ(copy_world_dir(game, "A__B/", game), "A__B (4)");
    for (const auto* copy : {"A__B (2)", "A__B (3)", "A__B (4)"}) {
        EXPECT_EQ(test::files_below(saves / copy), odd) << copy;
    }

    EXPECT_FAILS(copy_world_dir(game, "missing", game), ErrorCode::not_found);
    EXPECT_FAILS(delete_world_dir(game, "A__B/a"), ErrorCode::unsafe_path, "single name");
    EXPECT_FAILS(delete_world_dir(game, ".."), ErrorCode::unsafe_path);
    EXPECT_OK(delete_world_dir(game, "A__B"));
    // Just the three copies: the original is gone, and no staging folder was left.
    EXPECT_EQ(must(os::list_dir(saves)).size(), 3);
}

TEST_F(Worlds, ALinkInAnotherMakersBackupIsLeftOut)
{
    ASSERT_OK(archive::write_zip(backups / "theirs.zip",
                                 {{"World/level.dat", std::string("a")}, {"World/home", std::string("/home")}}));
    // The second entry's mode becomes that of a symbolic link, as Info-ZIP writes one.
    auto bytes = test::read(backups / "theirs.zip");
    // The signature of a central directory entry. The search for the second starts one byte after
    // the first.
    const auto second = bytes.find("PK\1\2", bytes.find("PK\1\2") + 1);
    ASSERT_NE(second, std::string::npos);
    // The high byte of the mode 0xA1FF, a symbolic link.
    bytes[second + external_mode_high_byte] = static_cast<char>(0xA1);
    test::write(backups / "theirs.zip", bytes);

    EXPECT_EQ(must(restore_world_backup(backups, game, "theirs.zip")), "World");
    // The link is missing, but the rest of the archive was restored.
    EXPECT_EQ(test::files_below(saves / "World"), Names{"level.dat"});
}

TEST_F(Worlds, AFileThatCannotBeReadFailsTheBackup)
{
    if (!WithoutRootsRights::can_reach(root.path())) {
        GTEST_SKIP() << "no other user can reach " << root.path();
    }
    put_world("A");
    const auto region = test::write(saves / "A/region/r.0.0.mca", "x");
    fs::permissions(region, fs::perms::none);
    // An older backup, which the failed one must leave alone.
    test::write(backups / "A__1.zip", "");
    {
        // The block ends the change of user before the folders are looked at below.
        const WithoutRootsRights as_others(root.path());
        EXPECT_FAILS(backup_world_zip(backups, game, "A"), ErrorCode::io, "r.0.0.mca");
        // The error names the folder that the copy would have become, not the hidden one it was
        // made in.
        EXPECT_EQ(copy_world_dir(game, "A", game).error().detail("path"), (saves / "A (2)").native());
    }
    EXPECT_EQ(must(os::list_dir(saves)).size(), 1);
    EXPECT_EQ(test::files_below(backups), Names{"A__1.zip"});
}

TEST_F(Worlds, PruningKeepsTheNewBackupWhenTheClockWentBack)
{
    put_world("A");
    // Dated in the year 3000, so by name these are newer than a backup made now. "A__B__1.zip"
    // starts like a backup of "A" but belongs to "A__B", and "backup.zip" belongs to no world.
    for (const auto* file : {"A__30000101-1.zip", "A__30000101-2.zip", "A__30000101-3.zip", "A__30000101-4.zip",
                             "A__30000101-5.zip", "A__B__1.zip", "backup.zip"}) {
        test::write(backups / file, "");
    }
    std::stop_source quit;
    // Stopped before it starts: the backup must fail, and nothing may be pruned for it.
    quit.request_stop();
    EXPECT_FALSE(backup_world_zip(backups, game, "A", quit.get_token()));
    EXPECT_EQ(test::files_below(backups).size(), 7);

    const auto made = must(backup_world_zip(backups, game, "A"));
    // Five backups of "A" remain, the new one among them although it sorts as the oldest; "-1" had
    // to go in its place.
    EXPECT_EQ(test::files_below(backups),
              (Names{made.file, "A__30000101-2.zip", "A__30000101-3.zip", "A__30000101-4.zip", "A__30000101-5.zip",
                     "A__B__1.zip", "backup.zip"}));
}

TEST_F(Worlds, ABadBackupWritesNothing)
{
    // The first entry of each archive is in order, so the fault lies in the second: a path that
    // leads out, another top folder, or a file with the name of the world's own folder.
    const std::pair<const char*, ErrorCode> second_entries[] = {
        {"../x", ErrorCode::unsafe_path},      {"World/../../x", ErrorCode::unsafe_path},
        {"/x", ErrorCode::unsafe_path},        {"World\\..\\x", ErrorCode::unsafe_path},
        {"Other/level.dat", ErrorCode::parse}, {"World", ErrorCode::parse},
    };
    for (const auto& [name, code] : second_entries) {
        ASSERT_OK(
            archive::write_zip(backups / "bad.zip", {{"World/level.dat", std::string("a")}, {name, std::string("b")}}));
        EXPECT_FAILS(restore_world_backup(backups, game, "bad.zip"), code) << name;
    }
    EXPECT_FAILS(restore_world_backup(backups, game, "../bad.zip"), ErrorCode::unsafe_path);

    // Damage that shows only once the first file is out.
    const auto region = incompressible(4096);
    ASSERT_OK(archive::write_zip(backups / "bad.zip", {{"World/level.dat", std::string("a")}, {"World/r", region}}));
    auto damaged = test::read(backups / "bad.zip");
    // Looked for by its content, which works because these bytes are not compressed. The place is
    // in the middle of the file, well after the first entry.
    const auto at = damaged.find(region.substr(2048, 64));
    ASSERT_NE(at, std::string::npos);
    // One byte inverted is enough for the checksum to differ.
    damaged[at] = static_cast<char>(~damaged[at]);
    test::write(backups / "bad.zip", damaged);
    EXPECT_FALSE(restore_world_backup(backups, game, "bad.zip"));
    // Not even the first file, which was unpacked without an error, may be left.
    EXPECT_EQ(test::files_below(root.path()), Names{"backups/bad.zip"});
}

} // namespace
} // namespace q7::world
