/*
 * Works out which files an install needs by a breadth-first search from the root version.
 * `Planner` starts with an inventory of the instance and adds each planned file to it as if it
 * were installed, so that one search of `present_` tells whether the instance or the plan already
 * meets a requirement. What is not met goes to `choose_dependency`, and the version it gives joins
 * the queue. Incompatibilities are looked at once the list is complete. Problems that need not
 * stop the install become notes, while other failures end the planning.
 */
#include "q7-content/install/plan.hpp"

#include "q7-content/install/choose.hpp"
#include "q7-content/install/outcome.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/mods/version_range.hpp"

#include <set>

namespace q7::content {
namespace {

// Project and version ids count only for an item from the same catalog, as another catalog's ids
// mean something else. A mod id is compared with mods from anywhere, so a jar that has no catalog
// entry can meet a requirement too. One matching id is enough.
bool is_meant_by(const PresentContent& item, ContentSource source, const Dependency& dependency)
{
    const bool from_source = item.entry && item.entry->source == source;
    return (from_source && dependency.project_id && item.entry->project_id == dependency.project_id) ||
           (from_source && dependency.version_id && item.entry->version_id == dependency.version_id) ||
           (dependency.mod_id && item.kind == ContentKind::mod && item.goes_by(*dependency.mod_id));
}

// Used both as the key in `visited_` and as the name in a note when the catalog gives no title. A
// dependency with a project id and a version id but no mod id goes by its project id.
std::string name_of(const Dependency& dependency)
{
    return dependency.mod_id.value_or(dependency.project_id.value_or(dependency.version_id.value_or("another file")));
}

/// What the instance will have once `version` is installed.
PresentContent as_present(const InstallVersion& version)
{
    return {
        .file = version.file.path.str(),
        .kind = version.kind,
        .entry = InstalledContent{.source = version.project.source,
                                  .project_id = version.project.id,
                                  .version_id = version.version_id,
                                  .slug = version.slug},
        .meta = {.name = version.title},
    };
}

class Planner {
public:
    Planner(const InstallContext& context, const Instance& instance)
        : catalogs_(context.catalogs),
          instance_(instance),
          present_(take_inventory(context.instances.game_dir(instance.id), instance, *context.jars))
    {
    }

    // Callable only on an expiring planner, because it moves the plan out: one planner makes one
    // plan.
    Result<InstallPlan> plan(InstallVersion root) &&
    {
        source_ = root.project.source;
        // The new version takes the place of the copy that is there. If that copy stayed in the
        // inventory, it could still meet requirements and set off warnings.
        std::erase_if(present_, [&](const PresentContent& item) { return item.is_project(root.project); });
        if (!root.for_game_version) {
            note(warning("notForVersion", {{"mod", root.title}, {"mc", instance_.mc}}));
        }
        add({.version = std::move(root)});

        // The list grows while it is walked, which makes it the queue of the search.
        for (std::size_t next = 0; next < plan_.files.size(); ++next) {
            // Works on a copy, because adding a requirement can make `plan_.files` reallocate,
            // which would leave a reference to the dependent dangling.
            TRY(add_requirements_of(InstallVersion(plan_.files[next].version)));
        }
        // Waits for the end of the search, so that a file is also checked against those planned
        // after it. Only what planned files declare is read here, not what installed ones declare
        // about them.
        for (const auto& planned : plan_.files) {
            warn_of_incompatibilities(planned.version);
        }
        return std::move(plan_);
    }

private:
    void add(PlannedFile file)
    {
        // Must come before the move below, which takes the version's strings away.
        present_.push_back(as_present(file.version));
        plan_.files.push_back(std::move(file));
    }

    void note(std::string text)
    {
        // A mod with two requirements that the same switched-off item meets would otherwise be
        // noted twice.
        if (!contains(plan_.notes, text)) {
            plan_.notes.push_back(std::move(text));
        }
    }

    /// Whether something present passes `test`. If all that do are switched off, the player is told.
    template <class Test>
    bool has(const InstallVersion& dependent, const Test& test)
    {
        const auto found = std::ranges::find_if(present_, test);
        if (found == present_.end()) {
            return false;
        }
        // A switched-off match still counts as present, so nothing is fetched for it. If one copy
        // is off and another is on, this finds the one that is on and no note is made.
        if (std::ranges::none_of(present_, [&](const PresentContent& item) { return item.enabled && test(item); })) {
            note(warning("needsOff", {{"mod", dependent.title}, {"needs", found->label()}}));
        }
        return true;
    }

    Result<void> add_requirements_of(const InstallVersion& dependent)
    {
        for (const auto& dependency : dependent.dependencies) {
            const auto is_it = [&](const PresentContent& item) { return is_meant_by(item, source_, dependency); };
            // The name is recorded only for an unmet requirement, and then just once, so the
            // catalog is not asked again for one that it could not provide. Cycles end by
            // themselves: if A requires B and B requires A, A is already in `present_` when B's
            // turn comes.
            if (dependency.kind == Dependency::Kind::required && !has(dependent, is_it) &&
                visited_.insert(name_of(dependency)).second) {
                TRY(add_requirement(dependent, dependency));
            }
        }
        return {};
    }

    Result<void> add_requirement(const InstallVersion& dependent, const Dependency& dependency)
    {
        auto chosen = choose_dependency(catalogs_, instance_, source_, dependency);
        // These two codes concern this dependency alone and become a note. Other failures pass
        // through the `TRY` below and end the planning.
        if (failed_with(chosen, ErrorCode::not_found) || failed_with(chosen, ErrorCode::unsupported)) {
            note_missing(dependent, dependency, chosen.error());
            return {};
        }
        auto version = TRY(std::move(chosen));
        // Looks again now that the project is known. If the dependency names only version 2 and
        // the instance has version 1 of the same project, the first look finds nothing but this
        // one does, and the project is not planned a second time.
        const auto is_it = [&](const PresentContent& item) {
            return item.is_project(version.project) ||
                   (item.kind == version.kind && item.goes_by(version.slug.value_or("")));
        };
        if (!has(dependent, is_it)) {
            add({.version = std::move(version), .dependency = true});
        }
        return {};
    }

    void note_missing(const InstallVersion& dependent, const Dependency& dependency, const ErrorInfo& why)
    {
        // The error may carry the project's slug, as that of `no_fitting_version` does, which
        // allows a last look for an item that the dependency's own ids did not match.
        if (!has(dependent, [&](const PresentContent& item) { return item.goes_by(why.detail("slug")); })) {
            const auto title = why.detail("title");
            const auto needs = title.empty() ? name_of(dependency) : std::string(title);
            note(warning("needsMissing", {{"mod", dependent.title}, {"needs", needs}}));
        }
    }

    void warn_of_incompatibilities(const InstallVersion& version)
    {
        for (const auto& conflict : version.dependencies) {
            for (const auto& item : present_) {
                // The version's own project is passed over, so that one which declares its other
                // versions incompatible does not warn about itself.
                if (conflict.kind == Dependency::Kind::incompatible && item.enabled &&
                    !item.is_project(version.project) && is_meant_by(item, source_, conflict)) {
                    warn_if_affected(version, conflict, item);
                }
            }
        }
    }

    void warn_if_affected(const InstallVersion& version, const Dependency& conflict, const PresentContent& item)
    {
        // The item may have matched by project or mod id alone, so the version is checked here. A
        // conflict with version 1 of a project gives no note when version 2 is present. A range
        // that can be neither confirmed nor ruled out gives the weaker warning.
        const bool other_version = conflict.version_id && item.entry && item.entry->version_id != conflict.version_id;
        const auto match = range_matches(item.meta.version.value_or(""), conflict.range.value_or(""));
        if (!other_version && match != RangeMatch::no) {
            note(warning(match == RangeMatch::yes ? "incompatible" : "maybeIncompatible",
                         {{"mod", version.title}, {"with", item.label()}}));
        }
    }

    const Catalogs& catalogs_;
    const Instance& instance_;
    ContentSource source_ = ContentSource::local;
    /// What the instance has, and what is planned so far.
    std::vector<PresentContent> present_;
    std::set<std::string> visited_;
    InstallPlan plan_;
};

} // namespace

Result<InstallPlan> plan_install(const InstallContext& context, const Instance& instance, InstallVersion root)
{
    return Planner(context, instance).plan(std::move(root));
}

} // namespace q7::content
