/*
 * Cleans records from the catalog in place before they are shown. The public functions walk one
 * record type each and hand its parts to the small helpers above them: `shorten` for text, by way
 * of `clean_text`, `cut` for list lengths, the link filters for URLs, and the `sanitize` overloads
 * for nested records. Text is cleaned before the checks for empty fields, because cleaning can
 * itself leave a field empty. Nothing reports an error; what can't be kept is emptied, reset or
 * erased.
 */
#include "q7-content/hub/sanitize.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/text.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"

namespace q7::content {
namespace {

constexpr std::size_t max_command_bytes = 32768;
constexpr std::size_t grid_side = 3;
constexpr std::int64_t max_stat = 999;
constexpr std::int64_t max_stat_total = 9999;

// The limits below are named where they are given: `shorten(title, {.chars = 80})`.
struct TextLimit {
    std::size_t chars;
};

struct ListLimit {
    std::size_t items;
};

bool is_direction_mark(char32_t c)
{
    // The range from U+2028 to U+202E starts with the line and paragraph separators, so these go
    // even when `clean_text` is told to keep line breaks.
    return c == U'\u061c' || c == U'\u200e' || c == U'\u200f' || (c >= U'\u2028' && c <= U'\u202e') ||
           (c >= U'\u2066' && c <= U'\u2069') || c == U'\ufeff';
}

void shorten(std::string& text, TextLimit limit)
{
    text = clean_text(text, limit.chars);
}

// A missing text and one that is empty after cleaning both end as `nullopt`, so a present optional
// always holds something to show.
void shorten(std::optional<std::string>& text, TextLimit limit)
{
    auto cleaned = clean_text(text.value_or(""), limit.chars);
    text = cleaned.empty() ? std::nullopt : std::optional(std::move(cleaned));
}

void shorten(std::vector<std::string>& texts, TextLimit limit)
{
    for (auto& text : texts) {
        shorten(text, limit);
    }
}

// Returns the same list, so that a caller can cut it and loop over it, or pass it on, in one
// expression.
template <class Item>
std::vector<Item>& cut(std::vector<Item>& list, ListLimit limit)
{
    keep_first(list, limit.items);
    return list;
}

// Empties a refused URL instead of shortening it, as a shortened URL would lead somewhere else.
// Callers can then test for an empty string, as `sanitize_lookup_mods` does.
void filter_web_link(std::string& url)
{
    if (!is_korvane_url(url)) {
        url.clear();
    }
}

void filter_download_link(std::string& url)
{
    if (!is_korvane_download_url(url)) {
        url.clear();
    }
}

void sanitize(PokeStats& stats)
{
    for (auto* stat : {&stats.hp, &stats.atk, &stats.def, &stats.spa, &stats.spd, &stats.spe}) {
        *stat = std::clamp<std::int64_t>(*stat, 0, max_stat);
    }
    // The total is clamped by itself and not summed from the six values, so the two need not agree
    // afterwards.
    stats.total = std::clamp<std::int64_t>(stats.total, 0, max_stat_total);
}

void sanitize(Recipe::Grid& grid)
{
    // Short grids are filled up with empty rows and cells and larger ones lose the excess, so code
    // that draws the grid can index 0 to 2 both ways.
    grid.resize(grid_side);
    for (auto& row : grid) {
        row.resize(grid_side);
        for (auto& cell : row) {
            if (cell && !is_namespaced_id(*cell)) {
                cell.reset();
            }
        }
    }
}

void sanitize(Recipe& recipe)
{
    shorten(recipe.station, {.chars = 60});
    if (recipe.grid) {
        sanitize(*recipe.grid);
    }
    // The list is cut before the bad ids are erased, so refused ingredients use up places: of 13
    // with a bad first one, 11 remain.
    std::erase_if(cut(recipe.ingredients, {.items = 12}),
                  [](const auto& used) { return !is_namespaced_id(used.item); });
    if (recipe.output && !is_namespaced_id(recipe.output->item)) {
        recipe.output.reset();
    }
}

void sanitize(std::vector<LookupField>& fields)
{
    for (auto& field : cut(fields, {.items = 20})) {
        shorten(field.label, {.chars = 60});
        shorten(field.value, {.chars = 400});
    }
    // Runs after the shortening, so a label or value made only of removed characters takes its
    // whole field with it.
    std::erase_if(fields, [](const LookupField& field) { return field.label.empty() || field.value.empty(); });
}

void sanitize(std::vector<LookupLink>& links)
{
    for (auto& link : cut(links, {.items = 6})) {
        shorten(link.rel, {.chars = 20});
        shorten(link.title, {.chars = 120});
    }
    // A link without a usable URL has nothing to open, so the whole link goes, not just its URL.
    std::erase_if(links, [](const LookupLink& link) { return !is_korvane_url(link.url); });
}

} // namespace

std::string clean_text(std::string_view text, std::size_t max_chars, LineBreaks line_breaks)
{
    std::string kept;
    for (const char32_t c : text::to_chars(text)) {
        if (c == U'\t') {
            // A tab would be dropped as a control character; as a space it keeps the words around
            // it apart.
            kept += ' ';
        } else if (c == U'\n' ? line_breaks == LineBreaks::keep : !text::is_control(c) && !is_direction_mark(c)) {
            text::append_char(kept, c);
        }
    }
    // Trimmed only now, because removing marks can leave spaces at the ends that were not there
    // before.
    const auto trimmed = text::trim(kept);
    const auto start = text::first_chars(trimmed, max_chars);
    // The "…" comes on top of the limit, so a cut text has `max_chars` characters and one more.
    // Equal sizes mean that nothing was cut.
    return std::string(start) + (start.size() < trimmed.size() ? "…" : "");
}

bool is_give_command(std::string_view command)
{
    // The trailing space in each prefix keeps out longer command names that merely begin alike.
    // Control characters are refused, not removed, so an accepted command is used exactly as it
    // was given.
    return (command.starts_with("/give ") || command.starts_with("/setblock ")) &&
           command.size() <= max_command_bytes && !text::has_control_chars(command);
}

void sanitize_lookup_entry(LookupEntry& entry)
{
    shorten(entry.id, {.chars = 240});
    shorten(entry.sub, {.chars = 40});
    shorten(entry.kind, {.chars = 40});
    shorten(entry.modid, {.chars = 80});
    shorten(entry.mod_name, {.chars = 120});
    shorten(entry.title, {.chars = 160});
    shorten(entry.summary, {.chars = 320});
    filter_web_link(entry.url);
    filter_download_link(entry.thumb);
}

void sanitize_lookup_item(LookupItem& item)
{
    sanitize_lookup_entry(item.entry);
    filter_download_link(item.image);
    sanitize(item.fields);
    shorten(cut(item.types, {.items = 4}), {.chars = 24});
    // Erases the types that cleaning left empty; the limit of four was applied before that.
    std::erase(item.types, "");
    for (auto& ability : cut(item.abilities, {.items = 6})) {
        shorten(ability.name, {.chars = 60});
    }
    for (auto& evolution : cut(item.evolutions, {.items = 12})) {
        shorten(evolution.to, {.chars = 60});
        shorten(evolution.method, {.chars = 80});
    }
    if (item.stats) {
        sanitize(*item.stats);
    }
    if (item.recipe) {
        sanitize(*item.recipe);
    }
    sanitize(item.links);
    shorten(item.section_label, {.chars = 60});
    filter_web_link(item.section_url);
}

void sanitize_lookup_mods(LookupByModid& mods)
{
    for (auto& [_, mod] : mods.results) {
        shorten(mod.mod_name, {.chars = 120});
        if (mod.wiki) {
            shorten(mod.wiki->title, {.chars = 160});
            filter_web_link(mod.wiki->url);
            // An empty URL here means that `filter_web_link` refused it, and a title alone is no
            // page to link to.
            if (mod.wiki->url.empty()) {
                mod.wiki.reset();
            }
        }
        // A section with a count but no top entries stays, since its count and link still say
        // something.
        std::erase_if(mod.sections,
                      [](const LookupSection& section) { return section.count == 0 && section.top.empty(); });
        for (auto& section : mod.sections) {
            shorten(section.label, {.chars = 60});
            shorten(section.sub, {.chars = 40});
            shorten(section.kind, {.chars = 40});
            filter_web_link(section.url);
            for (auto& entry : cut(section.top, {.items = 6})) {
                sanitize_lookup_entry(entry);
            }
            // Comes after `sanitize_lookup_entry`, which may have emptied the id or the title.
            std::erase_if(section.top,
                          [](const LookupEntry& entry) { return entry.id.empty() || entry.title.empty(); });
        }
    }
}

void sanitize_tool_items(std::vector<Tool>& tools)
{
    for (auto& tool : tools) {
        shorten(tool.id, {.chars = 80});
        shorten(tool.sub, {.chars = 40});
        shorten(tool.title, {.chars = 80});
        shorten(tool.summary, {.chars = 240});
        shorten(tool.category, {.chars = 40});
        shorten(cut(tool.outputs, {.items = 12}), {.chars = 24});
        filter_download_link(tool.icon);
        if (!is_korvane_url(tool.embed_url)) {
            // The page's own URL stands in for a missing or refused embed URL. It is not checked
            // yet at this point; the erase below drops the tool if it fails.
            tool.embed_url = tool.url;
        }
    }
    std::erase_if(tools, [](const Tool& tool) {
        return tool.id.empty() || has_bad_tool_id_char(tool.id) || !is_korvane_url(tool.url);
    });
}

void sanitize_crash_matches(std::vector<CrashHit>& hits)
{
    for (auto& hit : hits) {
        shorten(hit.id, {.chars = 160});
        shorten(hit.title, {.chars = 200});
        shorten(hit.family, {.chars = 60});
        shorten(hit.severity, {.chars = 20});
        shorten(hit.evidence, {.chars = 300});
        shorten(cut(hit.steps, {.items = 6}), {.chars = 600});
        std::erase(hit.steps, "");
    }
    std::erase_if(hits, [](const CrashHit& hit) { return hit.title.empty() || !is_korvane_url(hit.url); });
    // Cut last, unlike the other lists here, so that refused hits don't take the place of good
    // ones further down.
    cut(hits, {.items = 5});
}

} // namespace q7::content
