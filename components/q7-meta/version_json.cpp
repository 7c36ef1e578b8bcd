/*
 * Reads version documents and completes a child document with its parent. Most fields follow one
 * rule, in `inherit`: the parent's value moves in only where the child has none. Arguments and
 * libraries have helpers of their own, because there both sides contribute. Merging consumes the
 * parent, so steps that still need to read it whole must run before those that move out of it. The
 * lookups return pointers into the document, which last only as long as the entry they point to.
 */
#include "q7-meta/version_json.hpp"

#include "q7-meta/maven.hpp"

#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace q7::meta {
namespace {

const Download* find_download(const std::optional<std::map<std::string, Download>>& downloads, const std::string& name)
{
    return downloads && downloads->contains(name) ? &downloads->at(name) : nullptr;
}

// Only an absent value is filled in. One that is present but empty counts as the child's choice,
// which is how an empty `logging` object hides the parent's.
template <class T>
void inherit(std::optional<T>& child, std::optional<T>& parent)
{
    if (!child) {
        child = std::move(parent);
    }
}

void prepend(std::vector<Argument>& list, std::vector<Argument>& first)
{
    list.insert(list.begin(), std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
}

// When one side has no arguments at all, the plain rule suffices. Otherwise the game and JVM lists
// are joined, but the default user arguments are replaced as a whole: the parent's are used only
// if the child's list is empty.
void inherit_arguments(std::optional<Arguments>& child, std::optional<Arguments>& parent)
{
    if (!child || !parent) {
        inherit(child, parent);
        return;
    }
    prepend(child->game, parent->game);
    prepend(child->jvm, parent->jvm);
    if (child->default_user_jvm.empty()) {
        child->default_user_jvm = std::move(parent->default_user_jvm);
    }
}

/// Old Forge profiles repeat the game's libraries by name alone; the game's own entry knows where they come from.
void complete_bare_references(std::vector<Library>& child, const std::vector<Library>& parent)
{
    // The keys and pointers refer into `parent`, which therefore must not change while the map is
    // in use. The key is the full name, so a bare "g:bare:1" is not completed from "g:bare:2".
    std::unordered_map<std::string_view, const Library*> by_name;
    for (const auto& library : parent) {
        by_name[library.name] = &library;
    }
    for (auto& library : child) {
        const auto known = by_name.find(library.name);
        if (known != by_name.end() && !library.downloads && !library.url && !library.sha1) {
            // This copies the whole entry, rules and natives included, and leaves the parent's in
            // place. `inherit_libraries` later skips that one because its key is taken.
            library = *known->second;
        }
    }
}

void inherit_libraries(std::vector<Library>& child, std::vector<Library>& parent)
{
    // This has to come first, since the loop below moves entries out of `parent`.
    complete_bare_references(child, parent);

    // Holds the child's own keys only. Parent entries are not compared with each other, so two of
    // them that share a key are both kept.
    std::unordered_set<std::string> replaced;
    for (const auto& library : child) {
        replaced.insert(library_key(library.name));
    }
    for (auto& library : parent) {
        if (!replaced.contains(library_key(library.name))) {
            child.push_back(std::move(library));
        }
    }
}

} // namespace

const Download* Library::artifact() const
{
    return downloads && downloads->artifact ? &*downloads->artifact : nullptr;
}

const Download* Library::classified(const std::string& classifier) const
{
    return downloads ? find_download(downloads->classifiers, classifier) : nullptr;
}

const Download* VersionJson::download(const std::string& name) const
{
    return find_download(downloads, name);
}

Result<VersionJson> parse_version_json(std::string_view bytes, std::string_view source)
{
    return json::parse<VersionJson>(bytes, source);
}

VersionJson merge_version_json(VersionJson child, VersionJson parent)
{
    // Assigned even when empty: the child's old value named this very parent, which is now merged
    // in. An empty result is what ends the loop in `load_version_chain`.
    child.inherits_from = std::move(parent.inherits_from);
    inherit(child.type, parent.type);
    inherit(child.main_class, parent.main_class);
    inherit(child.minecraft_arguments, parent.minecraft_arguments);
    inherit_arguments(child.arguments, parent.arguments);
    inherit_libraries(child.libraries, parent.libraries);
    inherit(child.asset_index, parent.asset_index);
    inherit(child.assets, parent.assets);
    // The map is inherited whole, not entry by entry: a child that lists only a server download
    // does not gain the parent's client.
    inherit(child.downloads, parent.downloads);
    inherit(child.java_version, parent.java_version);
    inherit(child.logging, parent.logging);
    inherit(child.release_time, parent.release_time);
    inherit(child.time, parent.time);
    inherit(child.minimum_launcher_version, parent.minimum_launcher_version);
    inherit(child.compliance_level, parent.compliance_level);
    return child;
}

} // namespace q7::meta
