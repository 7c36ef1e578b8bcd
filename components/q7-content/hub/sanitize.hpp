#pragma once

// Makes the catalog's texts and links fit to be shown. Nothing here fails: a bad field is shortened, emptied or
// dropped.

#include "q7-content/hub/lookup_records.hpp"

namespace q7::content {

enum class LineBreaks { drop, keep };

/// Trimmed, without control characters and marks that turn the writing direction, and cut to `max_chars` and a "…".
std::string clean_text(std::string_view text, std::size_t max_chars, LineBreaks line_breaks = LineBreaks::drop);

/// One "/give" or "/setblock" line that fits a command block.
bool is_give_command(std::string_view command);

void sanitize_lookup_entry(LookupEntry& entry);
/// A recipe's grid is 3 by 3 afterwards.
void sanitize_lookup_item(LookupItem& item);
/// Keeps the sections that hold something, and a wiki page only on the maker's site.
void sanitize_lookup_mods(LookupByModid& mods);
/// Drops the tools without a usable id or a page on the maker's site.
void sanitize_tool_items(std::vector<Tool>& tools);
/// Keeps the first five that have a title and a page on the maker's site.
void sanitize_crash_matches(std::vector<CrashHit>& hits);

} // namespace q7::content
