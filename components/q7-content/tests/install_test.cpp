/*
 * Runs installs, updates, removals and the settling of interrupted changes against real
 * directories and the local catalogs. Each test publishes mods on the server, acts through the
 * InstallContext, and then compares three things that must agree: the instance's record, the files
 * in the game folder and the objects in the store. Failures are provoked by replacing a route or
 * by the environment variable that stops an install before it is recorded. The journals that such
 * a stop leaves are settled by settle_unfinished_changes.
 */
#include "q7-content/folder/entries.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-content/install/fetch.hpp"
#include "q7-content/install/file_changes.hpp"
#include "q7-content/install/updates.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-os/files.hpp"
#include "q7-store/unused_objects.hpp"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <future>

namespace q7::content {
namespace {

using test::must;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class Install : public testing::Test {
protected:
    // The body runs when all members below are built, so the store is ready to take the instance
    // "pack".
    Install() { must(instances.create(fabric_instance())); }

    Instance instance() const { return must(instances.load("pack")); }
    Result<InstallOutcome> install(std::string_view project)
    {
        return install_project_version(context, "pack", project);
    }
    std::vector<std::string> files() const { return test::files_below(game); }
    std::vector<fs::path> journals() const;
    /// Gives the one journal the name of a launcher that has ended.
    void abandon_journal() const;

    // Keeps the order of the record, which tests compare; files() tells what is on disk instead.
    std::vector<std::string> recorded() const
    {
        std::vector<std::string> names;
        std::ranges::transform(instance().content, std::back_inserter(names),
                               [](auto entry) { return entry.file.str(); });
        return names;
    }

    // Goes through the store, so the change is applied to the saved record and saved again.
    void edit(const std::function<void(Instance&)>& change)
    {
        must(instances.change("pack", [&](Instance& changed) -> Result<void> {
            change(changed);
            return {};
        }));
    }

    // Comes first because the paths and stores are made from it, and so it is also removed last.
    test::TempDir home;
    FakeCatalogs server;
    Catalogs catalogs = server.clients();
    DataPaths paths{home.path()};
    store::InstanceStore instances{paths};
    store::ObjectStore objects{paths};
    InstallContext context{catalogs, instances, objects};
    fs::path game = paths.game_dir("pack");
};

TEST_F(Install, BringsDependenciesBreadthFirstAsLinksIntoTheStore)
{
    // The graph has a loop, from b back to a, and d is needed twice. Each mod must still be
    // installed once, level by level: a, then b and c, then d.
    server.modrinth_mod("a", {"b", "c", "gone"});
    server.modrinth_mod("b", {"a", "d"});
    server.modrinth_mod("c", {"d"});
    server.modrinth_mod("d");

    const auto outcome = must(install("a"));
    EXPECT_THAT(recorded(), ElementsAre("mods/a-1.jar", "mods/b-1.jar", "mods/c-1.jar", "mods/d-1.jar"));
    // These are b, c and d; a was asked for by name. "gone" has no route and ends as a note,
    // without failing the install.
    EXPECT_EQ(std::ranges::count_if(outcome.files, &InstalledFile::dependency), 3);
    EXPECT_THAT(outcome.notes, ElementsAre("needsMissing?mod=a&needs=gone"));
    for (const auto& entry : instance().content) {
        // The entry in the game folder and the object in the store are one and the same file, not
        // two copies.
        EXPECT_TRUE(fs::equivalent(game / entry.file, objects.path_of(must(Sha1::parse(entry.sha1)))));
    }
}

TEST_F(Install, NeverReplacesADependencyThatIsThere)
{
    server.modrinth_mod("recorded");
    must(install("recorded"));
    // The release 2 is now the newest, yet the installed 1 must stay, as a dependency is satisfied
    // by what is there.
    server.modrinth_mod("recorded", {}, 2);
    server.modrinth_mod("by-slug");
    // The jar calls itself by_slug and the project by-slug, and the two must be matched. As the
    // file is switched off, the player gets a note and no second copy.
    test::write(game / "mods/mine.jar.disabled", fabric_jar("by_slug"));
    server.modrinth_mod("by_id");
    // Gives the project a slug that matches nothing, which leaves the id inside the jar as the way
    // to recognise it.
    server.answer("/mr/project/by_id", MrProject{.id = "by_id", .slug = "unlike-its-id"});
    test::write(game / "mods/mine2.jar", fabric_jar("by_id", "0.1"));
    server.modrinth_mod("a", {"recorded", "by-slug", "by_id"});

    EXPECT_THAT(must(install("a")).notes, ElementsAre("needsOff?mod=a&needs=mine.jar"));
    EXPECT_THAT(recorded(), ElementsAre("mods/recorded-1.jar", "mods/a-1.jar"));
}

TEST_F(Install, AFailureChangesNothing)
{
    server.modrinth_mod("a");
    must(install("a"));
    test::write(game / "mods/b-1.jar", "the player's own");
    const auto before = std::pair(instance(), files());
    // The new release of a needs b. Whatever goes wrong with b must also keep a-1 from being
    // replaced by a-2.
    server.modrinth_mod("a", {"b"}, 2);
    const auto b = server.modrinth_mod("b");

    server.serve("/files/b-1", "corrupt");
    EXPECT_FAILS(install("a"), ErrorCode::hash_mismatch);
    server.reply("/mr/project/b", {.status = 500});
    EXPECT_FAILS(install("a"), ErrorCode::http);
    // Restores b's good routes, so that what fails next is the player's file under the name
    // b-1.jar.
    server.modrinth_mod("b");
    EXPECT_FAILS(install("a"), ErrorCode::other, "a file with that name already exists");
    EXPECT_EQ(std::pair(instance(), files()), before);
    EXPECT_EQ(test::read(game / "mods/b-1.jar"), "the player's own");

    // The same name is no conflict when the bytes are the wanted ones: the file is taken into the
    // record as it stands.
    test::write(game / "mods/b-1.jar", fabric_jar("b", "1"));
    EXPECT_THAT(must(install("b")).notes, IsEmpty());
    EXPECT_EQ(instance().content.back().version_id, b.id);
}

std::vector<fs::path> Install::journals() const
{
    std::vector<fs::path> found;
    // Journals lie in the instance's directory, beside the game folder, so files() does not see
    // them.
    for (const auto& entry : must(os::list_dir(paths.instance_dir("pack")))) {
        if (entry.name.starts_with(".content-changes-")) {
            found.push_back(entry.path);
        }
    }
    return found;
}

void Install::abandon_journal() const
{
    // A failed assertion leaves this helper alone, and the calling test goes on.
    ASSERT_EQ(journals().size(), 1U);
    fs::rename(journals()[0], paths.instance_dir("pack") / ".content-changes-999999999-0");
}

TEST_F(Install, AStartSettlesAnUpdateThatAKilledLauncherLeftUnrecorded)
{
    // One round goes from release 1 to 2 and the other from 3 to 4, so no file name of the first
    // turns up in the second.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "the record was saved" : "the record was not saved");
        const auto old = server.modrinth_mod("a", {}, saved ? 3 : 1);
        must(install("a"));
        const auto update = server.modrinth_mod("a", {}, saved ? 4 : 2);
        {
            // Stops the install when its files are in place and the record is not yet saved. The
            // scope ends the setting, so the next round can install normally.
            const test::ScopedEnv stop("Q7_TEST_STOP_BEFORE_RECORD", "1");
            EXPECT_FAILS(install("a"), ErrorCode::other);
        }
        const auto old_name = fmt::format("mods/a-{}.jar", saved ? 3 : 1);
        const auto new_name = fmt::format("mods/a-{}.jar", saved ? 4 : 2);
        EXPECT_THAT(recorded(), ElementsAre(old_name));
        ASSERT_EQ(journals().size(), 1U);
        // This launcher still runs: its journal is not touched.
        settle_unfinished_changes(instances);
        ASSERT_EQ(journals().size(), 1U);
        // The new file and the old one are both still below the game folder, as nothing has
        // decided between them.
        EXPECT_EQ(files().size(), 2U);

        abandon_journal();
        // Plays a launcher that ended just after saving: the record names the new file and its
        // digest, while the journal still exists.
        if (saved) {
            edit([&](Instance& changed) {
                changed.content[0].file = must(normalize_rel_path(new_name));
                changed.content[0].sha1 = *update.files[0].hashes.sha1;
            });
        }
        // The record decides. When it names the new file the update is completed, and otherwise
        // the old file gets its name back; the other file goes in both cases.
        settle_unfinished_changes(instances);

        EXPECT_THAT(journals(), IsEmpty());
        EXPECT_THAT(files(), ElementsAre(saved ? new_name : old_name));
        const auto& kept = saved ? update : old;
        EXPECT_EQ(must(net::hash_file(game / files()[0])).hashes.sha1, *kept.files[0].hashes.sha1);
        EXPECT_THAT(recorded(), ElementsAre(saved ? new_name : old_name));
        // Empties the instance for the next round.
        must(remove_content(instances, "pack", recorded()[0]));
    }
}

TEST_F(Install, TakingBackAKilledUpdateKeepsWhatWasPutUnderItsNamesSince)
{
    const auto old = server.modrinth_mod("a", {}, 1);
    must(install("a"));
    server.modrinth_mod("a", {}, 2);
    {
        const test::ScopedEnv stop("Q7_TEST_STOP_BEFORE_RECORD", "1");
        EXPECT_FAILS(install("a"), ErrorCode::other);
    }
    abandon_journal();
    // The placed file is a link into the store, which a write in place would change too.
    fs::remove(game / "mods/a-2.jar");
    test::write(game / "mods/a-2.jar", "the player's");
    // Now both names that the update touched hold files it did not put there, and the old release
    // cannot get its own name back.
    test::write(game / "mods/a-1.jar", "the player's too");

    settle_unfinished_changes(instances);

    EXPECT_THAT(journals(), IsEmpty());
    EXPECT_EQ(test::read(game / "mods/a-2.jar"), "the player's");
    EXPECT_EQ(test::read(game / "mods/a-1.jar"), "the player's too");
    const auto left = files();
    // The player's two files and the old release, which is kept under a third name and recognised
    // by its digest.
    ASSERT_EQ(left.size(), 3U);
    EXPECT_EQ(must(net::hash_file(game / left[0])).hashes.sha1, *old.files[0].hashes.sha1) << left[0];
}

TEST_F(Install, OverlappingInstallsAreBothRecorded)
{
    server.modrinth_mod("slow", {"shared"});
    server.modrinth_mod("quick", {"shared"});
    server.modrinth_mod("shared");
    std::promise<void> quick_done;
    // Holds back the slow file until the other install is done. A shared future can be copied
    // along with the handler, which a plain one cannot.
    server.on("/files/slow-1", [done = quick_done.get_future().share()](const auto&) {
        done.wait();
        return test::HttpReply{.body = fabric_jar("slow", "1")};
    });

    auto slow = std::async(std::launch::async, [&] { return install("slow"); });
    // Without this wait the quick install might finish before the slow one had started, and
    // nothing would overlap.
    EXPECT_TRUE(server.wait_for_requests(1, "/files/slow-1"));
    EXPECT_OK(install("quick"));
    quick_done.set_value();
    EXPECT_OK(slow.get());
    // The order is that of finishing. Both installs need "shared", and it is recorded once.
    EXPECT_THAT(recorded(), ElementsAre("mods/quick-1.jar", "mods/shared-1.jar", "mods/slow-1.jar"));
}

TEST_F(Install, AStoredFileThatAnInstallHasFoundIsNotGivenBackBeforeItIsLinked)
{
    const auto download = test::write(home / "shared.jar", fabric_jar("shared"));
    // Puts the bytes into the store without any record that names them, so nothing but an install
    // under way can keep them there.
    const auto stored = must(objects.add(download));
    const net::FileSpec file{.path = RelPath::trusted("mods/shared.jar"), .hashes = {.sha1 = stored.sha1.str()}};
    const CfManualFile waiting{.file_name = "shared.jar", .size = stored.size, .sha1 = stored.sha1.str()};
    const std::vector gone{stored.sha1.str()};
    const auto link = home / "linked.jar";
    // By its digest, as a download does, or by its bytes, as the adoption of a manual download does; this one cannot
    // link it, as a file of the player's has its name.
    const std::vector<std::function<void(const InstallContext&)>> finds{
        [&](const InstallContext& finding) { EXPECT_EQ(must(download_content_files(finding, {&file, 1})), 0U); },
        [&](const InstallContext& finding) {
            // Takes the name away, so the adoption fails at the link, after it has found the
            // stored bytes.
            test::write(game / file.path, "the player's");
            EXPECT_FAILS(adopt_manual_file(finding, "pack", waiting, download), ErrorCode::other, "already exists");
            must(os::remove_file(game / file.path));
        },
    };
    for (const auto& find : finds) {
        {
            // A context of its own for each way, as its end is what lets the object go.
            const InstallContext finding{catalogs, instances, objects};
            find(finding);
            // Another install, which wrote the file, fails and gives back what it brought.
            store::remove_unused_objects(instances, objects, gone);
            // Would fail if the clean-up just before had removed the object.
            ASSERT_OK(objects.place(stored.sha1, link));
        }

        // Once the install that found it has ended, the file is the store's to give back.
        must(os::remove_file(link));
        store::remove_unused_objects(instances, objects, gone);
        EXPECT_FALSE(objects.verify(stored.sha1).ok());
        // Puts the object back for the next way of finding it.
        must(objects.add(download));
    }
}

TEST_F(Install, RefusesWhatCannotWork)
{
    // Each change spoils one thing in a version that is otherwise good: a name that climbs out of
    // the folder, a backslash in a name, no digest, no file, the wrong loader.
    const std::vector<std::pair<std::function<void(MrVersion&)>, ErrorCode>> spoilt{
        {[](MrVersion& version) { version.files[0].filename = "../../evil.jar"; }, ErrorCode::unsafe_path},
        {[](MrVersion& version) { version.files[0].filename = "sub\\a.jar"; }, ErrorCode::unsafe_path},
        {[](MrVersion& version) { version.files[0].hashes = {}; }, ErrorCode::not_found},
        {[](MrVersion& version) { version.files.clear(); }, ErrorCode::not_found},
        {[](MrVersion& version) { version.loaders = {"forge"}; }, ErrorCode::not_found},
    };
    for (const auto& [spoil, code] : spoilt) {
        // Starts from a good version again, so the faults do not add up.
        auto version = server.modrinth_mod("a");
        spoil(version);
        server.publish(version);
        EXPECT_FAILS(install_project_version(context, "pack", "a", version.id), code);
    }
    // The project's type is enough for the refusal, as no version of it is published.
    server.answer("/mr/project/p", MrProject{.id = "p", .project_type = "modpack"});
    EXPECT_FAILS(install("p"), ErrorCode::unsupported);
    // Without a loader the instance cannot run mods, and even the good project is refused.
    edit([](Instance& changed) { changed.loader = {}; });
    EXPECT_FAILS(install("a"), ErrorCode::unsupported, "vanillaMods");
    // None of the refusals may leave a file behind.
    EXPECT_THAT(files(), IsEmpty());
}

TEST_F(Install, TheSameModFromAnotherSourceGivesWayUnlessLocked)
{
    // The number 2 gives this jar another version and name than CurseForge's, while the mod id
    // inside both is "a". They are the same mod by that id.
    server.modrinth_mod("a", {}, 2);
    server.cf_mod(1, "a");
    must(install("a"));
    EXPECT_THAT(must(install_cf_project(context, "pack", 1)).notes, ElementsAre("replaced?file=a-2.jar"));
    EXPECT_THAT(files(), ElementsAre("mods/a-cf1.jar"));

    must(set_content_locked(instances, "pack", "mods/a-cf1.jar", true));
    // The locked file stays and so does the new one; the note tells the player that the mod is
    // there twice.
    EXPECT_THAT(must(install("a")).notes, ElementsAre("sameMod?file=a-cf1.jar&other=a-2.jar"));
    EXPECT_THAT(files(), ElementsAre("mods/a-2.jar", "mods/a-cf1.jar"));
}

TEST_F(Install, TheCatalogResolvesModIdsAndWarnsByVersionRange)
{
    test::write(game / "mods/rival.jar", fabric_jar("rival", "1.5"));
    // The rival is 1.5. It lies in "[1,2)", which gives a sure warning, and not in ">=2", which
    // gives none. "newer" cannot be read, so that warning is a "maybe".
    const auto clash = [](const char* range) {
        return HubDep{.kind = "incompatible", .modid = "rival", .range = range};
    };
    server.hub_mod("a", {"minecraft", "lib", clash("[1,2)"), clash(">=2"), clash("newer")});
    // Must follow the entry "a": the route that resolves a mod id answers with the entry published
    // last.
    server.hub_mod("lib");

    EXPECT_THAT(must(install_hub_entry(context, "pack", "kvn:a")).notes,
                ElementsAre("incompatible?mod=a&with=rival.jar", "maybeIncompatible?mod=a&with=rival.jar"));
    // The need for "minecraft" brings neither a file nor a note.
    EXPECT_THAT(recorded(), ElementsAre("mods/a-kvn.jar", "mods/lib-kvn.jar"));
    EXPECT_EQ(instance().content[1].slug, "lib");
}

TEST_F(Install, ABlockedFileComesFromAnotherCatalogOrWaits)
{
    const auto twin = server.modrinth_mod("a");
    // Both catalogs serve the same bytes for "a", so the digest in CurseForge's record finds the
    // twin on Modrinth.
    server.answer("/mr/version_files", MrVersionsByHash{{*twin.files[0].hashes.sha1, twin}});
    server.cf_mod(1, "a", 1, true);
    const auto hub_twin = server.hub_mod("b");
    server.answer("/hub/files/lookup", HubVersionsByHash{{*hub_twin.sha1, {.md5 = hub_twin.md5}}});
    // Modrinth does not know this file, so the search by digest has to go on to the hub.
    server.cf_mod(2, "b", 1, true);
    server.cf_mod(3, "c");
    // The file 31 is mod 3's. Its record does not call it blocked, so the refusal comes with the
    // download itself, and with no twin the file is left to the player.
    server.reply("/cf/dl/31", {.status = 403, .body = R"({"error":"blocked"})"});

    EXPECT_THAT(must(install_cf_project(context, "pack", 1)).manual, IsEmpty());
    EXPECT_THAT(must(install_cf_project(context, "pack", 2)).manual, IsEmpty());
    const auto waiting = must(install_cf_project(context, "pack", 3)).manual.at(0);
    // The files keep the names from CurseForge's records, though their bytes came from elsewhere.
    EXPECT_THAT(recorded(), ElementsAre("mods/a-cf1.jar", "mods/b-cf1.jar"));
    // The one request was for the file 31. The two marked as blocked were not asked for at all.
    EXPECT_EQ(server.count("/cf/dl/*"), 1U);

    const auto adopt = [&](const std::string& bytes) {
        return adopt_manual_file(context, "pack", waiting, test::write(home / "download", bytes));
    };
    // The right size with the wrong bytes, so it is the digest that refuses them.
    EXPECT_FAILS(adopt(std::string(waiting.size, 'x')), ErrorCode::hash_mismatch, "cfWrongFile");
    EXPECT_OK(adopt(fabric_jar("c", "1")));
    // Adopting the same file again succeeds and adds nothing, as the list of files shows.
    EXPECT_OK(adopt(fabric_jar("c", "1")));
    EXPECT_THAT(files(), ElementsAre("mods/a-cf1.jar", "mods/b-cf1.jar", "mods/c-cf1.jar"));
}

TEST_F(Install, UpdatesAreNewerReleasesOfUnlockedFiles)
{
    MrVersionsByHash installed;
    MrVersionsByHash latest;
    // All four are installed as release 2. The catalog then offers 3, except for "ahead", where it
    // offers 1, which is older by its date.
    for (const std::string id : {"off", "locked", "beta", "ahead"}) {
        const auto version = server.modrinth_mod(id, {}, 2);
        must(install_project_version(context, "pack", id, std::nullopt, {.managed = "perf"}));
        const auto& sha1 = *version.files[0].hashes.sha1;
        installed[sha1] = version;
        // Keyed by the digest of the installed file, as the question to the catalog is which
        // release follows that file.
        latest[sha1] = server.modrinth_mod(id, {}, id == "ahead" ? 1 : 3);
        if (id == "beta") {
            latest[sha1].version_type = "beta";
            // Publishing left the beta alone in the project's list. With release 2 back beside it,
            // the newest full release is the one already installed.
            server.answer("/mr/project/beta/version", std::vector{latest[sha1], version});
        }
    }
    must(set_content_enabled(instances, "pack", "mods/off-2.jar", false));
    must(set_content_locked(instances, "pack", "mods/locked-2.jar", true));
    server.answer("/mr/version_files", installed);
    server.answer("/mr/version_files/update", latest);
    const auto update = [&] {
        return apply_modrinth_updates(context, instance(), must(check_modrinth_updates(catalogs.modrinth, instance())));
    };

    // This is "off". The others are held back by the lock, by being a beta and by being newer than
    // the offer.
    EXPECT_EQ(must(update()).files.size(), 1U);
    // The updated file stays switched off and keeps its place in the record, and the entry keeps
    // its `managed` value.
    EXPECT_THAT(recorded(),
                ElementsAre("mods/off-3.jar.disabled", "mods/locked-2.jar", "mods/beta-2.jar", "mods/ahead-2.jar"));
    EXPECT_EQ(instance().content[0].managed, "perf");

    // Now a beta may follow a release, so beta-3 arrives; the locked file still stays.
    edit([](Instance& changed) { changed.prerelease_updates = true; });
    must(update());
    EXPECT_THAT(files(),
                ElementsAre("mods/ahead-2.jar", "mods/beta-3.jar", "mods/locked-2.jar", "mods/off-3.jar.disabled"));
    // The releases that were replaced leave the store too.
    EXPECT_EQ(test::files_below(objects.dir()).size(), files().size());
}

TEST_F(Install, UpdatesFromModrinthLandTogetherOrNotAtAll)
{
    MrVersionsByHash installed;
    MrVersionsByHash latest;
    for (const std::string id : {"a", "b"}) {
        const auto version = server.modrinth_mod(id);
        must(install(id));
        installed[*version.files[0].hashes.sha1] = version;
        latest[*version.files[0].hashes.sha1] = server.modrinth_mod(id, {}, 2);
    }
    server.answer("/mr/version_files", installed);
    server.answer("/mr/version_files/update", latest);
    // The update of "a" is good and that of "b" does not match its digest. The comparison at the
    // end shows that "a" was held back too.
    server.reply("/files/b-2", {.body = "not the jar"});
    const auto before = std::pair(recorded(), files());

    EXPECT_FAILS(
        apply_modrinth_updates(context, instance(), must(check_modrinth_updates(catalogs.modrinth, instance()))),
        ErrorCode::hash_mismatch);
    EXPECT_EQ(std::pair(recorded(), files()), before);
}

TEST_F(Install, ListsSwitchesAndRemovesWithoutLosingFiles)
{
    server.modrinth_mod("a");
    must(install("a"));
    // Needs a file system that tells A from a and allows a colon. a-1.jar is recorded and so is
    // not listed as local, nor is the file with its switched-off name. A-1.jar counts as a file of
    // its own. Hidden names, other extensions and a folder named like a jar are passed over in
    // mods, while a folder is a proper resource pack.
    for (const auto* name : {"mods/a-1.jar.disabled", "mods/A-1.jar", "mods/odd:name.jar", "mods/.hidden.jar",
                             "mods/notes.txt", "mods/folder.jar/x", "resourcepacks/folder/pack.mcmeta"}) {
        test::write(game / name, name);
    }
    std::vector<std::string> listed;
    std::ranges::transform(list_content_files(game, instance()), std::back_inserter(listed), &LocalFile::name);
    EXPECT_THAT(listed, ElementsAre("mods/A-1.jar", "mods/odd:name.jar", "resourcepacks/folder"));

    // Switching off adds ".disabled" to the name, and that name is taken; the file there must not
    // be overwritten.
    EXPECT_FAILS(set_content_enabled(instances, "pack", "mods/a-1.jar", false), ErrorCode::other, "already exists");
    EXPECT_FAILS(set_content_enabled(instances, "pack", "resourcepacks/folder", false), ErrorCode::unsupported);
    // The lock is kept in the record, and this file has no entry there.
    EXPECT_FAILS(set_content_locked(instances, "pack", "mods/A-1.jar", true), ErrorCode::not_found);
    EXPECT_FAILS(remove_content(instances, "pack", "../instance.json"), ErrorCode::unsafe_path);
    EXPECT_FAILS(remove_content(instances, "pack", "mods/notes.txt"), ErrorCode::not_found);

    const auto record = instances.instance_dir("pack") / "instance.json";
    const auto long_ago = fs::file_time_type() + std::chrono::hours(24);
    // Gives the record an old time, so that a rewrite would show even if the contents stayed the
    // same.
    fs::last_write_time(record, long_ago);
    EXPECT_OK(set_content_enabled(instances, "pack", "mods/A-1.jar", false));
    EXPECT_EQ(fs::last_write_time(record), long_ago) << "an untracked file has no record to change";
    // A recorded file, a local one and a whole folder can all be removed by name.
    for (const auto* name : {"mods/a-1.jar", "mods/odd:name.jar", "resourcepacks/folder"}) {
        EXPECT_OK(remove_content(instances, "pack", name));
    }
    EXPECT_THAT(recorded(), IsEmpty());
    // What was never named for removal is still there, the contents of folder.jar included.
    EXPECT_THAT(files(), UnorderedElementsAre("mods/a-1.jar.disabled", "mods/A-1.jar.disabled", "mods/.hidden.jar",
                                              "mods/notes.txt", "mods/folder.jar/x"));
}

} // namespace
} // namespace q7::content
