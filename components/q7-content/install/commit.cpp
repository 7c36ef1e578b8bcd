/*
 * Puts files from the object store into an instance's folder and brings the instance's content
 * list in line with them. commit_files runs a Commit while the instance store holds the instance
 * for change, and Commit takes the planned files in turn: it finds what each replaces, takes that
 * out, places the new file and records it. The content list and the inventory in present_ are
 * changed together, so that later files see the earlier ones. File operations go through
 * FileChanges, which is undone when applying fails and kept once the record is changed.
 */
#include "q7-content/install/commit.hpp"

#include "q7-content/folder/entries.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-content/install/file_changes.hpp"
#include "q7-content/install/outcome.hpp"
#include "q7-content/kinds.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "q7-store/unused_objects.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::content {
namespace {

/// The id that tells this mod from others. Many an old mod still carries that of its template.
std::optional<std::string> telling_id(const ModMeta& meta)
{
    auto id = meta.id();
    // An id such as "${mod_id}" is a placeholder that was never filled in. Matching on it, or on
    // the template's id, would make unrelated mods look like duplicates of each other.
    return id && id != "examplemod" && !id->contains("${") ? id : std::nullopt;
}

/// Applies planned files, one after another, to a locked instance.
class Commit {
public:
    // The members are initialised in the order of their declaration, and present_ is read from
    // game_dir_, so game_dir_ has to stay declared before it. The arguments are held by reference
    // and must outlive the Commit.
    Commit(const InstallContext& context, Instance& instance, const InstallOptions& options, FileChanges& changes)
        : context_(context),
          instance_(instance),
          options_(options),
          changes_(changes),
          game_dir_(context.instances.game_dir(instance.id)),
          present_(take_inventory(game_dir_, instance, *context.jars))
    {
    }

    // Works on an rvalue only, because the outcome is moved out at the end. The first failure
    // stops the run with earlier files already in place, and the caller has to undo them.
    Result<InstallOutcome> apply(std::span<const PlannedFile> files) &&
    {
        for (const auto& planned : files) {
            TRY(apply(planned));
        }
        return std::move(outcome_);
    }

private:
    Result<void> apply(const PlannedFile& planned)
    {
        const auto& version = planned.version;
        const auto sha1 = TRY(sha1_of(version.file));
        // The jar is read from the store and not from the instance, so the object must have been
        // fetched before.
        auto meta = version.kind == ContentKind::mod ? context_.jars->read(context_.objects.path_of(sha1)) : ModMeta();
        const auto old = predecessor_of(planned);
        // Skipped without an error: an update whose old entry is gone, locked or the modpack's,
        // and a dependency that is there already. A file that was asked for directly goes on even
        // if it is present.
        if ((planned.updates && !old) || (planned.dependency && is_present(version, meta))) {
            return {};
        }
        auto entry = TRY(make_entry(version, sha1, meta, old));
        // Taken before anything is erased, so that a replacement keeps its predecessor's place in
        // the list: replacing b in [a, b, c] gives 1.
        const auto position = old ? position_of(old->file) : instance_.content.size();
        if (old) {
            // The old file goes first, as the new one may have the same name and place would find
            // it taken.
            TRY(take_out(*old));
        }
        if (options_.mode != InstallMode::modpack) {
            TRY(remove_duplicate_mods(entry, meta));
        }
        TRY(place(entry, sha1));

        // Duplicates taken out meanwhile can leave the list shorter than the position. With the
        // old entry at 2 of three, removing it and one duplicate leaves one entry, and min(2, 1)
        // appends the new one.
        instance_.content.insert(instance_.content.begin() + std::min(position, instance_.content.size()), entry);
        present_.push_back({entry.file.str(), entry.content_type, entry.enabled, entry, std::move(meta)});
        outcome_.files.push_back({.file = entry.file, .dependency = planned.dependency});
        return {};
    }

    // Gives a copy, because take_out erases the entry from the list while the caller still needs
    // its fields. For an update the SHA-1 decides, otherwise the project does, and in modpack mode
    // the project is not looked at.
    std::optional<InstalledContent> predecessor_of(const PlannedFile& planned) const
    {
        const auto found = std::ranges::find_if(instance_.content, [&](const InstalledContent& entry) {
            if (planned.updates) {
                return entry.sha1 == *planned.updates && !entry.locked && !entry.from_pack;
            }
            return options_.mode != InstallMode::modpack && is_from_project(entry, planned.version.project);
        });
        return found == instance_.content.end() ? std::nullopt : std::optional(*found);
    }

    bool is_present(const InstallVersion& version, const ModMeta& meta) const
    {
        const auto id = telling_id(meta);
        return std::ranges::any_of(present_, [&](const PresentContent& item) {
            return item.is_project(version.project) || (id && item.kind == ContentKind::mod && item.goes_by(*id));
        });
    }

    Result<InstalledContent> make_entry(const InstallVersion& version, const Sha1& sha1, const ModMeta& meta,
                                        const std::optional<InstalledContent>& old) const
    {
        // Only an update carries over that the old file was switched off. Installing over a
        // disabled file switches it on.
        const bool enabled = !old || old->enabled || options_.mode != InstallMode::update;
        auto file = TRY(content_path(version, enabled));
        return InstalledContent{
            .source = version.project.source,
            .project_id = version.project.id,
            .version_id = version.version_id,
            .content_type = version.kind,
            .file = std::move(file),
            .sha1 = sha1.str(),
            .locked = old && old->locked,
            .from_pack = options_.mode == InstallMode::modpack,
            .enabled = enabled,
            .slug = version.slug ? version.slug : telling_id(meta),
            .managed = old && !options_.managed ? old->managed : options_.managed,
        };
    }

    /// The game does not start with one mod twice. What the player placed or locked is theirs to remove.
    Result<void> remove_duplicate_mods(const InstalledContent& entry, const ModMeta& meta)
    {
        const auto id = telling_id(meta);
        // Copied out of present_, since take_out erases from it while the loop below runs.
        std::vector<PresentContent> duplicates;
        std::ranges::copy_if(present_, std::back_inserter(duplicates),
                             [&](const PresentContent& item) { return id && item.meta.id() == id; });
        for (const auto& duplicate : duplicates) {
            const auto name = fs::path(duplicate.file).filename().native();
            // An item without an entry is a file that the record doesn't know, so it is only
            // warned about, like a locked one. The warning is left out if either file is switched
            // off or both have the same name, which place deals with.
            if (duplicate.entry && !duplicate.entry->locked) {
                TRY(take_out(*duplicate.entry));
                outcome_.notes.push_back(warning("replaced", {{"file", name}}));
            } else if (duplicate.enabled && entry.enabled && duplicate.file != entry.file.str()) {
                outcome_.notes.push_back(warning("sameMod", {{"file", name}, {"other", entry.file.file_name()}}));
            }
        }
        return {};
    }

    Result<void> place(InstalledContent& entry, const Sha1& sha1)
    {
        const auto target = game_dir_ / entry.file;
        // A file with the same bytes under this name is taken over as it is. It is not noted in
        // changes_, so undoing the install leaves it there. One that can't be hashed counts as
        // another file.
        if (!os::name_taken(target)) {
            TRY(changes_.place(context_.objects, sha1, target));
        } else if (const auto held = net::hash_file(target); !held || held->hashes.sha1 != sha1.str()) {
            return name_taken_error(target);
        }
        // The record may list this path already. Its lock passes to the new entry before forget
        // drops the old one, which keeps the path from being listed twice.
        if (const auto* other = find_content_entry(instance_, entry.file.str())) {
            entry.locked = entry.locked || other->locked;
        }
        forget(entry.file);
        return {};
    }

    Result<void> take_out(const InstalledContent& entry)
    {
        TRY(changes_.remove(toggle_disabled_name(game_dir_, entry)));
        forget(entry.file);
        return {};
    }

    void forget(const RelPath& file)
    {
        std::erase_if(instance_.content, [&](const InstalledContent& entry) { return entry.file == file; });
        std::erase_if(present_, [&](const PresentContent& item) { return item.file == file.str(); });
    }

    // Gives the size of the list when no entry has the file.
    std::size_t position_of(const RelPath& file) const
    {
        return std::ranges::find(instance_.content, file, &InstalledContent::file) - instance_.content.begin();
    }

    const InstallContext& context_;
    Instance& instance_;
    const InstallOptions& options_;
    FileChanges& changes_;
    fs::path game_dir_;
    std::vector<PresentContent> present_;
    InstallOutcome outcome_;
};

} // namespace

Result<RelPath> content_path(const InstallVersion& version, bool enabled)
{
    const auto name = fmt::format("{}/{}", content_folder(version.kind), version.file.path.str());
    return normalize_rel_path(switched_name(name, enabled));
}

Result<InstallOutcome> commit_files(const InstallContext& context, std::string_view instance_id,
                                    std::span<const PlannedFile> files, const InstallOptions& options)
{
    // Reading the jars now keeps the time under the lock short.
    take_inventory(context.instances.game_dir(instance_id), TRY(context.instances.load(instance_id)), *context.jars);

    FileChanges changes(context.instances, instance_id);
    std::vector<std::string> replaced;
    auto outcome = TRY(context.instances.change(instance_id, [&](Instance& instance) -> Result<InstallOutcome> {
        // The list as it was, for finding below which objects the instance no longer uses.
        const auto before = instance.content;
        auto applied = Commit(context, instance, options, changes).apply(files);
        if (!applied) {
            changes.undo();
        } else if (os::env_flag("Q7_TEST_STOP_BEFORE_RECORD")) {
            // What a launcher killed at this instant leaves, for the next start to settle.
            changes.abandon();
            return ErrorInfo(ErrorCode::other, "stopped before the record was saved (Q7_TEST_STOP_BEFORE_RECORD)");
        }
        replaced = store::content_gone(before, instance.content);
        return applied;
    }));
    // Reached only after the change has succeeded. Until then the replaced files are merely set
    // aside and can be put back.
    changes.keep();
    // The job's claims hold objects in the store, so they are released before the unused ones are
    // removed.
    context.claims->release(replaced);
    store::remove_unused_objects(context.instances, context.objects, replaced);
    return outcome;
}

} // namespace q7::content
