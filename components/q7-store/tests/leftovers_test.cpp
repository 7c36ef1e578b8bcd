/*
 * Checks which half-made files are cleared after a launcher was killed, and above all which are
 * not. Such a part is told by the end of its name, a process id and a number before ".part", and
 * by the place it lies in. Each test writes files to keep and files to lose, clears once, and
 * compares all that is left.
 */
#include "q7-os/atomic_write.hpp"
#include "q7-store/leftovers.hpp"
#include "q7-store/tests/store_fixture.hpp"

namespace q7::store {
namespace {

TEST_F(StoreFixture, WhatAKilledLauncherHalfMadeIsClearedAndAllElseKept)
{
    // No process has the id 999999999: it is above the kernel's limit.
    const auto ours = "libraries/y.jar." + os::part_name_end();
    // Listed in sorted order, because the list is compared as a whole with the files found
    // afterwards. The near misses have a part's ending but a foreign name or place, such as a
    // world's own folder; `ours` has the ending that this running process gives its parts.
    const std::vector<std::string> kept{
        "instances/a/minecraft/config/content-999999999-1.part/a.json",
        "instances/a/minecraft/mods/Parkour999999999-1.part",
        "instances/a/minecraft/mods/m-1-2.jar",
        "instances/a/minecraft/saves/Parkour999999999-1.part/level.dat",
        "instances/a/minecraft/saves/World/level.dat.999999999-1.part",
        "instances/a/minecraft/saves/World/region/r.0.0.mca",
        "libraries/x.jar",
        ours,
        "tmp/pack-999999999-1.part/overrides/a.txt",
        "tmp/run-a-1-2",
    };
    for (const auto& file : kept) {
        test::write(paths.home() / file, "kept");
    }
    for (const auto* left :
         {"libraries/x.jar.999999999-3.part", "instances/a/minecraft/mods/.m.999999999-0.part",
          "instances/a/minecraft/saves/.staged-999999999-7.part/world/level.dat",
          "instances/.importing-999999999-1.part/minecraft/options.txt", "store/tmp/content-999999999-2.part/a.jar",
          "store/tmp/gateway-999999999-2.part/a.jar", "tmp/import-999999999-3.part/pack.zip",
          "tmp/packs/pack-999999999-1.part/overrides/a.txt", "servers/lobby/plugins/Lanterns.jar.999999999-4.part"}) {
        test::write(paths.home() / left, "half");
    }

    clear_leftovers(paths, {});

    EXPECT_EQ(test::files_below(paths.home()), kept);
}

TEST(Leftovers, BesideAFileOutsideTheDataFolderOnlyItsOwnDeadPartsGo)
{
    const test::TempDir folder;
    const auto ours = "korvane-launcher." + os::part_name_end();
    // Kept are the file itself, a part of this process, and parts of other files. In the last name
    // no dot stands before the number, so it isn't a part of "korvane-launcher".
    for (const auto& kept : {std::string("korvane-launcher"), ours, std::string("other.999999999-3.part"),
                             std::string("korvane-launcher-9.0.0.999999999-3.part"),
                             std::string("korvane-launcher.old999999999-3.part")}) {
        test::write(folder / kept, "kept");
    }
    test::write(folder / "korvane-launcher.999999999-3.part", "half");

    clear_leftovers_beside(folder / "korvane-launcher");

    EXPECT_THAT(test::files_below(folder.path()),
                ElementsAre("korvane-launcher", "korvane-launcher-9.0.0.999999999-3.part", ours,
                            "korvane-launcher.old999999999-3.part", "other.999999999-3.part"));
}

} // namespace
} // namespace q7::store
