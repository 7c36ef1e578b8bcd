/*
 * Carries out the fix that a crash diagnosis proposes, by changing the instance's settings and
 * switching off or installing mods. apply_fix picks a helper by the fix's kind; the helpers edit
 * the given instance directly and record what they did as notes in the outcome. Whatever reaches
 * beyond the instance, such as saving, repairing or installing, goes through callbacks in the
 * context, some of which may be absent. A failure ends the fix at once without undoing earlier
 * steps, so an instance can come back partly changed. carry_fix_changes then copies just the fix's
 * changes onto another copy of the instance.
 */
#include "q7-diag/fixes.hpp"

#include "q7-base/text.hpp"
#include "q7-content/folder/entries.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-pack/mods/metadata.hpp"
#include "q7-pack/mods/version_range.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>
#include <set>

namespace q7::diag {

namespace {

constexpr std::uint32_t smallest_raised_heap = 4096;
constexpr std::uint32_t smallest_heap_cap = 2048;

// A missing argument reads as an empty string, so callers treat absent and empty alike.
std::string fix_arg(const Fix& fix, std::string_view key)
{
    const auto found = fix.args.find(std::string(key));
    return found == fix.args.end() ? "" : found->second;
}

ErrorInfo no_auto_fix(const Diagnosis& diagnosis)
{
    return ErrorInfo(ErrorCode::unsupported, "this problem has no automatic fix")
        .with_detail("reason", "noAutoFix")
        .with_detail("rule", diagnosis.rule_id);
}

// Matches by substring, so that a bare option name finds the argument with its prefix and value:
// "MaxFoo" removes "-XX:MaxFoo=3".
void remove_jvm_arg(const FixContext& context, Instance& instance, const std::string& arg, FixOutcome& outcome)
{
    // Every string contains the empty string, so without this check an empty argument would wipe
    // all of the instance's Java arguments.
    const auto removed =
        arg.empty() ? 0 : std::erase_if(instance.jvm_args, [&](const auto& each) { return each.contains(arg); });
    if (removed > 0) {
        outcome.notes.push_back("jvmArgs:" + arg);
        return;
    }
    // Java got the option from outside the instance's settings, where only the player can take it out: the
    // instance's own arguments did not cause the crash, so they stay.
    const auto variable = context.jvm_arg_variable ? context.jvm_arg_variable(arg) : std::nullopt;
    outcome.notes.push_back(variable ? "jvmArgEnv:" + *variable : "jvmArgOutside:" + arg);
    outcome.advice = true;
}

Result<void> set_java(const FixContext& context, Instance& instance, const Diagnosis& diagnosis, FixOutcome& outcome)
{
    const auto major = text::to_number<std::uint32_t>(fix_arg(*diagnosis.fix, "major"));
    if (!major) {
        return ErrorInfo(ErrorCode::parse, "bad Java version in rule").with_detail("rule", diagnosis.rule_id);
    }
    // A version that does not install, or names no Java, gets the rule's Java all the same: the next start says why.
    const auto installed =
        context.version_java ? context.version_java(instance) : Result<std::optional<std::uint32_t>>(std::nullopt);
    // A lookup that failed or found no Java never equals the wanted version. If the game version
    // itself asks for Java 17 and the rule says 17, the instance goes back to the automatic
    // choice; if the rule says 21, it is pinned to 21.
    const bool own_java = installed && *installed == major;
    instance.java = own_java ? JavaChoice{JavaAuto{}} : JavaChoice{JavaMajor{*major}};
    outcome.notes.push_back(fmt::format("java:{}", *major));
    return {};
}

// Switches off mods named by id, found by reading the jars, and those named by file. Finding none
// at all is an error, so that the player isn't told of a fix that changed nothing.
Result<void> disable_named_mods(const FixContext& context, Instance& instance, const Fix& fix, FixOutcome& outcome)
{
    const auto mods = context.game_dir / "mods";
    std::size_t count = 0;
    for (const auto& id : split_mod_ids(fix_arg(fix, "mods"))) {
        for (const auto& jar : find_mod_jars(mods, id)) {
            outcome.notes.push_back(TRY(disable_mod_file(context, instance, jar.path)));
            ++count;
        }
    }
    for (const auto& file : split_mod_ids(fix_arg(fix, "files"))) {
        // Keeps only the last path component, so "mods/foo.jar" gives "foo.jar". Without a
        // separator find_last_of returns npos, and adding 1 wraps to 0, which keeps the whole
        // text.
        const auto name = file.substr(file.find_last_of("/\\") + 1);
        if (const auto path = mods / name; !name.empty() && os::is_file(path)) {
            outcome.notes.push_back(TRY(disable_mod_file(context, instance, path)));
            ++count;
        }
    }
    if (count == 0) {
        return ErrorInfo(ErrorCode::not_found, "the mod named in the log was not found in this instance")
            .with_detail("reason", "modNotFound");
    }
    return {};
}

// Keeps the copy with the highest version and switches off the others. Of 1.2, 1.10 and a jar with
// an unreadable version, 1.10 stays, because versions are compared part by part and not as text.
Result<void> remove_duplicate(const FixContext& context, Instance& instance, const Fix& fix, FixOutcome& outcome)
{
    const auto mod = fix_arg(fix, "mod");
    // A version that does not read counts as no parts at all, older than any that does.
    std::vector<std::pair<fs::path, pack::VersionParts>> jars;
    for (auto& [path, version] : find_mod_jars(context.game_dir / "mods", mod)) {
        jars.emplace_back(std::move(path),
                          pack::parse_version_parts(version.value_or("")).value_or(pack::VersionParts()));
    }
    // With fewer than two copies there is nothing to choose between, and disabling the only one
    // would remove the mod altogether.
    if (jars.size() < 2) {
        return ErrorInfo(ErrorCode::not_found, "duplicate files not found")
            .with_detail("mod", mod)
            .with_detail("reason", "dupNotFound");
    }
    // Sorts newest first. The sort is stable, so among equal versions the copy found first is the
    // one that stays.
    std::ranges::stable_sort(
        jars, [](const auto& a, const auto& b) { return std::is_gt(pack::compare_version_parts(a.second, b.second)); });
    for (const auto& older : jars | std::views::drop(1)) {
        outcome.notes.push_back(TRY(disable_mod_file(context, instance, older.first)));
    }
    return {};
}

// Guesses a project slug from a display name: each run of other characters becomes one dash, with
// none at either end. "Cloth Config (Fabric)" gives "cloth-config-fabric", and a name without
// ASCII letters or digits gives an empty slug.
std::string slug_of_name(std::string_view name)
{
    std::string slug;
    for (const char c : name) {
        const auto lower = text::to_lower(std::string_view(&c, 1));
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            slug += lower;
        } else if (!slug.empty() && !slug.ends_with('-')) {
            slug += '-';
        }
    }
    while (slug.ends_with('-')) {
        slug.pop_back();
    }
    return slug;
}

/// The Modrinth project that has a version for the instance, if any candidate or the search finds one.
std::optional<std::string> find_dependency_project(const content::ModrinthClient& modrinth, const Instance& instance,
                                                   std::string_view id, const std::optional<std::string>& name)
{
    for (const auto& candidate : dependency_candidates(id, name)) {
        const auto project = content::modrinth_project(modrinth, candidate);
        const auto version = project ? content::pick_release_version(modrinth, *project, instance)
                                     : Result<std::optional<content::MrVersion>>(std::nullopt);
        // Both layers are checked: the lookup has to succeed and also find a version for this
        // instance. A failed request is treated like a project that doesn't fit, and the next
        // candidate is tried.
        if (version && *version) {
            // Returns the project's id and not the candidate slug, because installed content is
            // compared by project id later.
            return project->id;
        }
    }
    const auto slug = dependency_slug(id);
    const auto found = content::modrinth_search(modrinth, {.query = name.value_or(slug),
                                                           .index = "relevance",
                                                           .limit = 5,
                                                           .offset = 0,
                                                           .kind = ContentKind::mod,
                                                           .mc = instance.mc,
                                                           .loader = instance.loader.loader});
    if (!found) {
        return std::nullopt;
    }
    const auto wanted_slug = normalize_project_name(slug);
    const auto wanted_name = name ? std::optional(normalize_project_name(*name)) : std::nullopt;
    for (const auto& hit : found->hits) {
        // Search results are ranked by relevance and may be merely similar mods, so a hit counts
        // only if its slug or title equals the wanted one after normalizing. Without a name,
        // wanted_name is empty and equals no title.
        if (normalize_project_name(hit.slug) == wanted_slug || normalize_project_name(hit.title) == wanted_name) {
            return hit.project_id;
        }
    }
    return std::nullopt;
}

// For each wanted mod, finds its project, switches off jars that would clash, then installs the
// project. The first mod that can't be found ends the fix, though mods handled before it stay
// installed.
Result<void> install_dependencies(const FixContext& context, Instance& instance, const Diagnosis& diagnosis,
                                  FixOutcome& outcome)
{
    const auto& fix = *diagnosis.fix;
    const auto ids = split_mod_ids(fix_arg(fix, "mods"));
    if (ids.empty()) {
        return ErrorInfo(ErrorCode::parse, "rule gave no mod to install").with_detail("rule", diagnosis.rule_id);
    }
    if (context.modrinth == nullptr || !context.install_project) {
        return no_auto_fix(diagnosis);
    }
    const auto names_arg = fix.args.find("names");
    std::vector<std::string_view> names;
    // A brace means that a placeholder was never filled in, as when the matching expression
    // captured no name. Such text would only mislead the search, so the names are dropped.
    if (names_arg != fix.args.end() && !names_arg->second.contains('{')) {
        names = text::split(names_arg->second, ", ");
    }
    std::vector<std::string> positions;
    for (const auto piece : text::split(fix_arg(fix, "mods"), ", ")) {
        positions.emplace_back(text::trim(piece));
    }
    std::set<std::string> handled;
    for (const auto& id : ids) {
        std::optional<std::string> name;
        // The ids come back sorted and without repeats, so a name has to be paired through the
        // id's place in the original list. With mods "sodium, lithium" and names "Sodium,
        // Lithium", lithium comes first in ids but stands at position 1, which gives "Lithium". An
        // id without a matching position goes on without a name.
        if (const auto at = std::ranges::find(positions, id); at != positions.end()) {
            if (const auto k = static_cast<std::size_t>(at - positions.begin()); k < names.size()) {
                name = std::string(names[k]);
            }
        }
        const auto project = find_dependency_project(*context.modrinth, instance, id, name);
        if (!project) {
            return ErrorInfo(ErrorCode::not_found, "could not find the missing mod for this game version")
                .with_detail("mod", id)
                .with_detail("reason", "depNotFound");
        }
        // Several ids can lead to one project: fabric-api-base and fabric-networking-v1 both
        // become fabric-api, which should be installed once.
        if (!handled.insert(*project).second) {
            continue;
        }
        for (const auto& [jar, version] : find_mod_jars(context.game_dir / "mods", id)) {
            const auto file = text::to_valid_utf8(jar.filename().native());
            // A jar that the instance already records for this project is left to the installer.
            // Any other jar with the same mod id is switched off first, or the game would find two
            // copies of the mod.
            const bool same = std::ranges::any_of(instance.content, [&](const InstalledContent& entry) {
                const auto recorded = entry.file.str();
                return entry.project_id == *project && recorded.substr(recorded.find_last_of('/') + 1) == file;
            });
            if (!same) {
                outcome.notes.push_back(TRY(disable_mod_file(context, instance, jar)));
            }
        }
        for (const auto& path : TRY(context.install_project(instance, *project))) {
            outcome.notes.push_back("installed:" + path);
        }
    }
    return {};
}

} // namespace

// Maps a mod id to the slug its project is published under, for ids known to differ. An id without
// a special case is returned unchanged.
std::string dependency_slug(std::string_view id)
{
    if (id == "fabric" || id == "fabric_api" || id == "fabric-api-base") {
        return "fabric-api";
    }
    if (id.starts_with("fabric-")) {
        const auto last = id.substr(id.find_last_of('-') + 1);
        // Fabric API's modules end in a version, so "fabric-rendering-v1" becomes "fabric-api",
        // while "fabric-language-kotlin" ends in "kotlin" and stays a project of its own.
        if (last.starts_with('v') && std::ranges::all_of(last.substr(1), [](char c) { return c >= '0' && c <= '9'; })) {
            return "fabric-api";
        }
    }
    if (id == "cloth-config2" || id == "cloth_config") {
        return "cloth-config";
    }
    return std::string(id);
}

// For comparison only: "Cloth Config", "cloth-config" and "cloth_config" all become "clothconfig".
std::string normalize_project_name(std::string_view name)
{
    std::string normal;
    for (const char c : name) {
        if (c != '_' && c != '-' && c != ' ') {
            normal += text::to_lower(c);
        }
    }
    return normal;
}

// Lists the slugs to try, the likeliest first. For id "my_mod" and name "My Mod" these are
// "my_mod" and "my-mod".
std::vector<std::string> dependency_candidates(std::string_view id, const std::optional<std::string>& name)
{
    const auto slug = dependency_slug(id);
    auto dashed = slug;
    std::ranges::replace(dashed, '_', '-');
    std::vector<std::string> candidates{slug, dashed};
    if (name) {
        if (auto named = slug_of_name(*name); !named.empty()) {
            candidates.push_back(std::move(named));
        }
    }
    // unique drops only neighbouring repeats, which is enough here: a slug made from a name has no
    // underscore, so if it equals the first candidate, the dashed one between them is equal too.
    const auto [first, last] = std::ranges::unique(candidates);
    candidates.erase(first, last);
    return candidates;
}

// The kinds are those that the rules use. Success may still mean that nothing was changed: advice
// is set when the player has to act.
Result<FixOutcome> apply_fix(const FixContext& context, Instance& instance, const Diagnosis& diagnosis)
{
    if (!diagnosis.fix) {
        return no_auto_fix(diagnosis);
    }
    const auto& fix = *diagnosis.fix;
    FixOutcome outcome{.kind = fix.kind};
    if (fix.kind == "remove_jvm_arg") {
        remove_jvm_arg(context, instance, fix_arg(fix, "arg"), outcome);
    } else if (fix.kind == "raise_memory") {
        // An instance without its own memory setting starts from the automatic heap size, and has
        // a fixed setting afterwards.
        instance.memory_mb = raised_memory_mb(instance.memory_mb.value_or(context.automatic_heap_mb), context.ram_mb);
        outcome.notes.push_back(fmt::format("memory:{}", *instance.memory_mb));
    } else if (fix.kind == "set_java") {
        TRY(set_java(context, instance, diagnosis, outcome));
    } else if (fix.kind == "update_loader") {
        if (instance.loader.loader == LoaderKind::vanilla) {
            return ErrorInfo(ErrorCode::unsupported, "this instance has no mod loader");
        }
        // Clearing the version stands for the latest loader. The profile id belongs to the old
        // version and has to go with it, and reinstall tells the caller that the loader must be
        // installed again.
        instance.loader.version.reset();
        instance.loader_profile_id.reset();
        outcome.reinstall = true;
        outcome.notes.emplace_back("loader:latest");
    } else if (fix.kind == "disable_mod" || fix.kind == "switch_loader_hint") {
        TRY(disable_named_mods(context, instance, fix, outcome));
    } else if (fix.kind == "remove_duplicate") {
        TRY(remove_duplicate(context, instance, fix, outcome));
    } else if (fix.kind == "update_gpu_driver") {
        outcome.advice = true;
    } else if (fix.kind == "repair_files" && context.repair_files) {
        outcome.notes.push_back(fmt::format("repaired:{}", TRY(context.repair_files(instance))));
    } else if (fix.kind == "install_dep") {
        TRY(install_dependencies(context, instance, diagnosis, outcome));
    } else if (fix.kind == "repair_files") {
        // Reached only without a repair callback, since the earlier branch takes this kind
        // whenever there is one.
        return no_auto_fix(diagnosis);
    } else {
        return ErrorInfo(ErrorCode::unsupported, "unknown fix kind in rules").with_detail("kind", fix.kind);
    }
    return outcome;
}

// Merges a fix into an instance that may have been edited in the meantime: only what differs
// between before and after is written to current. If the fix raised the memory and the player
// renamed a setting it never touched, both changes survive.
void carry_fix_changes(const Instance& before, const Instance& after, Instance& current)
{
    const auto has = [](const std::vector<std::string>& args, const std::string& arg) {
        return std::ranges::find(args, arg) != args.end();
    };
    // Removes just the arguments that the fix took out, so arguments added to current since then
    // stay.
    std::erase_if(current.jvm_args,
                  [&](const std::string& arg) { return has(before.jvm_args, arg) && !has(after.jvm_args, arg); });
    const auto take = [&](auto Instance::* field) {
        if (before.*field != after.*field) {
            current.*field = after.*field;
        }
    };
    take(&Instance::memory_mb);
    take(&Instance::java);
    take(&Instance::loader_profile_id);
    // Compares the version alone, so that the kind of loader in current is never overwritten.
    if (before.loader.version != after.loader.version) {
        current.loader.version = after.loader.version;
    }
    // A fix changes entries in place: it switches them off, and leaves adding them to the content installer.
    for (std::size_t at = 0; at < std::min(before.content.size(), after.content.size()); ++at) {
        const auto& was = before.content[at];
        const auto& is = after.content[at];
        // Looks the entry up by its file name from before the fix, as its position in current may
        // have shifted. An entry that is gone from current is skipped, not added back.
        const auto found = std::ranges::find(current.content, was.file, &InstalledContent::file);
        if (was != is && found != current.content.end()) {
            found->file = is.file;
            found->enabled = is.enabled;
        }
    }
}

// Doubles the heap to at least 4096 MB, but never beyond half of the computer's memory or 2048 MB,
// whichever is more. With 16384 MB of RAM, 2048 becomes 4096, and 6000 becomes 8192 instead of
// 12000; with 3000 MB of RAM the result is 2048.
std::uint32_t raised_memory_mb(std::uint32_t current_mb, std::uint64_t ram_mb)
{
    const auto cap = std::max<std::uint64_t>(ram_mb / 2, smallest_heap_cap);
    // The 64-bit factor keeps the doubling from overflowing 32 bits.
    const auto proposal = std::max<std::uint64_t>(2ULL * current_mb, smallest_raised_heap);
    return static_cast<std::uint32_t>(std::min(cap, proposal));
}

// Finds jars by the mod id inside them, as file names say little about it. A missing folder gives
// an empty list, and jars whose information can't be read are passed over.
std::vector<FoundJar> find_mod_jars(const fs::path& mods, std::string_view id)
{
    std::vector<FoundJar> jars;
    for (const auto& entry : os::list_dir(mods).value_or(std::vector<os::DirEntry>())) {
        // Testing the end of the name also leaves out files already switched off, such as
        // "foo.jar.disabled".
        if (!text::to_lower(entry.name).ends_with(".jar") || !os::is_file(entry.path)) {
            continue;
        }
        auto info = pack::read_mod_jar_info(entry.path);
        if (info && info->id && text::equals_ignore_case(*info->id, id)) {
            jars.push_back({entry.path, std::move(info->version)});
        }
    }
    return jars;
}

// Accepts lists as logs write them, with commas, spaces and quotes: "'sodium', lithium" gives
// lithium and sodium. The result is sorted and free of repeats, so the order of the input is lost.
std::vector<std::string> split_mod_ids(std::string_view mods)
{
    std::vector<std::string> ids;
    for (const auto piece : text::split_any(mods, ", ")) {
        if (const auto id = text::trim(text::trim(piece), "\"'`"); !id.empty()) {
            ids.emplace_back(id);
        }
    }
    content::sort_unique(ids);
    return ids;
}

Result<std::string> disable_mod_file(const FixContext& context, Instance& instance, const fs::path& path)
{
    const auto rel = path.lexically_relative(context.game_dir);
    // The comparison is purely textual. A path that leads out of the game folder starts with "..",
    // and one with no relative form is empty; neither can belong to a content entry.
    const bool inside = !rel.empty() && *rel.begin() != "..";
    const auto rel_text = rel.generic_string();
    if (auto* entry = inside ? content::find_content_entry(instance, rel_text) : nullptr) {
        TRY(content::set_file_enabled(context.game_dir, *entry, false));
        if (context.save_instance) {
            // Saved after each file, so that the stored record still agrees with the folder if a
            // later step of the fix fails.
            TRY(context.save_instance(instance));
        }
    } else {
        const auto target = os::path_with_suffix(path, ".disabled");
        if (os::path_exists(target)) {
            return content::name_taken_error(target);
        }
        // The check above gives the clearer error; a rename that never replaces still protects a
        // file that appears at the target between the two steps.
        if (auto renamed = os::rename_no_replace(path, target); !renamed) {
            return std::move(renamed).error().with_detail("path", path.native());
        }
    }
    return "disabled:" + (inside ? rel_text : path.native());
}

} // namespace q7::diag
