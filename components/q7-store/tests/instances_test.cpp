/*
 * Checks how instances are kept on disk, one folder with a JSON record for each id: how ids are
 * given out, listed, changed, removed and duplicated. The tests work on real folders below a
 * temporary home and compare what the store reports with the files that remain. Several write
 * records or stray files by hand, to show what the store does with folders it did not make itself.
 */
#include "q7-base/threads.hpp"
#include "q7-store/tests/store_fixture.hpp"

namespace q7::store {
namespace {

class Instances : public StoreFixture {
protected:
    // For changes that cannot fail themselves; an error from loading or saving still ends the test
    // through `must`.
    void edit(std::string_view id, const std::function<void(Instance&)>& change)
    {
        must(instances.change(id, [&](Instance& instance) -> Result<void> {
            change(instance);
            return {};
        }));
    }

    std::vector<std::string> listed_ids() const
    {
        std::vector<std::string> ids;
        // The list is named in the loop's own initializer so that it outlives the iteration over
        // its instances.
        for (const auto list = must(instances.load_all()); const auto& instance : list.instances) {
            ids.push_back(instance.id);
        }
        return ids;
    }
};

TEST_F(Instances, AreListedLastPlayedFirstAndBrokenOnesApart)
{
    EXPECT_THAT(listed_ids(), IsEmpty());
    for (const auto* name : {"yesterday", "last week", "old", "young"}) {
        create(name);
    }
    edit("yesterday", [](Instance& instance) { instance.last_played = now() - 24h; });
    edit("last-week", [](Instance& instance) { instance.last_played = now() - 168h; });
    // Neither "old" nor "young" was played, so the time of creation decides, the newer one first.
    // Without the hour taken off, the two would lie too close together to show it.
    edit("old", [](Instance& instance) { instance.created -= 1h; });
    const auto broken = test::write(paths.instance_json_path("broken"), "{");
    test::write(paths.game_dir("no-record") / "options.txt", "");
    // The copied record still says "old" while its folder is named "Old". This needs a file system
    // that tells the two apart.
    fs::copy(paths.instance_dir("old"), paths.instance_dir("Old"));

    EXPECT_THAT(listed_ids(), ElementsAre("yesterday", "last-week", "young", "old"));
    const auto left_out = must(instances.load_all()).errors;
    // Two errors for three odd folders: "no-record" has no record to read and is passed over
    // silently.
    ASSERT_EQ(left_out.size(), 2U);
    EXPECT_EQ(left_out[0].message, R"(the folder "Old" of instances is left out: an instance's folder is named by its )"
                                   R"(id, such as "old")");
    EXPECT_EQ(left_out[1].detail("source"), broken.native());
    // The argument is brought into the form of an id first, so "Last Week" finds "last-week" and
    // gives its name. What can't be loaded comes back as it was typed.
    EXPECT_EQ(instances.name_or_id("Last Week"), "last week");
    EXPECT_EQ(instances.name_or_id("Broken"), "Broken");
}

TEST_F(Instances, EachOfManyMadeAtOnceGetsAnIdOfItsOwn)
{
    constexpr std::size_t count = 12;
    parallel_for(count, count, [&](std::size_t) { create("My Pack"); });

    EXPECT_EQ(listed_ids().size(), count);
    // The first gets the plain id and the others a number from 2 on, so twelve packs end at
    // "my-pack-12" without a gap.
    EXPECT_TRUE(instances.exists("my-pack") && instances.exists("my-pack-12"));
    // Windows keeps "con" for a device, so that id is passed over even though nobody has it.
    EXPECT_EQ(create("Con").id, "con-2");

    // This reservation is a temporary and ends with the statement, which frees the id again for
    // the next line. The one held below stays in force, so `create` has to move on to "dropped-2".
    EXPECT_EQ(instances.reserve_id("dropped").id(), "dropped");
    const auto held = instances.reserve_id("dropped");
    EXPECT_EQ(held.id(), "dropped");
    EXPECT_EQ(create("dropped").id, "dropped-2");
}

TEST_F(Instances, OverlappingChangesAreAllKept)
{
    constexpr std::size_t count = 40;
    create("a");
    // Each call loads, adds one and saves. Were two of them to load the same record, one addition
    // would be lost and the sum would stay below 40.
    parallel_for(count, count, [&](std::size_t) { edit("a", [](Instance& instance) { ++instance.play_seconds; }); });

    EXPECT_EQ(must(instances.load("a")).play_seconds, count);
}

TEST_F(Instances, AChangeThatFailsOrCouldNotBeReadBackSavesNothing)
{
    const auto before = create("a");
    // Applies the change and then reports `outcome`. The default 1 stands for success, so an
    // attempt that fails without a given error was turned down after the callback, when the record
    // was to be saved.
    const auto attempt = [&](const std::function<void(Instance&)>& change, const Result<int>& outcome = 1) {
        return instances.change("a", [&](Instance& instance) {
            change(instance);
            return outcome;
        });
    };

    EXPECT_FAILS(attempt([](Instance& instance) { instance.name = "b"; }, ErrorInfo::stopped()), ErrorCode::other);
    // The new content entry has an empty path, which is refused as a place for a file.
    EXPECT_FAILS(attempt([](Instance& instance) { instance.content.emplace_back(); }), ErrorCode::unsafe_path);
    EXPECT_FAILS(attempt([](Instance& instance) { instance.java = JavaPath{"/\xff"}; }), ErrorCode::parse, "UTF-8");
    EXPECT_EQ(must(instances.load("a")), before);
}

TEST_F(Instances, AStoredIdNeverLeadsASaveElsewhere)
{
    // The record in folder "a" claims an id that leads out of the data folder. Saving must go by
    // the folder it was loaded from, so the edit ends up in the same record.
    test::write(paths.instance_json_path("a"), must(json::pretty(new_instance("../../escaped", "A", "1"))));
    edit("a", [](Instance& instance) { instance.name = "B"; });

    EXPECT_EQ(must(instances.load("../A")).name, "B");
    EXPECT_THAT(test::files_below(home.path()), ElementsAre("instances/a/instance.json"));
}

TEST_F(Instances, LearnTheLoaderProfileThatWasInstalledMeanwhile)
{
    create("a");
    edit("a", [](Instance& instance) { instance.loader = {LoaderKind::fabric, "0.15.0"}; });
    // A marker of nothing but blanks counts as no profile. The later one loses its newline, and
    // the id learned from it stays with the instance after the marker is gone.
    const auto marker = test::write(paths.loader_id_path("fabric", "1.20.1", "0.15.0"), " \n");
    EXPECT_EQ(must(instances.load("a")).loader_profile_id, std::nullopt);

    test::write(marker, "fabric-profile\n");
    EXPECT_EQ(must(instances.load("a")).loader_profile_id, "fabric-profile");
    fs::remove(marker);
    EXPECT_EQ(must(instances.load("a")).loader_profile_id, "fabric-profile");
}

TEST_F(Instances, RemovalIsFinalAndTakesOnlyAWholeInstance)
{
    create("a");
    test::write(paths.game_dir("a") / "saves/world/level.dat", "world");
    test::write(paths.tmp_dir() / "deleted-earlier-1/left", "");
    test::write(paths.tmp_dir() / "other", "");

    // A path into an instance, the wrong case, the parent folder, an empty id and an unknown one:
    // none may delete anything.
    for (const auto* id : {"a/minecraft", "A", "..", "", "b"}) {
        EXPECT_FAILS(instances.remove(id), ErrorCode::not_found, "instance not found") << id;
    }
    ASSERT_OK(instances.remove("a"));
    EXPECT_FAILS(instances.change("a", [](Instance&) { return Result<void>(); }), ErrorCode::not_found);
    // The removal also clears what an earlier one left under `tmp`, here "deleted-earlier-1", but
    // not a file of another name.
    EXPECT_THAT(test::files_below(home.path()), ElementsAre("tmp/other"));
}

TEST_F(Instances, TheIdOfADeletedInstanceStaysTakenWhileItsBackupsAreKept)
{
    for (const auto* name : {"Survival", "Creative"}) {
        ASSERT_OK(instances.remove(create(name).id));
    }
    // A backup belongs to an id, so a new "Survival" under the old one would take over a
    // stranger's worlds. An empty backup folder, as for "creative", holds nothing to mix up.
    test::write(paths.backups_dir() / "survival/World__20260101-000000.zip", "the only copy");
    fs::create_directories(paths.backups_dir() / "creative");

    EXPECT_EQ(create("Survival").id, "survival-2");
    EXPECT_EQ(create("Creative").id, "creative");
}

TEST_F(Instances, ADuplicateLinksContentAndLeavesOutLogsAndLinks)
{
    create("Pack");
    const auto game = paths.game_dir("pack");
    for (const auto* file : {"mods/a.jar", "config/logs/kept", "logs/latest.log", "crash-reports/x.txt"}) {
        test::write(game / file, file);
    }
    // A link to a folder, not a folder: following it would copy `config` a second time.
    fs::create_directory_symlink("config", game / "screenshots");
    edit("pack", [](Instance& instance) {
        instance.content.push_back({.file = RelPath::trusted("mods/a.jar")});
        instance.last_played = now();
        instance.play_seconds = 5;
    });

    const auto copy = must(duplicate_instance(instances, "pack"));

    EXPECT_EQ(copy, must(instances.load("pack-copy")));
    EXPECT_EQ(copy.name, "Pack (copy)");
    EXPECT_TRUE(!copy.last_played && copy.play_seconds == 0 && copy.content.size() == 1);
    // `logs` is left out only at the top of the game folder; the one inside `config` is copied.
    EXPECT_THAT(test::files_below(paths.game_dir(copy.id)), ElementsAre("config/logs/kept", "mods/a.jar"));
    // The jar listed as content shares its bytes with the original, hence two links. The config
    // file is a copy of its own, so an edit in one pack doesn't reach the other.
    EXPECT_EQ(fs::hard_link_count(game / "mods/a.jar"), 2);
    EXPECT_EQ(fs::hard_link_count(game / "config/logs/kept"), 1);
}

TEST_F(Instances, AFailedDuplicateIsNotListed)
{
    create("Pack");
    test::write(paths.game_dir("pack") / "saves/level.dat", "");
    // The copy needs a folder where this file lies, so it fails partway, after its id was chosen.
    test::write(paths.game_dir("pack-copy") / "saves", "a file in the folder's way");

    EXPECT_FAILS(duplicate_instance(instances, "pack"), ErrorCode::io);
    EXPECT_THAT(listed_ids(), ElementsAre("pack"));
}

TEST_F(Instances, ModJarsAreCountedByName)
{
    EXPECT_EQ(count_mod_jars(instances, "a"), 0);
    for (const auto* file : {"A.JAR", "b.jar", "c.jar.disabled", "d.zip", "e.jar/inside"}) {
        test::write(paths.game_dir("a") / "mods" / file, "");
    }
    // The three are "A.JAR", "b.jar" and "c.jar.disabled": case doesn't matter and disabled mods
    // count. The zip doesn't, nor does a folder named like a jar.
    EXPECT_EQ(count_mod_jars(instances, "a"), 3);
}

} // namespace
} // namespace q7::store
