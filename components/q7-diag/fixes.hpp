#pragma once

#include "q7-content/modrinth/client.hpp"
#include "q7-diag/diagnosis.hpp"
#include "q7-model/instance.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The fixes that crash rules name, carried out on an instance's record and the files of its game folder. The caller
// holds the instance exclusively and saves the record afterwards; a file switched off on the way is saved at once.

namespace q7::diag {

struct FixContext {
    fs::path game_dir;
    /// Saves the record as it stands. Called each time a file that the record tracks is switched off, so that a fix
    /// that fails later leaves a record that tells the folder's truth.
    std::function<Result<void>(const Instance&)> save_instance;
    /// The environment variable through which the game's Java gets this option, when one does.
    std::function<std::optional<std::string>(std::string_view arg)> jvm_arg_variable;
    std::uint64_t ram_mb = 0;
    /// The heap that a run would get without a memory setting of its own.
    std::uint32_t automatic_heap_mb = 0;
    /// Installs the version that the instance starts, and gives the Java release that it asks for, when it names one.
    std::function<Result<std::optional<std::uint32_t>>(const Instance&)> version_java;
    /// Repairs the instance's files, and gives how many were fetched or placed again.
    std::function<Result<std::uint64_t>(const Instance&)> repair_files;
    /// Where a missing mod is looked for.
    const content::ModrinthClient* modrinth = nullptr;
    /// Saves the record, installs the Modrinth project with what it needs, loads the record again, and gives the paths
    /// of the installed files below the game folder.
    std::function<Result<std::vector<std::string>>(Instance&, std::string_view project)> install_project;
};

struct FixOutcome {
    std::string kind;
    /// "memory:8192", "disabled:mods/a.jar" and the like.
    std::vector<std::string> notes;
    /// The player has to act outside the launcher.
    bool advice = false;
    /// The game version and loader have to be installed again before the next start.
    bool reinstall = false;
};

Result<FixOutcome> apply_fix(const FixContext& context, Instance& instance, const Diagnosis& diagnosis);

/// Carries what a fix changed from `before` to `after` over to `current`, the record as it stands at the save, so that
/// what other commands changed meanwhile stays: the Java arguments that the fix removed, the memory, Java and loader
/// version that it set, and the content entries that it switched off.
void carry_fix_changes(const Instance& before, const Instance& after, Instance& current);

/// The heap to try after the game ran out of memory: twice the current, at least 4 GiB and at most half the machine.
std::uint32_t raised_memory_mb(std::uint32_t current_mb, std::uint64_t ram_mb);

struct FoundJar {
    fs::path path;
    /// As its metadata gives it.
    std::optional<std::string> version;
};

/// The jars in `mods` whose own metadata gives this id, ignoring case, in the folder's order; switched-off files are
/// not listed.
std::vector<FoundJar> find_mod_jars(const fs::path& mods, std::string_view id);

/// The pieces between commas and blanks, without quotes, sorted and once each.
std::vector<std::string> split_mod_ids(std::string_view mods);

/// The Modrinth slug under which a mod id is most likely found.
std::string dependency_slug(std::string_view id);
/// A project's slug or title as a search hit is compared: ASCII letters lower-cased, "_", "-" and blanks left out,
/// so that the mod id "clothconfig" is the project "cloth-config".
std::string normalize_project_name(std::string_view name);
/// The slugs to try for a missing mod, in order, without repeats in a row.
std::vector<std::string> dependency_candidates(std::string_view id, const std::optional<std::string>& name);

/// Switches a mod file off by adding ".disabled" to its name, through its content entry when it has one, which is
/// then saved at once. A file of that name already there is never replaced.
Result<std::string> disable_mod_file(const FixContext& context, Instance& instance, const fs::path& path);

} // namespace q7::diag
