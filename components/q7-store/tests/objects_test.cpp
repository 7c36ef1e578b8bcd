/*
 * Checks the store that keeps each file once, under its SHA-1, and places it into instances by
 * hard link or copy. The fixture computes the path of one known content beforehand, so a test can
 * put something damaged or foreign there and see how the store judges and repairs it. Links matter
 * throughout: a write into one name shows under every other.
 */
#include "q7-base/threads.hpp"
#include "q7-store/objects.hpp"
#include "q7-store/tests/store_fixture.hpp"

#include <atomic>

namespace q7::store {
namespace {

class Objects : public StoreFixture {
protected:
    // Objects are read-only, so the owner's right to write is added first. "CONTENT" is as long as
    // "content", which leaves only the digest to give it away.
    void damage() const
    {
        fs::permissions(object, fs::perms::owner_write, fs::perm_options::add);
        test::write(object, "CONTENT");
    }

    bool is_read_only() const { return (fs::status(object).permissions() & fs::perms::owner_write) == fs::perms::none; }

    ObjectStore objects{paths};
    Sha1 sha1 = Sha1::of("content");
    fs::path object = objects.path_of(sha1);
    fs::path source = test::write(home / "source", "content");
};

TEST_F(Objects, AreStoredOnceAndReadOnlyHoweverManyAddThem)
{
    constexpr std::size_t count = 8;
    std::atomic<std::size_t> added = 0;
    parallel_for(count, count, [&](std::size_t) {
        const auto stored = must(objects.add(source));
        EXPECT_EQ(stored.sha1, sha1);
        added += stored.added;
    });

    // One of them brought it in; the others found it.
    EXPECT_EQ(added, 1);
    EXPECT_EQ(must(objects.place_checked(sha1, source)), PlaceMode::found);
    // The first two digits of the digest name the folder, and the file has the whole digest as its
    // name.
    EXPECT_THAT(test::files_below(objects.dir()), ElementsAre("04/040f06fd774092478d450774f5ba30c5da78acc8"));
    EXPECT_TRUE(is_read_only());
    // The object is a copy: a later write into the source can't reach it.
    EXPECT_EQ(fs::hard_link_count(source), 1);
}

TEST_F(Objects, AreJudgedByKindSizeAndDigest)
{
    using enum ObjectCheck::State;
    fs::create_directories(object.parent_path());
    // The link leads to the right bytes, yet it is no object of the store, so it counts as missing
    // and is replaced.
    fs::create_symlink(source, object);
    EXPECT_EQ(objects.verify(sha1).state, missing);

    EXPECT_EQ(must(objects.place_checked(sha1, source)), PlaceMode::replaced);
    EXPECT_EQ(objects.verify(sha1, 7).state, ok);
    EXPECT_EQ(objects.verify(sha1, 8).state, wrong);
    // The size, 7 against 8, already decides, so no digest was computed.
    EXPECT_EQ(objects.verify(sha1, 8).actual, std::nullopt);
    damage();
    EXPECT_EQ(objects.verify(sha1, 7).actual, Sha1::of("CONTENT").str());
}

TEST_F(Objects, ARepairHealsEveryInstanceThatLinksToTheObject)
{
    EXPECT_EQ(must(objects.place_checked(sha1, source)), PlaceMode::created);
    must(objects.place(sha1, home / "mods/a.jar"));
    damage();

    const auto wrong = test::write(home / "wrong", "other");
    EXPECT_FAILS(objects.place_checked(sha1, wrong, GoodCopy::temporary), ErrorCode::hash_mismatch, "wrong sha1");
    // Rewritten in place, not replaced: a new file under this path would leave "mods/a.jar" linked
    // to the damaged bytes.
    EXPECT_EQ(must(objects.place_checked(sha1, source, GoodCopy::temporary)), PlaceMode::rewritten);

    EXPECT_EQ(test::read(home / "mods/a.jar"), "content");
    EXPECT_TRUE(is_read_only());
    // A good copy handed over as temporary is used up even when it is refused.
    EXPECT_FALSE(fs::exists(wrong) || fs::exists(source));
}

TEST_F(Objects, ALinkToTheObjectIsAGoodCopyToo)
{
    must(objects.add(source));
    must(objects.place(sha1, home / "a.jar"));

    ASSERT_OK(objects.place_checked(sha1, home / "a.jar"));
    EXPECT_EQ(test::read(object), "content");
}

TEST_F(Objects, AnObjectThatCanNeitherBeRewrittenNorReplacedIsReportedAsLocked)
{
    // A folder with something in it now has the object's path, so no file can be written or moved
    // there.
    test::write(object / "inside", "");

    EXPECT_FAILS(objects.place_checked(sha1, source), ErrorCode::io, "reason=storeLocked");
    EXPECT_EQ(test::files_below(objects.dir()).size(), 1);
}

TEST_F(Objects, PlacingReplacesAFileWithoutWritingIntoIt)
{
    const auto destination = home / "mods/a.jar";
    EXPECT_FAILS(objects.place(sha1, destination), ErrorCode::not_found, "the store doesn't have this file");
    must(objects.add(source));
    const auto other = must(objects.add(test::write(home / "other", "other"))).sha1;

    for (const auto& [hook, placed] : {std::pair("1", Placed::copied), std::pair("yes", Placed::linked)}) {
        // The destination first holds the other object. Writing into it, not replacing it, could
        // change that object through the link, which `verify` would show below.
        must(objects.place(other, destination));
        const test::ScopedEnv no_links("Q7_TEST_NO_HARDLINK", hook);
        EXPECT_EQ(must(objects.place(sha1, destination)), placed);
        // Placing again over a file that is already right gives the same answer.
        EXPECT_EQ(must(objects.place(sha1, destination)), placed);

        EXPECT_EQ(test::read(destination), "content");
        EXPECT_EQ(fs::equivalent(destination, object), placed == Placed::linked);
        EXPECT_TRUE(objects.verify(other).ok());
        EXPECT_THAT(test::files_below(home / "mods"), ElementsAre("a.jar"));
    }
}

} // namespace
} // namespace q7::store
