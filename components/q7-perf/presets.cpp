#include "q7-perf/presets.hpp"

#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::perf {
namespace {

constexpr std::uint64_t builtin_version = 2026112906;

using Levels = std::vector<std::string>;

template <class List, class Item>
bool has(const List& list, const Item& item)
{
    return std::ranges::find(list, item) != std::ranges::end(list);
}

const Levels every_level{"low", "balanced", "quality"};
const Levels quality_only{"quality"};

/// "1.21" with 3 gives 1.21, 1.21.1, 1.21.2 and 1.21.3.
std::vector<std::string> series(std::string_view major, int last, int first = 0)
{
    std::vector<std::string> versions;
    for (int patch = first; patch <= last; ++patch) {
        versions.push_back(patch == 0 ? std::string(major) : fmt::format("{}.{}", major, patch));
    }
    return versions;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<std::string> new_versions()
{
    return {"26.1", "26.1.1", "26.1.2", "26.2", "26.3"};
}

std::vector<std::string> forge_versions()
{
    return joined({{"1.8.9"},
                   series("1.9", 4),
                   series("1.10", 2),
                   series("1.11", 2),
                   series("1.12", 2),
                   series("1.16", 5),
                   series("1.17", 1),
                   series("1.18", 2),
                   series("1.19", 4),
                   series("1.20", 6),
                   series("1.21", 10)});
}

std::vector<std::string> fabric_versions()
{
    return joined({series("1.16", 5, 2), series("1.17", 1), series("1.18", 2), series("1.19", 4), series("1.20", 6),
                   series("1.21", 11), new_versions()});
}

std::vector<std::string> neoforge_versions()
{
    return joined({series("1.20", 6), series("1.21", 11), new_versions()});
}

/// Where the installer picks the version: only the project is known.
PresetMod project(std::string slug, std::string id, const Levels& levels, std::string reason)
{
    return {.slug = std::move(slug), .project_id = std::move(id), .levels = levels, .reason = std::move(reason)};
}

std::string cdn_url(const PresetMod& mod)
{
    return fmt::format("https://cdn.modrinth.com/data/{}/versions/{}/{}", mod.project_id, mod.version_id,
                       text::replace_all(mod.file, "+", "%2B"));
}

struct Pin {
    std::string_view version_id;
    std::string_view version_number;
    std::string_view version_type;
    std::string_view file;
    std::string_view sha1;
    std::uint64_t size;
};

PresetMod pinned(PresetMod mod, const Pin& pin)
{
    mod.version_id = pin.version_id;
    mod.version_number = pin.version_number;
    mod.version_type = pin.version_type;
    mod.file = pin.file;
    mod.sha1 = pin.sha1;
    mod.size = pin.size;
    mod.url = cdn_url(mod);
    return mod;
}

PresetMod shader()
{
    return pinned(project("complementary-reimagined", "HVnmMxH1", quality_only,
                          "light shader (Modrinth tags potato/low, by downloads)"),
                  {"RKfUB9VC", "r5.10", "release", "ComplementaryReimagined_r5.10.zip",
                   "ce5f303920c12f858c6b4c27a521fe7a1ba70aea", 567387});
}

PresetMod sodium()
{
    return project("sodium", "AANobbMI", every_level, "performance");
}
PresetMod lithium()
{
    return project("lithium", "gvQqBUqZ", every_level, "performance");
}
PresetMod ferrite_core()
{
    return project("ferrite-core", "uXXizFIs", every_level, "performance");
}
PresetMod immediatelyfast()
{
    return project("immediatelyfast", "5ZwdcRci", every_level, "performance");
}
PresetMod entityculling()
{
    return project("entityculling", "NNAgCjsB", every_level, "performance");
}
PresetMod modernfix()
{
    return project("modernfix", "nmDcB62a", every_level, "performance");
}
PresetMod iris()
{
    return project("iris", "YL57xq9U", quality_only, "shader loader (quality)");
}
PresetMod fabric_api()
{
    return project("fabric-api", "P7dR8mSH", every_level, "dependency of entityculling");
}

/// The renderer of the Fabric family, its shader loader, and what they stand on.
std::vector<PresetMod> sodium_family(bool with_fabric_api)
{
    std::vector mods{sodium(), lithium(), ferrite_core(), immediatelyfast(), entityculling(), modernfix(), iris()};
    if (with_fabric_api) {
        mods.push_back(fabric_api());
    }
    return mods;
}

/// Exactly the files that the 1.20.1 preset for Fabric was made with.
std::vector<PresetMod> fabric_1_20_1()
{
    return {
        pinned(sodium(),
               {"ryOMVRuG", "mc1.20.1-0.5.12-beta.2-fabric", "beta", "sodium-fabric-0.5.12-beta.2+mc1.20.1.jar",
                "8f6bdf3c1fe2737f819fd4f186f5d89ad68d2e51", 971376}),
        pinned(lithium(), {"iEcXOkz4", "mc1.20.1-0.11.4-fabric", "release", "lithium-fabric-mc1.20.1-0.11.4.jar",
                           "048227ed60a3005cf9fa55880dfe0cf20b0ba680", 691483}),
        pinned(ferrite_core(), {"unerR5MN", "6.0.1", "release", "ferritecore-6.0.1-fabric.jar",
                                "8fa3b84fc5860dbc30fdf8cced02af68dffcf3fa", 125197}),
        pinned(immediatelyfast(),
               {"iwYUrQJO", "1.5.5+1.20.4-fabric", "release", "ImmediatelyFast-Fabric-1.5.5+1.20.4.jar",
                "9f0110b60dc752ca093f2fc10a72d221b6dc8ac3", 348818}),
        pinned(entityculling(), {"rYDYcz8z", "1.12.2", "release", "entityculling-fabric-1.12.2-mc1.20.1.jar",
                                 "6c8f57ac4666f8fca5ee332ef7ca7a6e530ff7f0", 1531140}),
        pinned(modernfix(), {"rPmgLeZC", "5.25.2+mc1.20.1", "release", "modernfix-fabric-5.25.2+mc1.20.1.jar",
                             "be03b9eb570c1e9df7593e68623f0fecbd039460", 545175}),
        pinned(iris(), {"s5eFLITc", "1.7.6+1.20.1", "release", "iris-1.7.6+mc1.20.1.jar",
                        "880c0b9ce38bb4997645793407c1801df83f4233", 2726899}),
        pinned(fabric_api(), {"rvI2dfzR", "0.92.12+1.20.1", "release", "fabric-api-0.92.12+1.20.1.jar",
                              "3e9cdd3e2f827ca9a259df9eb8e31949437b6bd4", 2137232}),
    };
}

/// Forge from 1.16, and NeoForge before 1.21.
std::vector<PresetMod> embeddium_family()
{
    return {project("embeddium", "sk9rgfiA", every_level, "performance"),
            ferrite_core(),
            immediatelyfast(),
            entityculling(),
            modernfix(),
            project("oculus", "GchcoXML", quality_only, "shader loader (quality)")};
}

std::vector<PresetMod> old_forge(std::string_view mc)
{
    std::vector mods{entityculling(), project("foamfix", "jupr7Bf5", every_level,
                                              "discovered (Modrinth search: optimization, by downloads)")};
    if (mc == "1.12.2") {
        mods.push_back(project("mixinbooter", "G1ckZuWK", every_level, "dependency of entityculling"));
    }
    return mods;
}

/// Dotted numbers, compared piece by piece.
bool earlier(std::string_view a, std::string_view b)
{
    const auto numbers = [](std::string_view version) {
        std::vector<int> parts;
        for (const auto piece : text::split(version, ".")) {
            parts.push_back(text::to_number<int>(piece).value_or(0));
        }
        return parts;
    };
    return numbers(a) < numbers(b);
}

std::vector<PresetMod> mods_of(std::string_view mc, std::string_view loader)
{
    if (loader == "fabric" && mc == "1.20.1") {
        return fabric_1_20_1();
    }
    if (loader == "fabric" || loader == "quilt") {
        return sodium_family(true);
    }
    if (loader == "neoforge") {
        return earlier(mc, "1.21") ? embeddium_family() : sodium_family(false);
    }
    return earlier(mc, "1.16") ? old_forge(mc) : embeddium_family();
}

std::vector<Preset> builtin_presets()
{
    constexpr std::array<std::string_view, 4> loaders{"fabric", "quilt", "neoforge", "forge"};
    const std::map<std::string_view, std::vector<std::string>> versions{{"fabric", fabric_versions()},
                                                                        {"quilt", fabric_versions()},
                                                                        {"neoforge", neoforge_versions()},
                                                                        {"forge", forge_versions()}};
    std::vector<std::string> all;
    for (const auto& [loader, list] : versions) {
        all.insert(all.end(), list.begin(), list.end());
    }
    std::ranges::sort(all, earlier);
    const auto [first, last] = std::ranges::unique(all);
    all.erase(first, last);

    std::vector<Preset> presets;
    for (const auto& mc : all) {
        for (const auto loader : loaders) {
            if (has(versions.at(loader), mc)) {
                presets.push_back({mc, std::string(loader), mods_of(mc, loader), shader(), {}});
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
    for (const auto& [key, low, balanced, quality] : rows) {
        table["low"].emplace(key, low);
        table["balanced"].emplace(key, balanced);
        table["quality"].emplace(key, quality);
    }
    return table;
}

OptionTables builtin_options()
{
    const std::array<std::string_view, 4> render{"renderDistance", "6", "10", "16"};
    const std::array<std::string_view, 4> simulation{"simulationDistance", "5", "8", "12"};
    const std::array<std::string_view, 4> particles{"particles", "2", "1", "0"};
    const std::array<std::string_view, 4> mipmaps{"mipmapLevels", "0", "2", "4"};
    const std::array<std::string_view, 4> vsync{"enableVsync", "false", "true", "true"};
    const std::array<std::string_view, 4> fps{"maxFps", "260", "120", "260"};
    const std::array<std::string_view, 4> entities{"entityDistanceScaling", "0.5", "0.75", "1.0"};
    const std::array<std::string_view, 4> graphics{"graphicsMode", "0", "1", "1"};

    const auto group_a =
        option_table({render, {"fancyGraphics", "false", "true", "true"}, particles, mipmaps, vsync, fps});
    const auto group_b = option_table({render, graphics, particles, mipmaps, vsync, fps, entities});
    const auto group_c = option_table({render, simulation, graphics, particles, mipmaps, vsync, fps, entities});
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
    const auto give = [&](const std::vector<std::string>& versions, const Table& table) {
        for (const auto& mc : versions) {
            options.emplace(mc, table);
        }
    };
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
    give(joined({series("1.18", 2), series("1.19", 4), series("1.20", 6), series("1.21", 10)}), group_c);
    give(joined({{"1.21.11"}, new_versions()}), group_d);
    return options;
}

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
    auto builtin = TRY(builtin_perf_data());
    const auto path = perf_catalog_path(home);
    const auto bytes = os::read_file(path);
    if (!bytes) {
        return builtin;
    }
    auto copy = json::parse<PerfData>(*bytes, path.native());
    if (!copy || copy->version <= builtin.version) {
        return builtin;
    }
    return std::move(*copy);
}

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
    if (preset->shader && has(preset->shader->levels, level)) {
        mods.push_back(*preset->shader);
    }
    return mods;
}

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
