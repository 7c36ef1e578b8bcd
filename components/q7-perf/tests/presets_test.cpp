/*
 * Holds the built-in catalog to exact contents and checks the lookups on it, then the choice
 * between it and a copy in the data folder, and last the rewriting of options.txt. Many numbers
 * here are totals over the catalog, so an edit to the catalog data has to be matched by the tables
 * in these tests. The tests that write files work in a temporary folder of their own, so they
 * share no state and can run in any order.
 */
#include "q7-os/files.hpp"
#include "q7-perf/options_file.hpp"
#include "q7-perf/presets.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <algorithm>
#include <set>

namespace q7::perf {
namespace {

using test::must;
using enum LoaderKind;

// Keeps the order of the mods, so comparing the result also checks the catalog order and that the
// shader comes last.
std::vector<std::string> slugs(const std::vector<PresetMod>& mods)
{
    std::vector<std::string> names;
    names.reserve(mods.size());
    for (const auto& mod : mods) {
        names.push_back(mod.slug);
    }
    return names;
}

TEST(Presets, EachLoaderAndVersionHasItsOwnMods)
{
    const auto catalog = must(builtin_perf_data());
    EXPECT_EQ(catalog.presets.size(), 149U);
    using Slugs = std::vector<std::string>;
    // The rows with an empty list each miss on one point: the level's capital letter, a version
    // that is equal only as a number (1.20.01), a loader without presets, or a version that the
    // loader has no preset for. In the rows for 1.20.1 on fabric, "quality" adds iris before
    // fabric-api and the shader pack at the end, while "low" has neither.
    const std::vector<std::tuple<std::string, LoaderKind, std::string, Slugs>> cases{
        {"1.20.1",
         fabric,
         "low",
         {"sodium", "lithium", "ferrite-core", "immediatelyfast", "entityculling", "modernfix", "fabric-api"}},
        {"1.20.1",
         fabric,
         "quality",
         {"sodium", "lithium", "ferrite-core", "immediatelyfast", "entityculling", "modernfix", "iris", "fabric-api",
          "complementary-reimagined"}},
        {"26.3", quilt, "balanced", {"lithium"}},
        {"1.21.4",
         neoforge,
         "quality",
         {"sodium", "lithium", "ferrite-core", "immediatelyfast", "entityculling", "iris", "complementary-reimagined"}},
        {"1.20.1",
         neoforge,
         "quality",
         {"embeddium", "ferrite-core", "immediatelyfast", "entityculling", "modernfix", "oculus",
          "complementary-reimagined"}},
        {"1.20", forge, "low", {"immediatelyfast", "entityculling"}},
        {"1.20",
         forge,
         "quality",
         {"rubidium", "immediatelyfast", "entityculling", "oculus", "complementary-reimagined"}},
        {"1.16.5", forge, "low", {"embeddium", "ferrite-core", "entityculling", "modernfix"}},
        {"1.12.2",
         forge,
         "low",
         {"entityculling", "mixinbooter", "inputmethodblocker", "fps-reducer", "foamfix", "purescale",
          "phosphorlegacyforge", "vanillaicecreamfix"}},
        {"1.8.9",
         forge,
         "quality",
         {"pylon", "fps-reducer", "purescale", "vanillaicecreamfix", "pingfix", "complementary-reimagined"}},
        {"1.20.1", fabric, "Low", {}},
        {"1.20.01", fabric, "low", {}},
        {"1.20.1", vanilla, "low", {}},
        {"1.20.1", legacyfabric, "low", {}},
        {"1.21.11", forge, "low", {}},
        {"1.16.1", fabric, "low", {}},
    };
    for (const auto& [mc, loader, level, expected] : cases) {
        EXPECT_EQ(slugs(preset_mods_for_level(catalog, mc, loader, level)), expected) << mc << " " << level;
    }
    // Counts over the whole preset whatever the levels, so two of these three may not even be
    // split between levels.
    for (const auto& preset : catalog.presets) {
        const auto renderers = std::ranges::count_if(preset.mods, [](const PresetMod& mod) {
            return mod.slug == "sodium" || mod.slug == "embeddium" || mod.slug == "rubidium";
        });
        EXPECT_LE(renderers, 1) << preset.mc << " " << preset.loader;
    }
}

TEST(Presets, TheCatalogHasItsProjectsInTheirNumbers)
{
    // What one project must add up to over all presets: how many presets' mod lists name it, under
    // which loaders, and at which levels.
    struct Expected {
        std::size_t entries;
        std::set<std::string> loaders;
        std::vector<std::string> levels;
    };
    const std::set<std::string> all{"fabric", "quilt", "neoforge", "forge"};
    const std::set<std::string> fabric_neoforge{"fabric", "quilt", "neoforge"};
    const std::set<std::string> forge_only{"forge"};
    const std::vector<std::string> every{"low", "balanced", "quality"};
    const std::vector<std::string> quality{"quality"};
    const std::map<std::string, Expected> expected{
        {"entityculling", {110, all, every}},
        {"immediatelyfast", {100, all, every}},
        {"ferrite-core", {97, all, every}},
        {"lithium", {93, fabric_neoforge, every}},
        {"sodium", {87, fabric_neoforge, every}},
        {"iris", {77, fabric_neoforge, quality}},
        {"fabric-api", {56, {"fabric", "quilt"}, every}},
        {"modernfix", {48, all, every}},
        {"embeddium", {12, {"forge", "neoforge"}, every}},
        {"oculus", {7, {"forge", "neoforge"}, quality}},
        {"rubidium", {2, forge_only, quality}},
        {"mixinbooter", {1, forge_only, every}},
        {"instarestock", {9, forge_only, every}},
        {"pylon", {7, forge_only, every}},
        {"inputmethodblocker", {5, forge_only, every}},
        {"crash-assistant", {3, forge_only, every}},
        {"fps-reducer", {3, forge_only, every}},
        {"foamfix", {3, forge_only, every}},
        {"purescale", {2, forge_only, every}},
        {"phosphorlegacyforge", {2, forge_only, every}},
        {"vanillaicecreamfix", {2, forge_only, every}},
        {"dyeable-saplings", {1, forge_only, every}},
        {"vnc", {1, forge_only, every}},
        {"pingfix", {1, forge_only, every}},
    };
    const auto catalog = must(builtin_perf_data());
    // Filled by the loop below in the same shape as the expected table, one entry for each slug
    // met.
    std::map<std::string, Expected> found;
    std::map<std::string, std::size_t> by_loader;
    std::size_t entries = 0;
    std::size_t sodium_for_iris = 0;
    std::set<std::string> shader_loaders;
    std::set<std::string> renderer_for_quality;
    for (const auto& preset : catalog.presets) {
        const auto name = preset.mc + " " + preset.loader;
        ++by_loader[preset.loader];
        entries += preset.mods.size();
        EXPECT_TRUE(!preset.mods.empty() && preset.mods.size() <= 8) << name;
        // Every preset carries the same shader entry, so the first one serves as the measure for
        // the rest.
        EXPECT_EQ(preset.shader, catalog.presets.front().shader) << name;
        for (const auto& mod : preset.mods) {
            // The first sight of a slug creates an empty entry, and its empty levels are what the
            // branches below go by.
            auto& project = found[mod.slug];
            ++project.entries;
            project.loaders.insert(preset.loader);
            // A mod listed for "low" must be listed for "balanced" too, and the other way round,
            // so these two levels never differ in their mods.
            EXPECT_EQ(std::ranges::count(mod.levels, "low"), std::ranges::count(mod.levels, "balanced")) << name;
            if (mod.slug == "iris" || mod.slug == "oculus") {
                // The insert fails when the preset is already in the set, so a preset with both
                // iris and oculus, or with one of them twice, is caught here.
                EXPECT_TRUE(shader_loaders.insert(name).second) << name;
            }
            // In a few presets sodium comes only with "quality", because iris needs it. These are
            // counted apart and kept out of the project's levels, which would otherwise clash with
            // the presets where sodium belongs to every level.
            if (mod.slug == "sodium" && mod.levels == quality) {
                ++sodium_for_iris;
                EXPECT_EQ(mod.reason, "dependency of iris");
            } else if (project.levels.empty()) {
                // The first entry sets the levels that all later entries of the project are
                // compared with.
                project.levels = mod.levels;
            } else {
                EXPECT_EQ(mod.levels, project.levels) << name << " " << mod.slug;
            }
            // Collects the presets where the renderer is missing at the two lower levels: two with
            // sodium and two with rubidium.
            if ((mod.slug == "sodium" || mod.slug == "rubidium") && mod.levels == quality) {
                renderer_for_quality.insert(name);
            }
        }
    }
    for (const auto& [slug, wanted] : expected) {
        // A slug the catalog lacks is added here with 0 entries, which fails the next check. So
        // every expected slug is in the map afterwards, and the size check below can only fail on
        // a project that is not in the table.
        const auto& got = found[slug];
        EXPECT_EQ(got.entries, wanted.entries) << slug;
        EXPECT_EQ(got.loaders, wanted.loaders) << slug;
        EXPECT_EQ(got.levels, wanted.levels) << slug;
    }
    EXPECT_EQ(found.size(), expected.size());
    // The sum of the entries column above, so a change to one project's count has to be made here
    // as well.
    EXPECT_EQ(entries, 729U);
    EXPECT_EQ(sodium_for_iris, 2U);
    // The 77 entries of iris and the 7 of oculus, each in a preset of its own.
    EXPECT_EQ(shader_loaders.size(), 84U);
    EXPECT_EQ(renderer_for_quality,
              (std::set<std::string>{"1.18.1 fabric", "1.18.1 quilt", "1.19.4 forge", "1.20 forge"}));
    // The four counts add up to the 149 presets.
    EXPECT_EQ(by_loader,
              (std::map<std::string, std::size_t>{{"fabric", 38}, {"quilt", 38}, {"neoforge", 24}, {"forge", 49}}));
}

TEST(Presets, OnlyTheGivenFilesArePinned)
{
    const auto catalog = must(builtin_perf_data());
    // At "quality" the first item is sodium and the last is the shader pack, which is what front
    // and back rely on below.
    const auto pinned = preset_mods_for_level(catalog, "1.20.1", fabric, "quality");
    EXPECT_EQ(pinned.front().version_id, "ryOMVRuG");
    EXPECT_EQ(pinned.front().url, "https://cdn.modrinth.com/data/AANobbMI/versions/ryOMVRuG/"
                                  "sodium-fabric-0.5.12-beta.2%2Bmc1.20.1.jar");
    EXPECT_EQ(pinned.back().sha1, "ce5f303920c12f858c6b4c27a521fe7a1ba70aea");

    // The same game version under quilt names the project but no file, which leaves the choice of
    // version to the installer. The shader stays pinned, since it is the same entry in every
    // preset.
    const auto open = preset_mods_for_level(catalog, "1.20.1", quilt, "quality");
    EXPECT_EQ(open.front().project_id, "AANobbMI");
    EXPECT_TRUE(open.front().version_id.empty() && open.front().sha1.empty() && open.front().url.empty());
    EXPECT_EQ(open.front().size, 0U);
    EXPECT_EQ(open.back().version_id, "RKfUB9VC");
}

TEST(Presets, OptionTablesGoByGameVersion)
{
    const auto catalog = must(builtin_perf_data());
    EXPECT_EQ(preset_options(catalog, "1.13.2", "low"), (std::map<std::string, std::string>{{"enableVsync", "false"},
                                                                                            {"fancyGraphics", "false"},
                                                                                            {"maxFps", "260"},
                                                                                            {"mipmapLevels", "0"},
                                                                                            {"particles", "2"},
                                                                                            {"renderDistance", "6"}}));
    // A missing key makes at() throw, so the test fails instead of comparing with an empty value.
    EXPECT_EQ(preset_options(catalog, "1.20.1", "quality").at("simulationDistance"), "12");
    // The quotation marks are part of the value and must reach the options file with it.
    EXPECT_EQ(preset_options(catalog, "26.1", "balanced").at("graphicsPreset"), "\"custom\"");
    EXPECT_TRUE(preset_options(catalog, "1.7.10", "low").empty());
    EXPECT_TRUE(preset_options(catalog, "1.20.1", "off").empty());
    EXPECT_FALSE(is_perf_level("off") || is_perf_level("") || is_perf_level("Quality"));
}

TEST(Presets, ACopyInTheDataFolderCountsOnlyWhenNewerAndWhole)
{
    const test::TempDir home;
    const auto builtin = must(builtin_perf_data());
    auto copy = builtin;
    // Cut down to one preset, so the number of presets tells which catalog was loaded: 1 for the
    // copy, 149 for the built-in one.
    copy.presets.resize(1);
    const auto place = [&](std::uint64_t version, std::string_view extra = "") {
        copy.version = version;
        auto text = json::compact(copy);
        // Position 1 is just after the opening brace, so the extra text must be whole members and
        // end with a comma.
        text.insert(1, extra);
        test::write(perf_catalog_path(home.path()), text);
        return must(load_perf_data(home.path())).presets.size();
    };
    // An equal version is not enough, and the built-in catalog stays.
    EXPECT_EQ(place(builtin.version), 149U);
    // One higher wins, and a member the record does not know does not spoil the copy.
    EXPECT_EQ(place(builtin.version + 1, R"("generator":"hand",)"), 1U);
    // The version is far higher, but the other fields are missing, so the copy is passed over
    // without an error.
    test::write(perf_catalog_path(home.path()), "{\"version\":9999999999}");
    EXPECT_EQ(must(load_perf_data(home.path())).presets.size(), 149U);
}

TEST(OptionsFile, LevelsChangeOnlyTheirLines)
{
    const test::TempDir folder;
    const auto path = test::write(folder.path() / "options.txt", "lang:en_us\r\nrenderDistance:12\nnot an option\n"
                                                                 "maxFps:30\nmaxFps:60\n");
    // Both maxFps lines are read, as duplicates are kept in file order.
    EXPECT_EQ(must(read_options_txt(path)).back(), (OptionLine{"maxFps", "60"}));
    // A change without a value removes the line.
    const std::map<std::string, std::optional<std::string>> changes{
        {"lang", std::nullopt}, {"maxFps", "260"}, {"renderDistance", "12"}, {"particles", "2"}, {"gone", {}}};
    // Three changes count: lang is removed, the first maxFps gets 260 and particles is added.
    // renderDistance already has its value and "gone" has no line to remove, so neither counts.
    EXPECT_EQ(must(write_options_txt(path, changes)), 3U);
    // Writing ends every line with a plain newline, drops the line without a colon, changes the
    // first of two equal keys and puts new keys at the end.
    EXPECT_EQ(must(os::read_file(path)), "renderDistance:12\nmaxFps:260\nmaxFps:60\nparticles:2\n");

    const auto missing = folder.path() / "new" / "options.txt";
    // Even with nothing to change, the folder and an empty file are created.
    EXPECT_EQ(must(write_options_txt(missing, {})), 0U);
    EXPECT_EQ(must(os::read_file(missing)), "");
}

TEST(OptionsFile, WhatCannotBeReadIsLeftAlone)
{
    const test::TempDir folder;
    // The byte ff cannot occur in UTF-8, so the text is refused and the file must keep its bytes.
    const auto path = test::write(folder.path() / "options.txt", "renderDistance:\xff\n");
    EXPECT_FALSE(write_options_txt(path, {{"renderDistance", "6"}}));
    EXPECT_EQ(must(os::read_file(path)), "renderDistance:\xff\n");

    const auto blocked = test::write(folder.path() / "other" / "options.txt", "renderDistance:12\n");
    // Puts a folder with something in it where the temporary file would go, so the write cannot
    // get through.
    test::write(folder.path() / "other" / "options.txt.q7tmp" / "in the way", "");
    const auto failed = write_options_txt(blocked, {{"renderDistance", "6"}});
    ASSERT_FALSE(failed);
    // The error names the options file itself and not the temporary one.
    EXPECT_EQ(failed.error().context.at("path"), blocked.native());
}

} // namespace
} // namespace q7::perf
