#pragma once

// What the maker's catalog answers about items and blocks, web tools and known crashes. All of it is for display, and
// passes sanitize.hpp first.

#include "q7-base/record.hpp"

namespace q7::content {

struct LookupEntry {
    std::string id;
    std::string sub;
    std::string kind;
    std::optional<std::string> modid;
    std::optional<std::string> mod_name;
    std::string title;
    std::string url;
    std::string thumb;
    std::string summary;
    /// It has no picture.
    bool text_only = false;
};
Q7_RECORD_WITH(LookupEntry, (snake_case, defaulted, from_array), id, sub, kind, modid, mod_name, title, url, thumb,
               summary, text_only);

/// One kind of entry that the catalog holds for a mod, with its first few.
struct LookupSection {
    std::string sub;
    std::string kind;
    std::string label;
    /// How many entries the catalog holds in it, of which `top` are the first.
    std::uint64_t count = 0;
    std::string url;
    std::vector<LookupEntry> top;
};
Q7_RECORD_WITH(LookupSection, (snake_case, defaulted, from_array), sub, kind, label, count, url, top);

struct WikiRef {
    std::string id;
    std::string title;
    std::string url;
};
Q7_RECORD_WITH(WikiRef, (snake_case, defaulted, from_array), id, title, url);

/// What the catalog knows about one mod.
struct LookupMod {
    std::string mod_name;
    std::optional<WikiRef> wiki;
    std::vector<LookupSection> sections;
};
Q7_RECORD_WITH(LookupMod, (snake_case, defaulted, from_array), mod_name, wiki, sections);

/// The answer about a list of mod ids.
struct LookupByModid {
    std::map<std::string, LookupMod> results;
    /// The ids that it knows nothing about.
    std::vector<std::string> missing;
};
Q7_RECORD_WITH(LookupByModid, (snake_case, defaulted, from_array), results, missing);

struct LookupSearch {
    std::string query;
    std::optional<std::string> modid;
    std::uint64_t total = 0;
    std::uint32_t page = 0;
    std::uint32_t limit = 0;
    std::vector<LookupEntry> hits;
};
Q7_RECORD_WITH(LookupSearch, (snake_case, defaulted, from_array), query, modid, total, page, limit, hits);

struct LookupField {
    std::string label;
    std::string value;
};
Q7_RECORD_WITH(LookupField, (defaulted, from_array), label, value);

struct PokeStats {
    std::int64_t hp = 0;
    std::int64_t atk = 0;
    std::int64_t def = 0;
    std::int64_t spa = 0;
    std::int64_t spd = 0;
    std::int64_t spe = 0;
    std::int64_t total = 0;
};
Q7_RECORD_WITH(PokeStats, (defaulted, from_array), hp, atk, def, spa, spd, spe, total);

struct PokeAbility {
    std::string name;
    bool hidden = false;
};
Q7_RECORD_WITH(PokeAbility, (defaulted, from_array), name, hidden);

struct PokeEvo {
    std::string to;
    std::string method;
};
Q7_RECORD_WITH(PokeEvo, (defaulted, from_array), to, method);

struct ItemCount {
    std::string item;
    std::uint32_t count = 0;
};
Q7_RECORD_WITH(ItemCount, (defaulted, from_array), item, count);

struct Recipe {
    /// Rows of cells, each an item's id or empty.
    using Grid = std::vector<std::vector<std::optional<std::string>>>;

    std::string station;
    bool shaped = false;
    std::optional<Grid> grid;
    std::vector<ItemCount> ingredients;
    std::optional<ItemCount> output;
};
Q7_RECORD_WITH(Recipe, (defaulted, from_array), station, shaped, grid, ingredients, output);

struct LookupLink {
    std::string rel;
    std::string title;
    std::string url;
};
Q7_RECORD_WITH(LookupLink, (defaulted, from_array), rel, title, url);

struct LookupItem {
    LookupEntry entry;
    std::string image;
    std::vector<LookupField> fields;
    std::optional<PokeStats> stats;
    std::vector<std::string> types;
    std::vector<PokeAbility> abilities;
    std::vector<PokeEvo> evolutions;
    std::optional<Recipe> recipe;
    std::vector<LookupLink> links;
    std::string section_label;
    std::string section_url;
};
Q7_RECORD_WITH(LookupItem, (snake_case, defaulted), (entry, flattened), image, fields, stats, types, abilities,
               evolutions, recipe, links, section_label, section_url);

/// A web tool, shown in a window of its own.
struct Tool {
    std::string id;
    std::string sub;
    std::string title;
    std::string summary;
    std::string icon;
    std::string url;
    std::string embed_url;
    std::vector<std::string> outputs;
    /// For `status_is_available`: whether it can save into an instance.
    std::string save;
    /// "ok" when it works inside a frame.
    std::string frame;
    std::string category;
};
Q7_RECORD_WITH(Tool, (snake_case, defaulted), id, sub, title, summary, icon, url, embed_url, outputs, save, frame,
               category);

inline bool status_is_available(std::string_view status)
{
    return !status.empty() && status != "none" && status != "planned";
}

/// A known crash that resembles the player's.
struct CrashHit {
    std::string id;
    std::string title;
    std::string url;
    double score = 0;
    std::string family;
    std::string severity;
    std::vector<std::string> steps;
    /// It only gives background, and is not the issue itself.
    bool context = false;
    std::string evidence;
};
Q7_RECORD_WITH(CrashHit, (defaulted), id, title, url, score, family, severity, steps, context, evidence);

/// The catalog's answer to which known crashes look like the player's.
struct CrashMatch {
    std::vector<CrashHit> matches;
    std::optional<double> threshold;
    std::optional<std::uint32_t> rules;
};
Q7_RECORD_WITH(CrashMatch, (defaulted), matches, threshold, rules);

} // namespace q7::content
