/*
 * Gathers what a mod's jar says about itself into one `ModMeta`: id, name, version, loaders, and
 * the game and loader ranges it asks for. `read_mod_meta` tries the descriptors of the loaders in
 * a fixed order and gives the ones it finds to their readers, which all write to the same result.
 * Loaders and ranges add up over the descriptors, while for id, name and version the order
 * decides.
 */
#include "q7-pack/mods/metadata.hpp"

#include "q7-base/text.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/mods/jar.hpp"

namespace q7::pack {
namespace {

namespace descriptor = content::descriptor;

/// A value that the mod's build was meant to fill in.
bool is_placeholder(std::string_view value)
{
    // For example `${version}`, left in the descriptor as it was.
    return value.contains("${");
}

void add_loader(ModMeta& meta, std::string_view loader)
{
    if (!content::contains(meta.loaders, loader)) {
        meta.loaders.emplace_back(loader);
    }
}

// Keeps what an earlier descriptor gave. A value that is no text leaves the field empty, so a
// later reader may still fill it.
void fill_in(std::optional<std::string>& field, const json::Value& value)
{
    if (!field) {
        field = value.text();
    }
}

/// `versions` is one range, or a list of which any may hold.
void add_fabric_dep(ModMeta& meta, const json::Value& versions)
{
    std::vector<std::string_view> ranges;
    // A single value is viewed as a list of one, so both forms share the loop. The list `1.20`,
    // `1.20.1` becomes `1.20 || 1.20.1`; an absent value adds no dependency.
    for (const auto& range : versions.is_array() ? versions.items() : std::span(&versions, 1)) {
        if (const auto text = range.text()) {
            ranges.push_back(*text);
        }
    }
    if (!ranges.empty()) {
        meta.mc_deps.push_back({McDep::Kind::fabric, text::join(ranges, " || ")});
    }
}

void read_fabric(ModMeta& meta, const json::Value& mod)
{
    add_loader(meta, "fabric");
    meta.id = mod["id"].text();
    meta.name = mod["name"].text();
    meta.version = mod["version"].text();
    add_fabric_dep(meta, mod["depends"]["minecraft"]);
}

// Fills gaps only, so in a jar with both descriptors Fabric's id and version stay. No name is read
// here; one from Fabric is left as it is.
void read_quilt(ModMeta& meta, const json::Value& document)
{
    const auto& mod = document["quilt_loader"];
    add_loader(meta, "quilt");
    fill_in(meta.id, mod["id"]);
    fill_in(meta.version, mod["version"]);
    for (const auto& dependency : mod["depends"].items()) {
        if (dependency["id"].text() == "minecraft") {
            add_fabric_dep(meta, dependency["versions"]);
        }
    }
}

void read_mods_toml(ModMeta& meta, const json::Value& document, std::string_view loader)
{
    // Describes the first mod alone, even when the file lists more. Its values replace those of
    // earlier descriptors, also with nothing: a placeholder version clears the field.
    if (const auto& mod = document["mods"][0]; mod.is_object()) {
        const auto version = mod["version"].text();
        meta.id = mod["modId"].text();
        meta.name = mod["displayName"].text();
        meta.version = version && !is_placeholder(*version) ? version : std::nullopt;
    }
    // The dependencies are grouped under the id of the mod that has them, so without an id there
    // is nothing to look up.
    for (const auto& dependency : meta.id ? document["dependencies"][*meta.id].items() : std::span<json::Value>()) {
        const auto id = dependency["modId"].text().value_or("");
        const auto range = dependency["versionRange"].text();
        // NeoForge's early mods kept Forge's file name.
        loader = id == "neoforge" ? id : loader;
        if (range && id == "minecraft") {
            meta.mc_deps.push_back({McDep::Kind::maven, std::string(*range)});
        } else if (range && (id == "neoforge" || id == "forge")) {
            meta.loader_deps.push_back({std::string(id), std::string(*range)});
        }
    }
    // Has to wait for the loop, where a dependency on `neoforge` may have changed the loader.
    add_loader(meta, loader);
}

void read_mcmod_info(ModMeta& meta, const json::Value& document)
{
    // Comes before the test for entries, so the loader is noted even when the document lists no
    // mod.
    add_loader(meta, "legacyforge");
    const auto mods = content::mcmod_entries(document);
    if (mods.empty()) {
        return;
    }
    const auto& mod = mods.front();
    fill_in(meta.id, mod["modid"]);
    fill_in(meta.name, mod["name"]);
    fill_in(meta.version, mod["version"]);
    if (const auto mc = mod["mcversion"].text().value_or(""); !mc.empty() && !is_placeholder(mc)) {
        // An opening bracket marks a range: `[1.7.10,1.8)` is kept as a Maven range, plain
        // `1.7.10` as an exact version.
        const bool is_range = mc.starts_with('[') || mc.starts_with('(');
        meta.mc_deps.push_back({is_range ? McDep::Kind::maven : McDep::Kind::exact, std::string(mc)});
    }
}

/// The entry as it was written, when that is UTF-8 text.
std::optional<std::string> read_zip_text(archive::ZipReader& jar, std::string_view entry)
{
    auto bytes = content::read_jar_bytes(jar, entry);
    if (!bytes || !text::is_valid_utf8(*bytes)) {
        return std::nullopt;
    }
    // The byte order mark is dropped, so the parsers start at the text itself.
    return std::string(text::without_bom(*bytes));
}

} // namespace

// Gives nothing only when the archive cannot be opened. A jar without any known descriptor gives
// an empty `ModMeta`, so callers must expect missing fields.
std::optional<ModMeta> read_mod_meta(const fs::path& jar)
{
    auto archive = archive::ZipReader::open(jar);
    if (!archive) {
        return std::nullopt;
    }
    const auto json_in = [&](std::string_view entry) {
        return json::parse_tree(read_zip_text(*archive, entry).value_or(""));
    };
    const auto toml_in = [&](std::string_view entry) {
        const auto text = read_zip_text(*archive, entry);
        return text ? content::parse_toml(*text) : std::nullopt;
    };

    ModMeta meta;
    // The order of these steps is part of the result: the Fabric and TOML readers assign, the
    // Quilt and `mcmod` readers only fill in. A jar for both Fabric and Forge thus ends with the
    // id from the TOML, but with the loaders of both.
    if (const auto document = json_in(descriptor::fabric)) {
        read_fabric(meta, *document);
    }
    if (const auto document = json_in(descriptor::quilt)) {
        read_quilt(meta, *document);
    }
    if (const auto document = toml_in(descriptor::neoforge)) {
        read_mods_toml(meta, *document, "neoforge");
    }
    if (const auto document = toml_in(descriptor::forge)) {
        read_mods_toml(meta, *document, "forge");
    }
    // Forge never minded a malformed one, so any text in it marks an old mod.
    if (const auto text = read_zip_text(*archive, descriptor::legacy_forge)) {
        // Text that does not parse is passed on as a null value, which still marks the jar as
        // `legacyforge`.
        read_mcmod_info(meta, json::parse_tree(*text).value_or(nullptr));
    }
    return meta;
}

std::optional<ModJarInfo> read_mod_jar_info(const fs::path& jar)
{
    auto meta = read_mod_meta(jar);
    return meta ? std::optional<ModJarInfo>(std::move(*meta)) : std::nullopt;
}

} // namespace q7::pack
