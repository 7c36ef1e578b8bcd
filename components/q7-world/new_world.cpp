/*
 * Builds the files of a world that has not been generated yet, laid out as its game version
 * expects. The data version drives everything: it is looked up first, from the client jar or the
 * table, and then decides which fields go into the level file, whether the generation settings get
 * a file of their own, and where the seed is repeated. The files are written to a staged world,
 * which gets its folder name only once all of them are there. Typed seeds are turned into numbers
 * separately, before the spec is filled in.
 */
#include "q7-world/new_world.hpp"

#include "q7-archive/zip_reader.hpp"
#include "q7-base/record.hpp"
#include "q7-base/units.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-world/decimal.hpp"
#include "q7-world/java_string.hpp"
#include "q7-world/nbt.hpp"
#include "q7-world/saves.hpp"
#include "q7-world/world_info.hpp"

#include <algorithm>

namespace q7::world {
namespace {

// The data versions from which the layout changes.
constexpr std::int32_t since_world_gen_settings = 2566;
// From here the overworld names a biome preset instead of a layered source, and biome sources
// carry no seed.
constexpr std::int32_t since_biome_presets = 2860;
// From here generators carry no seed either; only the settings around them do.
constexpr std::int32_t since_one_seed = 3060;
// From here the generation settings have their own file, and difficulty is grouped in one
// compound.
constexpr std::int32_t since_settings_file = 4700;
// From here the level file has no generation settings. From 4700 to 4789 they are written in both
// places.
constexpr std::int32_t since_settings_file_only = 4790;

constexpr std::int32_t anvil_format = 19133;
constexpr NbtByte normal_difficulty = 2;
constexpr NbtByte no = 0;
constexpr NbtByte yes = 1;

/// Versions whose jars do not say.
constexpr std::pair<std::string_view, std::int32_t> known_data_versions[] = {
    {"1.13.2", 1631}, {"1.13.1", 1628}, {"1.13", 1519}, {"1.12.2", 1343}, {"1.12.1", 1241}, {"1.12", 1139},
    {"1.11.2", 922},  {"1.11.1", 921},  {"1.11", 819},  {"1.10.2", 512},  {"1.10.1", 511},  {"1.10", 510},
    {"1.9.4", 184},   {"1.9.3", 183},   {"1.9.2", 176}, {"1.9.1", 175},   {"1.9", 169},
};

Result<std::optional<std::int64_t>> jar_world_version(const fs::path& client_jar)
{
    auto jar = TRY(archive::ZipReader::open(client_jar));
    const auto description = TRY(jar.read_if_exists("version.json", 64 * KiB));
    // A jar without "version.json" is read as a JSON null, in which the lookup finds nothing. That
    // gives none rather than an error.
    return TRY(json::parse_tree(description.value_or("null")))["world_version"].i64();
}

NbtTag multi_noise(const char* preset)
{
    return NbtCompound{{"preset", preset}, {"type", "minecraft:multi_noise"}};
}

NbtTag dimension(const NewWorldSpec& spec, const char* type, const char* settings, NbtTag biome_source)
{
    // The layered source already holds a seed, which `set` replaces in its place; the other
    // sources gain one. At version 2900 this step is skipped, but the generator below still gets
    // its seed.
    if (spec.data_version < since_biome_presets) {
        biome_source.set("seed", spec.seed);
    }
    NbtTag generator = NbtCompound{{"settings", settings}, {"biome_source", biome_source}, {"type", "minecraft:noise"}};
    if (spec.data_version < since_one_seed) {
        generator.set("seed", spec.seed);
    }
    return NbtCompound{{"generator", generator}, {"type", type}};
}

// The caller passes the structures flag because its name differs: "generate_features" in the level
// file, "generate_structures" in the separate file.
NbtTag world_gen_settings(const NewWorldSpec& spec, const char* structures_flag)
{
    constexpr auto overworld = "minecraft:overworld";
    constexpr auto nether = "minecraft:the_nether";
    constexpr auto end = "minecraft:the_end";

    const NbtTag layered =
        NbtCompound{{"type", "minecraft:vanilla_layered"}, {"seed", spec.seed}, {"large_biomes", no}};
    const auto overworld_biomes = spec.data_version < since_biome_presets ? layered : multi_noise(overworld);
    const NbtCompound dimensions{
        {overworld, dimension(spec, overworld, overworld, overworld_biomes)},
        {nether, dimension(spec, nether, "minecraft:nether", multi_noise("minecraft:nether"))},
        {end, dimension(spec, end, "minecraft:end", NbtCompound{{"type", end}})},
    };
    return NbtCompound{{"seed", spec.seed}, {structures_flag, yes}, {"bonus_chest", no}, {"dimensions", dimensions}};
}

NbtTag level_data(const NewWorldSpec& spec)
{
    const auto data_version = spec.data_version;
    // The C++ type of each value picks its tag: `no` is written as a byte, the data version as 32
    // bits and the seed as 64. Changing a type here changes the file, hence the explicit casts.
    NbtTag data = NbtCompound{
        {"DataVersion", data_version},
        {"version", anvil_format},
        {"Version", NbtCompound{{"Id", data_version}, {"Name", spec.version}, {"Series", "main"}, {"Snapshot", no}}},
        {"LevelName", spec.name},
        {"GameType", static_cast<std::int32_t>(std::to_underlying(spec.game_mode))},
        {"allowCommands", spec.allow_commands ? yes : no},
        {"initialized", no},
        {"LastPlayed", unix_millis(now())},
        {"WasModded", no},
    };
    if (data_version < since_settings_file) {
        data.set("Difficulty", normal_difficulty);
        data.set("hardcore", no);
        data.set("DifficultyLocked", no);
    } else {
        data.set("difficulty_settings", NbtCompound{{"difficulty", "normal"}, {"hardcore", no}, {"locked", no}});
        // The list leaves its element id at 0; the writer takes it from the item.
        data.set("version_history", NbtList{.items = {data_version}});
    }
    // Three cases: 1343 gets the flat fields, 3000 the compound, and 4790 neither, as its seed is
    // only in the separate file.
    if (data_version < since_world_gen_settings) {
        data.set("RandomSeed", spec.seed);
        data.set("generatorName", "default");
        data.set("generatorVersion", std::int32_t{1});
        data.set("MapFeatures", yes);
    } else if (data_version < since_settings_file_only) {
        data.set("WorldGenSettings", world_gen_settings(spec, "generate_features"));
    }
    return data;
}

Result<void> write_world_file(const fs::path& file, const NbtCompound& root)
{
    return os::write_file_atomic(file, write_nbt(root, Compression::gzip));
}

} // namespace

Result<std::string> create_world(const fs::path& game_dir, const NewWorldSpec& spec)
{
    // Catches the 0 that `world_data_version` gives for an unknown version, before any folder is
    // made.
    if (spec.data_version <= 0) {
        return ErrorInfo(ErrorCode::unsupported, "unknown world format for this game version")
            .with_detail("version", spec.version);
    }
    auto world = TRY(StagedWorld::create(game_dir));
    if (spec.data_version >= since_settings_file) {
        const NbtCompound settings{{"data", world_gen_settings(spec, "generate_structures")},
                                   {"DataVersion", spec.data_version}};
        TRY(write_world_file(world.path() / world_gen_settings_file, settings));
    }
    TRY(write_world_file(world.path() / level_file, {{"Data", level_data(spec)}}));
    return world.place(plain_world_folder(spec.name));
}

std::int32_t world_data_version(std::string_view version, const fs::path& client_jar)
{
    // A jar that cannot be read and one that states no number are treated alike: both fall back to
    // the table.
    if (const auto declared = jar_world_version(client_jar).value_or(std::nullopt)) {
        return static_cast<std::int32_t>(*declared);
    }
    const auto* known =
        std::ranges::find_if(known_data_versions, [&](const auto& row) { return row.first == version; });
    return known == std::end(known_data_versions) ? 0 : known->second;
}

std::optional<std::int64_t> seed_from_text(std::string_view typed)
{
    typed = text::trim(typed);
    // Returns for a number and also for blank text, where `number` is empty and so means no seed.
    if (const auto number = parse_decimal<std::int64_t>(typed); number || typed.empty()) {
        return number;
    }
    // Unsigned, so that overflow wraps around as it does in Java; signed overflow would be
    // undefined in C++.
    std::uint32_t hash = 0;
    // Java hashes UTF-16 units, not UTF-8 bytes. For "ab" the hash is 97 and then 31 * 97 + 98 =
    // 3105.
    for (const char16_t unit : to_utf16(typed)) {
        hash = (31 * hash) + unit;
    }
    // Goes through the signed 32-bit type so that a high top bit gives a negative seed: 0xFFFFFFFF
    // becomes -1, not 4294967295.
    return static_cast<std::int32_t>(hash);
}

} // namespace q7::world
