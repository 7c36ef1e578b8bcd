#pragma once

// What the maker's catalog knows about an instance's mods: the wiki page of each, and the items, blocks and other
// entries that its look-up holds for them.

#include "q7-content/hub/lookup_records.hpp"
#include "q7-content/hub/wiki.hpp"

namespace q7::app {

class AppState;

/// The instance's mods by their content rows' `file`, each with its page on the maker's wiki.
Result<content::WikiLinks> wiki_links(AppState& app, std::string_view id);

struct LookupInstanceMod {
    std::string modid;
    std::string name;
    /// The jars that carry it.
    std::vector<std::string> files;
    content::LookupMod data;
};
Q7_RECORD(LookupInstanceMod, modid, name, files, data);

struct LookupInstance {
    /// Those with the most entries first.
    std::vector<LookupInstanceMod> mods;
    /// What it knows about the game itself.
    std::optional<content::LookupMod> vanilla;
    std::uint32_t mods_total = 0;
    /// The names of the mods that it knows nothing about.
    std::vector<std::string> without;
};
Q7_RECORD(LookupInstance, mods, vanilla, mods_total, without);

/// Looks by mod id, by text, or both; a `kind` that is no word of lower-case letters is not asked for.
Result<content::LookupSearch> lookup_search(AppState& app, const std::optional<std::string>& modid,
                                            const std::string& q, const std::optional<std::string>& kind,
                                            const std::optional<std::uint32_t>& page);
Result<content::LookupItem> lookup_item(AppState& app, std::string_view id);
/// The catalog's answer for one set of mod ids is kept for ten minutes.
Result<LookupInstance> lookup_instance(AppState& app, std::string_view id);

/// Puts the jars with the catalog's `results` under the mods that it knows; the rest are named in `without`.
LookupInstance group_lookup_mods(const std::vector<content::ModFile>& jars,
                                 const std::map<std::string, content::LookupMod>& results);

void register_guide_commands(class Commands& commands);

} // namespace q7::app
