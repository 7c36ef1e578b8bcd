/*
 * Builds the catalog of performance mods and game options for each game version and loader, and
 * answers lookups in it. The mod side crosses the loaders' version lists with the rows of
 * `preset_rows` and adds pinned files where one is known; the option side gives groups of versions
 * a shared table. `load_perf_data` picks between this builtin catalog and a copy on disk by
 * version number. The lookup functions work on whichever catalog the caller passes and return
 * nothing for an unknown version, loader or level.
 */
#include "q7-perf/presets.hpp"

#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::perf {
namespace {

// `load_perf_data` takes the copy on disk only when its number is higher than this one. Changed
// builtin data therefore reaches a home folder with a newer copy only once this number is at least
// as high as the copy's.
constexpr std::uint64_t builtin_version = 2026112906;

template <class List, class Item>
bool has(const List& list, const Item& item)
{
    return std::ranges::find(list, item) != std::ranges::end(list);
}

/// "1.21" with 3 gives 1.21, 1.21.1, 1.21.2 and 1.21.3.
std::vector<std::string> series(std::string_view major, int last, int first = 0)
{
    // `first` skips the early patches: `series("1.16", 5, 2)` gives 1.16.2 to 1.16.5, without the
    // plain 1.16. With `last` below `first` the list is empty.
    std::vector<std::string> versions;
    for (int patch = first; patch <= last; ++patch) {
        versions.push_back(patch == 0 ? std::string(major) : fmt::format("{}.{}", major, patch));
    }
    return versions;
}

// Keeps the order of its parts, which matters because `covers` compares positions in the joined
// list.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Shared by the Fabric, Quilt and NeoForge lists and by the last option group. A version added at
// the end gets presets and options at once, but mods only after the `last` of the wanted rows is
// moved: lithium, for one, ends at 26.3.
std::vector<std::string> new_versions()
{
    return {"26.1", "26.1.1", "26.1.2", "26.2", "26.3"};
}

/// The catalog's loaders, in the order a game version lists its presets.
constexpr std::array<std::string_view, 4> catalog_loaders{"fabric", "quilt", "neoforge", "forge"};

/// Each loader's game versions, oldest first.
std::map<std::string_view, std::vector<std::string>> preset_versions()
{
    // Starts at 1.16.2, where the first Fabric rows start. Quilt uses the same list, which is what
    // lets one span serve both loaders.
    const auto fabric = joined({series("1.16", 5, 2), series("1.17", 1), series("1.18", 2), series("1.19", 4),
                                series("1.20", 6), series("1.21", 11), new_versions()});
    // The keys must include every name in `catalog_loaders`, since `builtin_presets` reads them
    // with `at`, which throws for a missing key. Forge has no entries between 1.12.2 and 1.16, and
    // it ends at 1.21.10.
    return {
        {"fabric", fabric},
        {"quilt", fabric},
        {"neoforge", joined({series("1.20", 6), series("1.21", 11), new_versions()})},
        {"forge", joined({{"1.8.9"},
                          series("1.9", 4),
                          series("1.10", 2),
                          series("1.11", 2),
                          series("1.12", 2),
                          series("1.16", 5),
                          series("1.17", 1),
                          series("1.18", 2),
                          series("1.19", 4),
                          series("1.20", 6),
                          series("1.21", 10)})},
    };
}

/// A run of game versions of some loaders, both ends included; without `last`, the one version `first`.
struct Span {
    /// Loader names, separated by spaces.
    std::string_view loaders;
    // Both ends are places in the loader's version list, not numbers to compare, so each has to be
    // spelled exactly as in that list.
    std::string_view first;
    std::string_view last = {};
};

// Kept short in the table; `level_names` turns it into the names a `PresetMod` carries.
enum class Levels : std::uint8_t { every, quality };

/// One project, and where it comes.
struct Row {
    // Also the key that ties a row to its `Pin`. A slug may have several rows with different
    // levels, as sodium has, but their spans must not overlap for a loader, or a preset would list
    // the mod twice.
    std::string_view slug;
    std::string_view project_id;
    Levels levels;
    std::string_view reason;
    // Being inside one of these is enough for the row to apply.
    std::vector<Span> spans;
};

constexpr std::string_view picked = "spec";
constexpr std::string_view picked_for_quality = "spec (quality)";
constexpr std::string_view discovered = "discovered (Modrinth search: optimization, by downloads)";
// Two names with one space between them, the form that `covers` splits.
constexpr std::string_view fabric_family = "fabric quilt";

// The mods of every preset, in the order a preset lists them. Which versions a project comes with is chosen here:
// - Fabric and Quilt get sodium, lithium, ferrite-core and iris from 1.16.2, immediatelyfast from 1.17, and
//   entityculling, with the Fabric API it needs, from 1.17.1. On 1.18.1 sodium comes only with iris, at quality.
// - NeoForge before 1.21 takes Forge's renderer, embeddium, with oculus on 1.20.1; from 1.21 it takes sodium and
//   lithium, and iris from 1.21.1.
// - The 26 versions are too new for most projects: they get lithium, and sodium up to 26.1.2, with no shader loader.
// - Forge keeps embeddium and oculus to the releases that modded play settled on (1.16.5, 1.18.2, 1.19.2, 1.20.1);
//   1.19.4 and 1.20 get oculus with rubidium, its renderer, at quality only. Entityculling covers every Forge
//   version from 1.16, and reaches back to 1.12.2 with mixinbooter; immediatelyfast comes from 1.19, ferrite-core and
//   modernfix on the most played releases.
// - Modernfix stays between 1.19.2 and 1.21.5 on Fabric and Quilt, and between 1.20.1 and 1.21.1 on NeoForge.
// - The old Forge line (1.8.9 to 1.12.2), where the usual mods were never made, gets the mods that a search for
//   optimization mods found, so that every version has at least one and the long-lived 1.8.9, 1.10.2, 1.11.2 and
//   1.12.2 have the most.
// Where a version has no file of a project, installing it leaves a warning and the level goes on with the rest.
const std::vector<Row>& preset_rows()
{
    // Built on the first call and then shared, so the reference stays valid for the rest of the
    // program. The two sodium rows show how rows fit together: 1.18.1 lies in the gap between the
    // spans that end at 1.18 and start at 1.18.2, and the second row fills it for quality alone.
    static const std::vector<Row> rows{
        {"sodium",
         "AANobbMI",
         Levels::every,
         picked,
         {{fabric_family, "1.16.2", "1.18"}, {fabric_family, "1.18.2", "26.1.2"}, {"neoforge", "1.21", "26.1.2"}}},
        {"sodium", "AANobbMI", Levels::quality, "dependency of iris", {{fabric_family, "1.18.1"}}},
        {"embeddium",
         "sk9rgfiA",
         Levels::every,
         picked,
         {{"neoforge", "1.20", "1.20.6"},
          {"forge", "1.16.5"},
          {"forge", "1.17.1"},
          {"forge", "1.18.2"},
          {"forge", "1.19.2"},
          {"forge", "1.20.1"}}},
        {"rubidium", "4ZqxOvjD", Levels::quality, "dependency of oculus", {{"forge", "1.19.4"}, {"forge", "1.20"}}},
        {"lithium",
         "gvQqBUqZ",
         Levels::every,
         picked,
         {{fabric_family, "1.16.2", "26.3"}, {"neoforge", "1.21", "26.3"}}},
        {"ferrite-core",
         "uXXizFIs",
         Levels::every,
         picked,
         {{fabric_family, "1.16.2", "1.21.11"},
          {"neoforge", "1.20", "1.21.11"},
          {"forge", "1.16.5"},
          {"forge", "1.17.1"},
          {"forge", "1.18.2"},
          {"forge", "1.19.2", "1.19.4"},
          {"forge", "1.20.1", "1.20.2"},
          {"forge", "1.20.4"},
          {"forge", "1.20.6", "1.21.1"}}},
        {"immediatelyfast",
         "5ZwdcRci",
         Levels::every,
         picked,
         {{fabric_family, "1.17", "1.21.11"}, {"neoforge", "1.20", "1.21.11"}, {"forge", "1.19", "1.21.10"}}},
        {"entityculling",
         "NNAgCjsB",
         Levels::every,
         picked,
         {{fabric_family, "1.17.1", "1.21.11"},
          {"neoforge", "1.20", "1.21.11"},
          {"forge", "1.12.2"},
          {"forge", "1.16", "1.21.10"}}},
        {"modernfix",
         "nmDcB62a",
         Levels::every,
         picked,
         {{fabric_family, "1.19.2", "1.21.5"},
          {"neoforge", "1.20.1", "1.21.1"},
          {"forge", "1.16.5"},
          {"forge", "1.18.2"},
          {"forge", "1.19.2"},
          {"forge", "1.19.4"},
          {"forge", "1.20.1", "1.20.2"},
          {"forge", "1.20.4"},
          {"forge", "1.21.1"}}},
        {"iris",
         "YL57xq9U",
         Levels::quality,
         picked_for_quality,
         {{fabric_family, "1.16.2", "1.21.11"}, {"neoforge", "1.21.1", "1.21.11"}}},
        {"oculus",
         "GchcoXML",
         Levels::quality,
         picked_for_quality,
         {{"forge", "1.16.5"},
          {"forge", "1.18.2"},
          {"forge", "1.19.2"},
          {"forge", "1.19.4", "1.20.1"},
          {"neoforge", "1.20.1"}}},
        {"fabric-api",
         "P7dR8mSH",
         Levels::every,
         "dependency of entityculling",
         {{fabric_family, "1.17.1", "1.21.11"}}},
        {"mixinbooter", "G1ckZuWK", Levels::every, "dependency of entityculling", {{"forge", "1.12.2"}}},
        {"instarestock", "5kZMR4tZ", Levels::every, discovered, {{"forge", "1.9", "1.11"}}},
        {"pylon", "wx17t6U9", Levels::every, discovered, {{"forge", "1.8.9", "1.9.4"}, {"forge", "1.12.1"}}},
        {"inputmethodblocker",
         "WnIsJ8LS",
         Levels::every,
         discovered,
         {{"forge", "1.9.4"}, {"forge", "1.10.2"}, {"forge", "1.11.2", "1.12"}, {"forge", "1.12.2"}}},
        {"crash-assistant", "ix1qq8Ux", Levels::every, discovered, {{"forge", "1.11", "1.11.2"}}},
        {"fps-reducer",
         "iZ10HXDj",
         Levels::every,
         discovered,
         {{"forge", "1.8.9"}, {"forge", "1.10.2"}, {"forge", "1.12.2"}}},
        {"foamfix",
         "jupr7Bf5",
         Levels::every,
         discovered,
         {{"forge", "1.10.2"}, {"forge", "1.11.2"}, {"forge", "1.12.2"}}},
        {"purescale", "OKV8azEt", Levels::every, discovered, {{"forge", "1.8.9"}, {"forge", "1.12.2"}}},
        {"phosphorlegacyforge", "oCBQFmrZ", Levels::every, discovered, {{"forge", "1.11.2"}, {"forge", "1.12.2"}}},
        {"vanillaicecreamfix", "5HUqEye3", Levels::every, discovered, {{"forge", "1.8.9"}, {"forge", "1.12.2"}}},
        {"dyeable-saplings", "3EG88wbD", Levels::every, discovered, {{"forge", "1.11.2"}}},
        {"vnc", "uxOkzaAO", Levels::every, discovered, {{"forge", "1.10.2"}}},
        {"pingfix", "9GikcByI", Levels::every, discovered, {{"forge", "1.8.9"}}},
    };
    return rows;
}

/// A file that a preset's mod is pinned to.
struct Pin {
    // Loader, game version and slug together select a pin and must all match exactly.
    // `shader_file` leaves the first two empty because it is applied directly, without that
    // search.
    std::string_view loader;
    std::string_view mc;
    std::string_view slug;
    std::string_view version_id;
    std::string_view version_number;
    std::string_view version_type;
    // The plain file name, with "+" unescaped; `cdn_url` does the escaping.
    std::string_view file;
    std::string_view sha1;
    std::uint64_t size;
};

// Only these files are known; every other mod is a project, and the installer picks its file.
constexpr std::array pins{
    Pin{"fabric", "1.20.1", "sodium", "ryOMVRuG", "mc1.20.1-0.5.12-beta.2-fabric", "beta",
        "sodium-fabric-0.5.12-beta.2+mc1.20.1.jar", "8f6bdf3c1fe2737f819fd4f186f5d89ad68d2e51", 971376},
    Pin{"fabric", "1.20.1", "lithium", "iEcXOkz4", "mc1.20.1-0.11.4-fabric", "release",
        "lithium-fabric-mc1.20.1-0.11.4.jar", "048227ed60a3005cf9fa55880dfe0cf20b0ba680", 691483},
    Pin{"fabric", "1.20.1", "ferrite-core", "unerR5MN", "6.0.1", "release", "ferritecore-6.0.1-fabric.jar",
        "8fa3b84fc5860dbc30fdf8cced02af68dffcf3fa", 125197},
    Pin{"fabric", "1.20.1", "immediatelyfast", "iwYUrQJO", "1.5.5+1.20.4-fabric", "release",
        "ImmediatelyFast-Fabric-1.5.5+1.20.4.jar", "9f0110b60dc752ca093f2fc10a72d221b6dc8ac3", 348818},
    Pin{"fabric", "1.20.1", "entityculling", "rYDYcz8z", "1.12.2", "release",
        "entityculling-fabric-1.12.2-mc1.20.1.jar", "6c8f57ac4666f8fca5ee332ef7ca7a6e530ff7f0", 1531140},
    Pin{"fabric", "1.20.1", "modernfix", "rPmgLeZC", "5.25.2+mc1.20.1", "release",
        "modernfix-fabric-5.25.2+mc1.20.1.jar", "be03b9eb570c1e9df7593e68623f0fecbd039460", 545175},
    Pin{"fabric", "1.20.1", "iris", "s5eFLITc", "1.7.6+1.20.1", "release", "iris-1.7.6+mc1.20.1.jar",
        "880c0b9ce38bb4997645793407c1801df83f4233", 2726899},
    Pin{"fabric", "1.20.1", "fabric-api", "rvI2dfzR", "0.92.12+1.20.1", "release", "fabric-api-0.92.12+1.20.1.jar",
        "3e9cdd3e2f827ca9a259df9eb8e31949437b6bd4", 2137232},
};

/// The shader pack of every preset.
constexpr Pin shader_file{.slug = "complementary-reimagined",
                          .version_id = "RKfUB9VC",
                          .version_number = "r5.10",
                          .version_type = "release",
                          .file = "ComplementaryReimagined_r5.10.zip",
                          .sha1 = "ce5f303920c12f858c6b4c27a521fe7a1ba70aea",
                          .size = 567387};

std::vector<std::string> level_names(Levels levels)
{
    if (levels == Levels::quality) {
        return {"quality"};
    }
    // Copies the whole level list, so a mod for every level follows `perf_levels` when that
    // changes.
    return {perf_levels.begin(), perf_levels.end()};
}

// Escapes "+" and nothing else: `fabric-api-0.92.12+1.20.1.jar` ends as
// `fabric-api-0.92.12%2B1.20.1.jar`. A pinned name with other characters that a URL must escape
// would need more here.
std::string cdn_url(const PresetMod& mod)
{
    return fmt::format("https://cdn.modrinth.com/data/{}/versions/{}/{}", mod.project_id, mod.version_id,
                       text::replace_all(mod.file, "+", "%2B"));
}

void pin(PresetMod& mod, const Pin& file)
{
    mod.version_id = file.version_id;
    mod.version_number = file.version_number;
    mod.version_type = file.version_type;
    mod.file = file.file;
    mod.sha1 = file.sha1;
    mod.size = file.size;
    // Has to come last, since the URL is put together from the version id and file set above. The
    // project id must already be in `mod`, because a `Pin` has none.
    mod.url = cdn_url(mod);
}

// Gives the same value for each preset. The project id stands here because `Pin` has no field for
// it, and the levels keep the shader out of everything below quality.
PresetMod shader()
{
    PresetMod mod{.slug = std::string(shader_file.slug),
                  .project_id = "HVnmMxH1",
                  .levels = level_names(Levels::quality),
                  .reason = "light shader (Modrinth tags potato/low, by downloads)"};
    pin(mod, shader_file);
    return mod;
}

/// Dotted numbers, compared piece by piece.
bool earlier(std::string_view a, std::string_view b)
{
    // As numbers, 1.9 comes before 1.10, which a comparison of texts would reverse. A version that
    // is the beginning of another comes first, so 1.16 precedes 1.16.1, and a piece that is not a
    // number counts as 0.
    const auto numbers = [](std::string_view version) {
        std::vector<int> parts;
        for (const auto piece : text::split(version, ".")) {
            parts.push_back(text::to_number<int>(piece).value_or(0));
        }
        return parts;
    };
    return numbers(a) < numbers(b);
}

bool covers(const Span& span, const std::vector<std::string>& versions, std::string_view loader, std::string_view mc)
{
    // Whole names are compared after the split; a plain search for "forge" in the text would also
    // hit "neoforge".
    if (!has(text::split(span.loaders, " "), loader)) {
        return false;
    }
    // Works on positions in the oldest-first list. For Forge, the span from 1.9 to 1.11 runs from
    // position 1 to 9 and so takes in 1.9.4 and 1.10.2 without naming them. A `first` that is not
    // in the list gives the end position and the span covers nothing; a `last` that is not in it
    // lets the span run to the list's end.
    const auto at = [&](std::string_view version) { return std::ranges::find(versions, version); };
    const auto here = at(mc);
    return here != versions.end() && at(span.first) <= here && here <= at(span.last.empty() ? span.first : span.last);
}

// `versions` must be the list of the same `loader`, since the spans are measured against it. The
// mods come out in the order of the rows.
std::vector<PresetMod> mods_of(const std::vector<std::string>& versions, std::string_view loader, std::string_view mc)
{
    std::vector<PresetMod> mods;
    for (const auto& row : preset_rows()) {
        // Asks whether any span covers the version, so a row adds its mod once even where two of
        // its spans would overlap.
        if (std::ranges::none_of(row.spans, [&](const Span& span) { return covers(span, versions, loader, mc); })) {
            continue;
        }
        auto& mod = mods.emplace_back(PresetMod{.slug = std::string(row.slug),
                                                .project_id = std::string(row.project_id),
                                                .levels = level_names(row.levels),
                                                .reason = std::string(row.reason)});
        // The pins are all for Fabric 1.20.1, so Quilt gets the same projects there without a
        // fixed file. A mod without a pin keeps the default values in its version, file and URL
        // fields.
        const auto file = std::ranges::find_if(
            pins, [&](const Pin& one) { return one.loader == loader && one.mc == mc && one.slug == row.slug; });
        if (file != pins.end()) {
            pin(mod, *file);
        }
    }
    return mods;
}

std::vector<Preset> builtin_presets()
{
    const auto versions = preset_versions();
    std::vector<std::string> all;
    for (const auto& [loader, list] : versions) {
        all.insert(all.end(), list.begin(), list.end());
    }
    // `std::ranges::unique` removes equal neighbours only, so the sort has to come first. 1.20.1
    // stands in all four lists and is left once.
    std::ranges::sort(all, earlier);
    const auto [first, last] = std::ranges::unique(all);
    all.erase(first, last);

    std::vector<Preset> presets;
    // Game version outside, loader inside: 1.20.1 gives four presets in a row, for fabric, quilt,
    // neoforge and forge, while 1.8.9 gives one, for forge.
    for (const auto& mc : all) {
        for (const auto loader : catalog_loaders) {
            const auto& list = versions.at(loader);
            if (has(list, mc)) {
                presets.push_back({mc, std::string(loader), mods_of(list, loader, mc), shader(), {}});
            }
        }
    }
    return presets;
}

using Table = std::map<std::string, std::map<std::string, std::string>>;

/// Each row holds a key's values at low, balanced and quality.
Table option_table(std::initializer_list<std::array<std::string_view, 4>> rows)
{
    Table table;
    // The level names written here are the ones `preset_options` looks up. `emplace` does not
    // overwrite, so if a key had two rows in one table the first would hold.
    for (const auto& [key, low, balanced, quality] : rows) {
        table["low"].emplace(key, low);
        table["balanced"].emplace(key, balanced);
        table["quality"].emplace(key, quality);
    }
    return table;
}

OptionTables builtin_options()
{
    // Key first, then the values for low, balanced and quality. These rows are shared by several
    // groups, so a change to one reaches each group that lists it.
    const std::array<std::string_view, 4> render{"renderDistance", "6", "10", "16"};
    const std::array<std::string_view, 4> simulation{"simulationDistance", "5", "8", "12"};
    const std::array<std::string_view, 4> particles{"particles", "2", "1", "0"};
    const std::array<std::string_view, 4> mipmaps{"mipmapLevels", "0", "2", "4"};
    const std::array<std::string_view, 4> vsync{"enableVsync", "false", "true", "true"};
    const std::array<std::string_view, 4> fps{"maxFps", "260", "120", "260"};
    const std::array<std::string_view, 4> entities{"entityDistanceScaling", "0.5", "0.75", "1.0"};
    const std::array<std::string_view, 4> graphics{"graphicsMode", "0", "1", "1"};

    // The groups differ in which keys they hold: this one has `fancyGraphics`, the next two have
    // `graphicsMode` instead, and `simulationDistance` starts with the third.
    const auto group_a =
        option_table({render, {"fancyGraphics", "false", "true", "true"}, particles, mipmaps, vsync, fps});
    const auto group_b = option_table({render, graphics, particles, mipmaps, vsync, fps, entities});
    const auto group_c = option_table({render, simulation, graphics, particles, mipmaps, vsync, fps, entities});
    // The quotation marks around `custom` are part of the value. The preset is the same at all
    // three levels, while the separate keys beside it carry the differences. Keys added to a group
    // belong in `managed_option_keys` too, which now names all that the groups use.
    const auto group_d = option_table({render,
                                       simulation,
                                       {"graphicsPreset", "\"custom\"", "\"custom\"", "\"custom\""},
                                       {"cutoutLeaves", "false", "true", "true"},
                                       {"improvedTransparency", "false", "false", "true"},
                                       {"weatherRadius", "3", "7", "10"},
                                       particles,
                                       mipmaps,
                                       vsync,
                                       fps,
                                       entities});
    OptionTables options;
    // `emplace` leaves an existing entry alone, so a version given to two groups would keep the
    // first table. The lists below do not overlap.
    const auto give = [&](const std::vector<std::string>& versions, const Table& table) {
        for (const auto& mc : versions) {
            options.emplace(mc, table);
        }
    };
    // Options reach further than presets: 1.13 to 1.15.2 have a table here although no loader
    // lists them.
    give(joined({{"1.8.9"},
                 series("1.9", 4),
                 series("1.10", 2),
                 series("1.11", 2),
                 series("1.12", 2),
                 series("1.13", 2),
                 series("1.14", 4),
                 series("1.15", 2)}),
         group_a);
    give(joined({series("1.16", 5), series("1.17", 1)}), group_b);
    // Ends at 1.21.10 on purpose of the split: 1.21.11 belongs to the next group, with the 26
    // versions.
    give(joined({series("1.18", 2), series("1.19", 4), series("1.20", 6), series("1.21", 10)}), group_c);
    give(joined({{"1.21.11"}, new_versions()}), group_d);
    return options;
}

// The names must match `catalog_loaders`, because `find_preset` compares them with the loader text
// stored in the presets.
std::optional<std::string_view> catalog_name(LoaderKind loader)
{
    switch (loader) {
    case LoaderKind::fabric:
        return "fabric";
    case LoaderKind::quilt:
        return "quilt";
    case LoaderKind::neoforge:
        return "neoforge";
    case LoaderKind::forge:
        return "forge";
    // Any other kind has no presets, which `find_preset` reports as a null pointer.
    default:
        return std::nullopt;
    }
}

} // namespace

bool is_perf_level(std::string_view level)
{
    return has(perf_levels, level);
}

Result<PerfData> builtin_perf_data()
{
    // Builds all presets and tables anew on each call, so a caller that needs the data often
    // should keep the result.
    return PerfData{
        .version = builtin_version,
        .generated = "2026-11-28T23:15:20Z",
        .source = "modrinth",
        .managed_option_keys = {"cutoutLeaves", "enableVsync", "entityDistanceScaling", "fancyGraphics", "graphicsMode",
                                "graphicsPreset", "improvedTransparency", "maxFps", "mipmapLevels", "particles",
                                "renderDistance", "simulationDistance", "weatherRadius"},
        .presets = builtin_presets(),
        .options = builtin_options(),
    };
}

fs::path perf_catalog_path(const fs::path& home)
{
    return home / "meta" / "perf" / "perf.json";
}

Result<PerfData> load_perf_data(const fs::path& home)
{
    // Built even when the copy wins, because its version is the bar the copy has to pass and it is
    // the answer in every other case.
    auto builtin = TRY(builtin_perf_data());
    const auto path = perf_catalog_path(home);
    const auto bytes = os::read_file(path);
    // A missing or unreadable copy is not an error; the builtin data takes its place.
    if (!bytes) {
        return builtin;
    }
    auto copy = json::parse<PerfData>(*bytes, path.native());
    // A copy that does not parse is dropped without a report, and one with an equal version loses
    // to the builtin data.
    if (!copy || copy->version <= builtin.version) {
        return builtin;
    }
    // `*copy` is not a plain local name, so without `std::move` the whole catalog would be copied.
    return std::move(*copy);
}

// The pointer leads into `catalog.presets`: it holds only while the catalog lives and that list is
// unchanged, so the catalog must not be a temporary that ends before the pointer is used.
const Preset* find_preset(const PerfData& catalog, std::string_view mc, LoaderKind loader)
{
    const auto name = catalog_name(loader);
    if (!name) {
        return nullptr;
    }
    const auto found = std::ranges::find_if(
        catalog.presets, [&](const Preset& preset) { return preset.mc == mc && preset.loader == *name; });
    return found == catalog.presets.end() ? nullptr : &*found;
}

std::vector<PresetMod> preset_mods_for_level(const PerfData& catalog, std::string_view mc, LoaderKind loader,
                                             std::string_view level)
{
    const auto* preset = find_preset(catalog, mc, loader);
    if (preset == nullptr) {
        return {};
    }
    std::vector<PresetMod> mods;
    for (const auto& mod : preset->mods) {
        if (has(mod.levels, level)) {
            mods.push_back(mod);
        }
    }
    // The shader is optional in a catalog and goes after all the mods, so its place in the result
    // is the end.
    if (preset->shader && has(preset->shader->levels, level)) {
        mods.push_back(*preset->shader);
    }
    return mods;
}

// Takes no loader, as options depend on the game version and level alone. A version or level that
// is not in the catalog gives an empty map, so the caller has no option to set.
std::map<std::string, std::string> preset_options(const PerfData& catalog, std::string_view mc, std::string_view level)
{
    const auto version = catalog.options.find(std::string(mc));
    if (version == catalog.options.end()) {
        return {};
    }
    const auto table = version->second.find(std::string(level));
    return table == version->second.end() ? std::map<std::string, std::string>() : table->second;
}

} // namespace q7::perf
