/*
 * Reads a mod jar into a node of ids, required ids and a name. The metadata of the different
 * loaders is brought into one ArchiveFacts, whatever its format, and the jars listed as nested are
 * then opened in turn for the ids they add. Metadata or nested jars that cannot be read are passed
 * over, so the node holds what could be learned. Ids and requirements may repeat while they are
 * gathered; read_mod_node sorts them and removes repeats at the end.
 */
#include "q7-diag/mod_node.hpp"

#include "q7-archive/zip_reader.hpp"
#include "q7-base/json.hpp"
#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/mods/jar.hpp"

#include <algorithm>

namespace q7::diag {

namespace {

constexpr std::uint64_t max_metadata_bytes = 32 * MiB;
// Counted from 1 for the jars directly inside the mod: levels 1 to 3 are read, and jars listed by
// one on level 3 are not.
constexpr int max_nesting = 3;

struct ArchiveFacts {
    std::vector<std::string> ids;
    std::vector<std::string> deps;
    std::optional<std::string> name;
    std::vector<std::string> nested;
};

std::optional<std::string> metadata_text(archive::ZipReader& jar, std::string_view entry)
{
    return content::read_jar_text(jar, entry, max_metadata_bytes);
}

std::optional<json::Value> metadata_json(archive::ZipReader& jar, std::string_view entry)
{
    const auto text = metadata_text(jar, entry);
    auto tree = text ? json::parse_tree(*text) : Result<json::Value>(ErrorInfo(ErrorCode::parse, "missing"));
    // A missing entry and one that does not parse give the same result, so callers treat both as
    // metadata that is not there.
    return tree ? std::optional(std::move(*tree)) : std::nullopt;
}

void add_text(std::vector<std::string>& into, const json::Value& value)
{
    if (const auto text = value.text()) {
        into.emplace_back(*text);
    }
}

/// A text, or an array of texts and of objects with an "id".
void add_list(std::vector<std::string>& into, const json::Value& value)
{
    add_text(into, value);
    for (const auto& item : value.items()) {
        add_text(into, item.is_object() ? item["id"] : item);
    }
}

void set_name(std::optional<std::string>& name, const json::Value& value)
{
    // The first name found stays, so the order in which read_archive calls the readers decides
    // between several.
    if (const auto text = value.text(); text && !name) {
        name = std::string(*text);
    }
}

void read_fabric(const json::Value& doc, ArchiveFacts& facts)
{
    add_text(facts.ids, doc["id"]);
    add_list(facts.ids, doc["provides"]);
    // Fabric lists its dependencies as an object with the mod ids as keys; the version ranges in
    // the values are not used.
    for (const auto& member : doc["depends"].members()) {
        facts.deps.push_back(member.key);
    }
    for (const auto& jar : doc["jars"].items()) {
        add_text(facts.nested, jar["file"]);
    }
    set_name(facts.name, doc["name"]);
}

void read_quilt(const json::Value& doc, ArchiveFacts& facts)
{
    const auto& loader = doc["quilt_loader"];
    add_text(facts.ids, loader["id"]);
    add_list(facts.ids, loader["provides"]);
    for (const auto& dep : loader["depends"].items()) {
        if (dep.is_object()) {
            // A dependency without an `optional` flag counts as required; only an explicit true
            // leaves it out.
            if (dep["optional"].boolean() != true) {
                add_text(facts.deps, dep["id"]);
            }
        } else {
            add_text(facts.deps, dep);
        }
    }
    add_list(facts.nested, loader["jars"]);
    set_name(facts.name, loader["metadata"]["name"]);
}

bool required_forge_dep(const json::Value& dep)
{
    // Checked first, so a dependency for the server side alone is left out even when it is
    // mandatory.
    if (const auto side = dep["side"].text(); side && text::equals_ignore_case(*side, "SERVER")) {
        return false;
    }
    // Either form of the metadata is enough: `mandatory` set to true, or a `type` of "required" in
    // any case. A dependency with neither field is not required.
    if (dep["mandatory"].boolean() == true) {
        return true;
    }
    const auto type = dep["type"].text();
    return type && text::equals_ignore_case(*type, "required");
}

void read_forge(const json::Value& doc, ArchiveFacts& facts)
{
    for (const auto& mod : doc["mods"].items()) {
        add_text(facts.ids, mod["modId"]);
        set_name(facts.name, mod["displayName"]);
    }
    // The table is keyed by the mod that has the dependencies. One file may hold several mods, and
    // their requirements are merged, since a node stands for the whole file.
    for (const auto& per_mod : doc["dependencies"].members()) {
        for (const auto& dep : per_mod.value.items()) {
            if (dep.is_object() && required_forge_dep(dep)) {
                add_text(facts.deps, dep["modId"]);
            }
        }
    }
}

void read_mcmod(const json::Value& doc, ArchiveFacts& facts)
{
    for (const auto& mod : content::mcmod_entries(doc)) {
        if (!mod.is_object()) {
            continue;
        }
        add_text(facts.ids, mod["modid"]);
        set_name(facts.name, mod["name"]);
        std::vector<std::string> wanted;
        add_list(wanted, mod["requiredMods"]);
        add_list(wanted, mod["dependencies"]);
        for (const auto& item : wanted) {
            // The version after "@" is cut off: "foo@[1.2,)" gives "foo". Without an "@" the
            // search gives npos and the whole text is kept; a text that starts with "@" leaves
            // nothing and is skipped.
            const auto id = std::string_view(item).substr(0, item.find('@'));
            if (!id.empty()) {
                facts.deps.emplace_back(id);
            }
        }
    }
}

ArchiveFacts read_archive(archive::ZipReader& jar)
{
    ArchiveFacts facts;
    if (const auto doc = metadata_json(jar, content::descriptor::fabric)) {
        read_fabric(*doc, facts);
    }
    if (const auto doc = metadata_json(jar, content::descriptor::quilt)) {
        read_quilt(*doc, facts);
    }
    // The NeoForge descriptor is tried first, and the first that parses ends the loop, so the two
    // are never mixed. If the first is missing or broken, the other still gets its turn.
    for (const auto entry : {content::descriptor::neoforge, content::descriptor::forge}) {
        const auto text = metadata_text(jar, entry);
        if (const auto doc = text ? content::parse_toml(*text) : std::nullopt) {
            read_forge(*doc, facts);
            break;
        }
    }
    if (const auto doc = metadata_json(jar, "META-INF/jarjar/metadata.json")) {
        for (const auto& nested : (*doc)["jars"].items()) {
            add_text(facts.nested, nested["path"]);
        }
    }
    // The legacy descriptor is read only when the others gave no id. Nested jars do not count
    // here, as their ids are added later.
    if (facts.ids.empty()) {
        if (const auto doc = metadata_json(jar, content::descriptor::legacy_forge)) {
            read_mcmod(*doc, facts);
        }
    }
    return facts;
}

/// Each listed jar once, handled and dropped before the next, so no more than one per level is held at a time. What
/// they unpack to is taken from `budget` before they are read; one that does not fit is passed over as an unreadable
/// one is.
void add_nested_ids(archive::ZipReader& from, std::vector<std::string> paths, int depth, std::uint64_t& budget,
                    std::vector<std::string>& ids)
{
    // A jar that two descriptors list would otherwise be read twice and charged to the budget
    // twice.
    content::sort_unique(paths);
    for (const auto& path : paths) {
        const auto* entry = from.find(path);
        if (entry == nullptr || entry->size > max_nested_jar_bytes || entry->size > budget) {
            continue;
        }
        // The budget is one counter for all levels and is charged before the read; a jar that then
        // proves unreadable gets nothing back. Of the 128 MiB in total, four jars of 32 MiB use up
        // everything, and a fifth that is not empty is passed over.
        budget -= entry->size;
        auto bytes = from.read(*entry, max_nested_jar_bytes);
        if (!bytes) {
            continue;
        }
        auto nested = archive::ZipReader::from_bytes(std::move(*bytes));
        if (!nested) {
            continue;
        }
        auto inner = read_archive(*nested);
        // Only the ids move up: what a nested jar requires is not added to the requirements of the
        // mod around it.
        std::ranges::move(inner.ids, std::back_inserter(ids));
        if (depth < max_nesting) {
            add_nested_ids(*nested, std::move(inner.nested), depth + 1, budget, ids);
        }
    }
}

std::string lossy_name(const fs::path& path)
{
    return text::to_valid_utf8(path.filename().native());
}

} // namespace

bool is_jar_name(std::string_view name)
{
    return text::ends_with_ignore_case(name, ".jar");
}

ModNode read_mod_node(const fs::path& jar)
{
    ModNode node;
    node.file = lossy_name(jar);
    // A loop, because the suffix may have been added more than once: "a.jar.disabled.disabled"
    // becomes "a.jar".
    while (const auto plain = text::strip_suffix(node.file, disabled_suffix)) {
        node.file = std::string(*plain);
    }
    auto outer = archive::ZipReader::open(jar);
    if (!outer) {
        return node;
    }
    auto facts = read_archive(*outer);
    node.ids = std::move(facts.ids);
    node.deps = std::move(facts.deps);
    node.name = std::move(facts.name);

    auto budget = max_nested_total_bytes;
    // The nested ids join the mod's own, so the graph can find this file as the provider of a
    // library that it carries inside. This has to come before the sorting, which covers both
    // kinds.
    add_nested_ids(*outer, std::move(facts.nested), 1, budget, node.ids);
    content::sort_unique(node.ids);
    content::sort_unique(node.deps);
    return node;
}

} // namespace q7::diag
