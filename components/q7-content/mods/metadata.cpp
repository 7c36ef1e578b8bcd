/*
 * Fills a ModMeta from the descriptors inside a jar. read_mod_metadata opens the archive, and
 * parse_mod_metadata passes one record to a reader per descriptor family, in a fixed order, until
 * it holds an id. The readers share add_id and describe, so an id that is not text is skipped.
 * Blank ids go, and the version falls back to the manifest, after the readers are done.
 */
#include "q7-content/mods/metadata.hpp"

#include "q7-base/text.hpp"
#include "q7-content/mods/jar.hpp"

#include <algorithm>

namespace q7::content {
namespace {

using archive::ZipReader;

std::optional<json::Value> parse_json(std::string_view text)
{
    auto tree = json::parse_tree(text);
    return tree ? std::optional(std::move(*tree)) : std::nullopt;
}

void add_id(ModMeta& meta, const json::Value& id)
{
    if (const auto text = id.text()) {
        meta.ids.emplace_back(*text);
    }
}

void describe(ModMeta& meta, const json::Value& version, const json::Value& name)
{
    meta.version = version.text();
    meta.name = name.text();
}

void read_mod_list(ModMeta& meta, std::span<const json::Value> mods, std::string_view id_key, std::string_view name_key)
{
    for (const auto& mod : mods) {
        add_id(meta, mod[id_key]);
    }
    if (!mods.empty()) {
        describe(meta, mods.front()["version"], mods.front()[name_key]);
    }
}

void read_fabric(ZipReader& jar, ModMeta& meta)
{
    auto text = read_jar_text(jar, descriptor::fabric).value_or("");
    // Fabric lets a line break stand inside a string, and authors make use of it.
    std::ranges::replace_if(text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    if (const auto mod = parse_json(text)) {
        add_id(meta, (*mod)["id"]);
        for (const auto& provided : (*mod)["provides"].items()) {
            add_id(meta, provided);
        }
        describe(meta, (*mod)["version"], (*mod)["name"]);
    }
}

void read_quilt(ZipReader& jar, ModMeta& meta)
{
    if (const auto document = parse_json(read_jar_text(jar, descriptor::quilt).value_or(""))) {
        const auto& mod = (*document)["quilt_loader"];
        add_id(meta, mod["id"]);
        describe(meta, mod["version"], mod["metadata"]["name"]);
    }
}

void read_forge(ZipReader& jar, ModMeta& meta)
{
    for (const auto entry : {descriptor::neoforge, descriptor::forge}) {
        const auto text = read_jar_text(jar, entry);
        // A file that is absent or not TOML lets the next one be tried. The first that parses ends
        // the search, even when it lists no mods.
        if (const auto document = text ? parse_toml(*text) : std::nullopt) {
            read_mod_list(meta, (*document)["mods"].items(), "modId", "displayName");
            return;
        }
    }
}

void read_legacy_forge(ZipReader& jar, ModMeta& meta)
{
    if (const auto document = parse_json(read_jar_text(jar, descriptor::legacy_forge).value_or(""))) {
        read_mod_list(meta, mcmod_entries(*document), "modid", "name");
    }
}

bool is_blank(std::string_view text)
{
    return text::trim(text).empty();
}

ModMeta parse_mod_metadata(ZipReader& jar)
{
    ModMeta meta;
    for (const auto read : {read_fabric, read_quilt, read_forge, read_legacy_forge}) {
        // A reader that found no id may still have set the version and name. A later one that
        // describes a mod overwrites both.
        if (meta.ids.empty()) {
            read(jar, meta);
        }
    }
    // "${file.jarVersion}" is filled in by the loader, from the manifest.
    if (!meta.version || is_blank(*meta.version) || meta.version->contains("${")) {
        // When the manifest has no version either, this leaves none, so an unfilled placeholder
        // never reaches the caller.
        meta.version = manifest_implementation_version(jar);
    }
    std::erase_if(meta.ids, is_blank);
    return meta;
}

} // namespace

ModMeta read_mod_metadata(const fs::path& jar)
{
    auto archive = ZipReader::open(jar);
    return archive ? parse_mod_metadata(*archive) : ModMeta();
}

} // namespace q7::content
