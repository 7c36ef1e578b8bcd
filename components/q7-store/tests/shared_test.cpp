/*
 * Checks how an instance shares folders, its server list and its game options with the others
 * through one common folder. Folders are merged and then linked, or kept in step by copying where
 * links fail; the server list and the options travel before and after play. The fixture's
 * `before_play` and `after_play` stand for the launcher's steps around a game, and a test writes
 * in between what the game or another instance would have changed.
 */
#include "q7-store/shared/folders.hpp"
#include "q7-store/shared/options.hpp"
#include "q7-store/tests/store_fixture.hpp"

namespace q7::store {
namespace {

using enum SharedFolder;
using testing::Pair;

class Sharing : public StoreFixture {
protected:
    SharedChange share(SharedFolder kind, bool on = true) { return must(set_shared(instances, "pack1", kind, on)); }
    SharedChange before_play()
    {
        auto change = must(link_shared_folders(paths, must(instances.load("pack1"))));
        // Marked only after the folders were brought into step, so the mark shows the list as the
        // game will find it, and `after_play` can tell a change of the game from one that came in
        // before.
        found = mark_server_list(paths, "pack1");
        return change;
    }
    SharedChange after_play() const
    {
        return must(sync_shared_folders_back(paths, must(instances.load("pack1")), found));
    }

    static void write_later(const fs::path& file, std::string_view bytes)
    {
        // An hour ahead, so that this file is the newer one whatever the clock's resolution.
        fs::last_write_time(test::write(file, bytes), fs::file_time_type::clock::now() + 1h);
    }

    // Creates the instance, and must stay above `own_packs`, which is built from it.
    fs::path game = paths.game_dir(create("Pack1").id);
    fs::path own_packs = game / "resourcepacks";
    fs::path common_packs = paths.common_dir() / "resourcepacks";
    /// The server list as the last play found it.
    ServerListMark found;
};

TEST_F(Sharing, AFolderIsMergedWithoutLossAndLinked)
{
    // One file of each kind: `a.zip` is only here, `b.zip` and `same/f` are alike on both sides,
    // and the other three differ or clash.
    for (const auto* file : {"a.zip", "b.zip", "c.tar.gz", ".hidden", "same/f", "x.y/f"}) {
        test::write(own_packs / file, "own");
    }
    for (const auto* file : {"c.tar.gz", "c (pack1).tar.gz", ".hidden", "x.y/f"}) {
        test::write(common_packs / file, "common");
    }
    test::write(common_packs / "b.zip", "own");
    test::write(common_packs / "same/f", "own");

    const auto change = share(resourcepacks);

    EXPECT_EQ(std::tie(change.mode, change.moved, change.same), std::tuple(ShareMode::link, 1, 2));
    // The instance's id goes before the whole ending ".tar.gz", and a 2 is added because "c
    // (pack1).tar.gz" is taken. A leading dot starts no ending, and a folder's name has none, so
    // both get the id at the end.
    EXPECT_THAT(change.renamed, ElementsAre(Pair(".hidden", ".hidden (pack1)"), Pair("c.tar.gz", "c (pack1 2).tar.gz"),
                                            Pair("x.y", "x.y (pack1)")));
    // The link is relative, three folders up from the game folder, so it still holds when the
    // whole data folder is moved.
    EXPECT_EQ(fs::read_symlink(own_packs), "../../../common/resourcepacks");
    EXPECT_EQ(test::read(own_packs / "x.y (pack1)/f"), "own");

    const auto files = test::files_below(common_packs);
    // Ending the sharing copies the common files back, with those of other instances, and leaves
    // the common folder as it was.
    EXPECT_EQ(share(resourcepacks, false).copied, files.size());
    EXPECT_FALSE(fs::is_symlink(own_packs));
    EXPECT_EQ(test::files_below(own_packs), files);
    EXPECT_EQ(test::files_below(common_packs), files);
}

TEST_F(Sharing, DeletingAnInstanceLeavesWhatItSharedWhole)
{
    test::write(own_packs / "a.zip", "a");
    share(resourcepacks);
    must(set_shared(instances, create("Other").id, resourcepacks, true));

    const auto status = must(shared_status(instances, "pack1"));
    EXPECT_EQ(json::compact(status.at(0)), R"({"kind":"resourcepacks","on":true,"mode":"link","others":["Other"]})");
    EXPECT_EQ(json::compact(status.at(4)), R"({"kind":"servers","on":false,"mode":null,"others":[]})");

    // The link has to go, not what it leads to: the other instance still reads its pack from
    // there.
    must(instances.remove("pack1"));
    EXPECT_EQ(test::read(paths.game_dir("other") / "resourcepacks/a.zip"), "a");
    EXPECT_FAILS(shared_status(instances, "pack1"), ErrorCode::not_found);
}

TEST_F(Sharing, WhatCannotBeListedIsNeitherMergedNorRemoved)
{
    test::write(own_packs, "a file where the folder should be");

    EXPECT_FAILS(set_shared(instances, "pack1", resourcepacks, true), ErrorCode::io);
    EXPECT_TRUE(fs::is_regular_file(own_packs));
    // The setting is stored only once the folder is shared, so a failure leaves the instance as it
    // was.
    EXPECT_TRUE(must(instances.load("pack1")).shared.empty());
}

TEST_F(Sharing, ALinkThatLeadsNowhereIsMendedBeforePlay)
{
    share(resourcepacks);
    fs::remove_all(paths.common_dir());
    fs::remove(own_packs);
    // The old link is exchanged for one to a folder that doesn't exist, and the common folder is
    // gone as well, so both have to be made anew.
    fs::create_directory_symlink(home / "moved-away", own_packs);

    before_play();

    EXPECT_TRUE(fs::equivalent(own_packs, common_packs));
}

TEST_F(Sharing, WithoutLinksAFolderIsKeptInStepByCopying)
{
    const test::ScopedEnv no_links("Q7_TEST_NO_LINK", "1");
    test::write(own_packs / "a.zip", "a");
    test::write(common_packs / "b.zip", "b");

    // `a.zip` moves to the common folder, which then holds two files, and both are copied into the
    // instance's own.
    EXPECT_EQ(json::compact(share(resourcepacks)),
              R"({"mode":"copy","moved":1,"same":0,"renamed":[],"copied":2,"keys":0,)"
              R"("note":"linkFailed: liên kết bị tắt bởi Q7_TEST_NO_LINK"})");

    write_later(own_packs / "a.zip", "newer here");
    test::write(common_packs / "deep/c.zip", "c");
    write_later(common_packs / "b.zip", "b");
    // Only `deep/c.zip` is copied. `b.zip` has a later date but the same bytes, and `a.zip` is
    // newer here, so it waits for `after_play`, which carries it over.
    EXPECT_EQ(before_play().copied, 1);
    EXPECT_EQ(after_play().copied, 1);
    EXPECT_EQ(test::read(own_packs / "deep/c.zip"), "c");
    EXPECT_EQ(test::read(common_packs / "a.zip"), "newer here");
}

TEST_F(Sharing, AServerListThatDiffersIsKeptAsideAndTheSharedOneTravels)
{
    const auto own = test::write(game / "servers.dat", "own");
    const auto common = test::write(paths.common_dir() / "servers.dat", "common");

    // The common list wins, and the instance's own is kept under another name, not lost. Sharing a
    // second time finds both alike.
    EXPECT_THAT(share(servers).renamed, ElementsAre(Pair("servers.dat", "servers.dat.before-sharing")));
    EXPECT_EQ(test::read(game / "servers.dat.before-sharing"), "own");
    EXPECT_EQ(share(servers).same, 1);

    test::write(own, "played");
    after_play();
    EXPECT_EQ(test::read(common), "played");
    test::write(common, "played elsewhere");
    before_play();
    EXPECT_EQ(test::read(own), "played elsewhere");
}

TEST_F(Sharing, TheNewerServerListIsKeptInEitherDirection)
{
    const auto common = test::write(paths.common_dir() / "servers.dat", "common");
    share(servers);
    const auto own = game / "servers.dat";

    // A game that outlived the launcher wrote its list, and nothing carried it back.
    write_later(own, "added in the game");
    before_play();
    EXPECT_EQ(test::read(own), "added in the game");
    EXPECT_EQ(test::read(common), "added in the game");

    // Another instance that shares the list carried its change back while this game ran and left the list alone.
    test::write(common, "added elsewhere");
    // The common list is now a minute newer, and the instance's own is unchanged since it was
    // marked, so nothing is carried over it.
    fs::last_write_time(common, fs::last_write_time(own) + 1min);
    after_play();
    EXPECT_EQ(test::read(common), "added elsewhere");
}

TEST_F(Sharing, AChangedServerListTravelsWhileTheCommonOneIsDatedLater)
{
    const auto common = paths.common_dir() / "servers.dat";
    write_later(common, "common");
    share(servers);
    const auto own = game / "servers.dat";
    const auto instance = must(instances.load("pack1"));

    // A clock set back, or files restored with their dates, leave the common list newer than any change.
    must(bring_shared_servers(paths, instance));
    test::write(own, "added in the launcher");
    must(carry_shared_servers_back(paths, instance));
    EXPECT_EQ(test::read(common), "added in the launcher");

    // The same again for play, where the mark taken by `before_play` shows that the game changed
    // the list.
    fs::last_write_time(common, fs::file_time_type::clock::now() + 1h);
    before_play();
    test::write(own, "added in the game");
    after_play();
    EXPECT_EQ(test::read(common), "added in the game");
}

TEST_F(Sharing, OnlyBindingsVolumesAndTheLanguageTravel)
{
    const auto own = test::write(game / "options.txt", "fov:90\r\nlang:vi_vn\nserver:\xff\nnote\nsoundCategory_a:1\n");
    const auto common = test::write(paths.common_dir() / "options.txt", "lang:de_de\nlang:en_us\nfov:1\n");

    EXPECT_EQ(share(options).keys, 2);
    // Of two lines with one key the last holds, so "en_us" stays, and it wins over the instance's
    // "vi_vn". The volume was missing and is added.
    EXPECT_EQ(test::read(common), "fov:1\nlang:en_us\nsoundCategory_a:1\n");
    // Lines that don't travel keep their values, even a byte that is no UTF-8 and a line without a
    // colon. Only the carriage return is dropped.
    EXPECT_EQ(test::read(own), "fov:90\nlang:en_us\nserver:\xff\nnote\nsoundCategory_a:1\n");
    // With equal dates neither side is the newer one, so the next play starts without a false
    // change.
    EXPECT_EQ(fs::last_write_time(own), fs::last_write_time(common));

    write_later(own, "lang:fr_fr\n");
    before_play();
    // The newer language goes to the common file first, then the volume missing here comes back
    // from it.
    EXPECT_EQ(test::read(own), "lang:fr_fr\nsoundCategory_a:1\n");
    test::write(own, "soundCategory_a:0\n");
    after_play();
    EXPECT_EQ(test::read(common), "fov:1\nlang:fr_fr\nsoundCategory_a:0\n");
}

TEST_F(Sharing, KeyBindingsReachOnlyAGameThatWritesThemTheSameWay)
{
    const auto common = test::write(home / "common.txt", "key_jump:key.space\nkey_use:key.e\n");
    // Each pair is a game's file before and after. A binding written as a number, or no binding at
    // all, leaves the file alone; one in the style "key.j" lets both common bindings in, the new
    // `key_use` too.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"key_jump:57\n", "key_jump:57\n"},
        {"fov:1\n", "fov:1\n"},
        {"key_jump:key.j\n", "key_jump:key.space\nkey_use:key.e\n"},
    };
    for (const auto& [before, after] : cases) {
        must(apply_options(common, test::write(home / "game.txt", before)));
        EXPECT_EQ(test::read(home / "game.txt"), after);
    }
}

TEST_F(Sharing, AnOptionsFileThatIsMissingOrUnreadableIsNotWritten)
{
    const auto common = test::write(home / "common.txt", "lang:en_us\n");
    const auto own = game / "options.txt";
    EXPECT_EQ(must(apply_options(common, own)), 0);
    EXPECT_FALSE(fs::exists(own));

    // A link to itself is there but can't be opened, unlike a missing file, so it is an error and
    // not zero keys.
    fs::create_symlink(own, own);
    EXPECT_FAILS(apply_options(common, own), ErrorCode::io);
    EXPECT_FAILS(merge_option_keys(common, own, ExistingKeys::overwrite), ErrorCode::io);
    EXPECT_TRUE(fs::is_symlink(own));
}

} // namespace
} // namespace q7::store
