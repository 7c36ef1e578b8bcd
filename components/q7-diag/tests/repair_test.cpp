#include "q7-diag/repair.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace q7::diag {
namespace {

struct Shared {
    test::TempDir home;
    DataPaths paths{home.path()};
    store::ObjectStore store{paths};
    std::vector<Instance> instances;

    /// Each instance gets a link to one stored object.
    Sha1 link_into(const std::vector<std::string>& ids, const std::string& bytes)
    {
        const auto stored = test::must(store.add(test::write(home / "incoming", bytes)));
        for (const auto& id : ids) {
            auto instance = new_instance(id, id + " name", "1.21.1");
            instance.content.push_back(
                {.file = test::must(normalize_rel_path("mods/a.jar")), .sha1 = stored.sha1.str()});
            test::must(store.place(stored.sha1, paths.game_dir(id) / "mods/a.jar"));
            instances.push_back(std::move(instance));
        }
        return stored.sha1;
    }

    void damage(const Sha1& sha1)
    {
        const auto object = store.path_of(sha1);
        std::filesystem::permissions(object, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        test::write(object, "damaged");
    }
};

TEST(Repair, ADownloadHealsTheObjectInEveryInstance)
{
    Shared shared;
    const auto sha1 = shared.link_into({"a", "b"}, "mod");
    shared.damage(sha1);
    const auto report = test::must(repair_content({shared.paths, shared.store, shared.instances[0], shared.instances,
                                                   [&](const InstalledContent&) -> Result<fs::path> {
                                                       return test::write(shared.store.tmp_dir() / "good", "mod");
                                                   }}));
    EXPECT_EQ(report.objects_repaired, 1U);
    EXPECT_EQ(report.content_fixed, 1U);
    ASSERT_EQ(report.affected.size(), 1U);
    EXPECT_FALSE(report.affected[0].replaced) << "a link is healed with its object";
    EXPECT_EQ(test::read(shared.paths.game_dir("b") / "mods/a.jar"), "mod");
}

TEST(Repair, AnObjectThatCannotBeHealedLeavesEveryFileAlone)
{
    Shared shared;
    const auto sha1 = shared.link_into({"a"}, "mod");
    auto& instance = shared.instances[0];
    instance.content.push_back(instance.content[0]);
    instance.content[1].file = test::must(normalize_rel_path("mods/copy.jar"));
    test::write(shared.paths.game_dir("a") / "mods/copy.jar", "a copy the player changed");
    shared.damage(sha1);

    const auto report = test::must(repair_content(
        {shared.paths, shared.store, instance, shared.instances,
         [](const InstalledContent&) -> Result<fs::path> { return ErrorInfo(ErrorCode::not_found, "nowhere"); }}));
    EXPECT_EQ(report.not_repaired, (std::vector<std::string>{"mods/a.jar", "mods/copy.jar"}));
    EXPECT_EQ(report.content_fixed, 0U);
    EXPECT_EQ(test::read(shared.paths.game_dir("a") / "mods/copy.jar"), "a copy the player changed");
}

TEST(RepairDownload, TheFileIsPickedByItsDigestAndNamedAfterIt)
{
    const std::string sha1(40, 'a');
    const std::string upper(40, 'A');
    const content::MrFile other{.url = "https://cdn/other.jar", .hashes = {.sha1 = std::string(40, 'b')}};
    const content::MrFile wanted{
        .url = "https://cdn/a.jar", .size = 12, .hashes = {.sha1 = upper, .sha512 = std::string(128, 'c')}};
    const auto spec =
        test::must(modrinth_file_spec({.files = {other, {.url = "https://cdn/no-digest.jar"}, wanted}}, sha1));
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->urls, std::vector<std::string>{"https://cdn/a.jar"});
    EXPECT_EQ(spec->path.str(), sha1);
    EXPECT_EQ(spec->size, 12U);
    EXPECT_EQ(spec->hashes.sha1, sha1) << "as given, not as Modrinth writes it";
    EXPECT_EQ(spec->hashes.sha512, std::string(128, 'c'));

    EXPECT_EQ(test::must(modrinth_file_spec({.files = {other}}, sha1)), std::nullopt);
    EXPECT_EQ(test::must(modrinth_file_spec({}, sha1)), std::nullopt);
    const std::string unsafe = "../" + std::string(37, 'a');
    EXPECT_FAILS(modrinth_file_spec({.files = {{.url = "u", .hashes = {.sha1 = unsafe}}}}, unsafe),
                 ErrorCode::unsafe_path);
}

} // namespace
} // namespace q7::diag
