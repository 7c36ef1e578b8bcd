/*
 * Fixes the cause of an instance's last crash in a background job. `fix_last_crash` settles on a
 * diagnosis, from the built-in rules or else from the crash record, and spawns a job for
 * `run_fix`. That gives `diag::apply_fix` a set of callbacks with which a fix can save the
 * instance, repair files, install a project or learn the Java release it needs. It then saves the
 * instance, reinstalls when asked to and marks the crash as fixed. The callbacks share
 * `last_seen`, the base against which each save finds the fix's own changes.
 */
#include "app/diag/fix_job.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/diag/crash_rules.hpp"
#include "app/diag/repair_job.hpp"
#include "app/play/install_job.hpp"
#include "q7-base/text.hpp"
#include "q7-content/install/install.hpp"
#include "q7-diag/crash_files.hpp"
#include "q7-diag/fixes.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-diag/matching.hpp"
#include "q7-launch/memory.hpp"
#include "q7-loader/install.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "q7-os/memory.hpp"
#include "q7-store/instances.hpp"

#include <array>

namespace q7::app {

// A log without a path, or one that can't be read, is left out, so the list may be empty. The last
// one is not named by the record: it is what the game folder holds now, perhaps from a later
// start.
std::vector<diag::LogSource> collect_crash_logs(const AppState& app, std::string_view id, const diag::LastCrash& crash)
{
    std::vector<diag::LogSource> sources;
    const auto add = [&](std::string name, const std::optional<fs::path>& path) {
        if (auto text = path ? diag::read_crash_log(*path) : std::nullopt) {
            sources.push_back({std::move(name), std::move(*text)});
        }
    };
    add("crash-report", crash.crash_report);
    add("hs_err", crash.hs_err);
    add("launcher-log", crash.log_file);
    add("latest.log", app.paths().game_dir(id) / "logs" / "latest.log");
    return sources;
}

namespace {

/// Installs the version that the instance starts (its loader's, else the game's), as the next start would, for the
/// Java release that it names.
Result<std::optional<std::uint32_t>> version_java(AppState& app, const Instance& instance,
                                                  const ProgressReporter& progress)
{
    const auto version = loader::launch_version_id(app.paths(), instance).value_or(instance.mc);
    const auto installed = TRY(install_game_version(app, version, {progress}));
    const auto& wanted = installed.plan.version.java_version;
    return wanted ? std::optional(wanted->major_version) : std::nullopt;
}

/// The variable of the game's environment whose options include `arg`: Java reads options from these as well as
/// from its command line.
std::optional<std::string> java_options_variable(std::string_view arg)
{
    static constexpr std::array variables{"JDK_JAVA_OPTIONS", "JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"};
    // Each string contains the empty one, so without this an empty argument would be found in the
    // first variable that is set.
    if (arg.empty()) {
        return std::nullopt;
    }
    const auto environment = os::child_environment();
    for (const std::string_view variable : variables) {
        const auto value = environment.find(variable);
        if (value != environment.end() && value->second.contains(arg)) {
            return std::string(variable);
        }
    }
    return std::nullopt;
}

/// What the game would get with no memory setting: the launcher's default, else the automatic heap.
std::uint32_t unset_memory_mb(const AppState& app, std::uint64_t ram_mb)
{
    if (const auto chosen = app.settings().current().default_memory_mb) {
        return *chosen;
    }
    // Reads the heap back from the arguments that a start would get, rather than working it out a
    // second time: `-Xmx4096M` gives 4096. An argument list without a readable `-Xmx` gives 0.
    const auto args = launch::heap_and_default_jvm_args({.ram_mb = ram_mb}, {}, 0);
    for (const auto& arg : args) {
        if (const auto size = text::strip_prefix(arg, "-Xmx")) {
            return static_cast<std::uint32_t>(launch::parse_jvm_size_mb(*size).value_or(0));
        }
    }
    return 0;
}

Result<Notes> run_fix(AppState& app, const Job& job, const std::string& id, const diag::Diagnosis& diagnosis,
                      const diag::LastCrash& crash)
{
    auto instance = TRY(app.instances().load(id));
    // The record as the fix last saved or read it. A save carries over what the fix changed since, and no more: a
    // repair or a download can take minutes, and settings saved meanwhile stay.
    auto last_seen = instance;
    // If the fix raises the memory from 2048 to 4096 while the player renames the instance, the
    // stored record ends up with 4096 and the new name.
    const auto save = [&](const Instance& changed) -> Result<void> {
        TRY(app.instances().change(id, [&](Instance& current) -> Result<void> {
            diag::carry_fix_changes(last_seen, changed, current);
            return {};
        }));
        // Moves on only after a change that succeeded; after a failed one the same differences
        // still count as unsaved.
        last_seen = changed;
        return {};
    };
    const auto ram_mb = os::total_ram_mb();
    // The callbacks refer to locals of this function, so the context must not outlive it.
    const diag::FixContext context{
        .game_dir = app.paths().game_dir(id),
        .save_instance = save,
        .jvm_arg_variable = java_options_variable,
        .ram_mb = ram_mb,
        .automatic_heap_mb = unset_memory_mb(app, ram_mb),
        .version_java = [&](const Instance& each) { return version_java(app, each, job.progress); },
        .repair_files = [&](const Instance& each) -> Result<std::uint64_t> {
            const auto repaired = TRY(repair_instance_files(app, each, job.progress));
            return repaired.version_fetched + repaired.content.content_fixed;
        },
        .modrinth = &catalogs(app).modrinth,
        .install_project = [&](Instance& each, std::string_view project) -> Result<std::vector<std::string>> {
            // The install works on the stored instance, and `each` is then replaced by what is
            // stored. Changes that the fix had made only in memory would be lost without this
            // save.
            TRY(save(each));
            const auto installed =
                TRY(content::install_project_version(install_context(app, job.progress), id, project));
            each = TRY(app.instances().load(id));
            // The new base includes what the install added; with the old one, the next save would
            // take that for a change of the fix.
            last_seen = each;
            std::vector<std::string> files;
            files.reserve(installed.files.size());
            for (const auto& file : installed.files) {
                files.push_back(file.file.str());
            }
            return files;
        },
    };
    const auto outcome = TRY(diag::apply_fix(context, instance, diagnosis));
    // Catches what the fix changed after its last callback. It comes before the reinstall, which
    // gets only the id and so works from the stored record.
    TRY(save(instance));
    if (outcome.reinstall) {
        TRY(ensure_instance_installed(app, id, job.progress));
    }
    // Reached only when the steps above succeeded, so a fix that failed halfway does not mark the
    // crash as fixed.
    TRY(diag::change_or_restore_last_crash(
        app.paths(), id, crash, [&](diag::LastCrash& record) { record.fixed = text::join(outcome.notes, ", "); }));

    // A fix that made the changes `a` and `b` gives `fix:` with its kind, then `change:a` and
    // `change:b`.
    Notes notes{"fix:" + outcome.kind};
    for (const auto& note : outcome.notes) {
        notes.push_back("change:" + note);
    }
    if (outcome.advice) {
        notes.emplace_back("advice");
    }
    return notes;
}

} // namespace

Result<JobId> fix_last_crash(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(normalize_rel_path(raw_id)).str();
    auto crash = diag::load_last_crash(app.paths(), id);
    if (!crash) {
        return ErrorInfo(ErrorCode::not_found, "no crash to fix").with_detail("reason", "noCrash");
    }
    // The logs are matched anew, and a match goes before the diagnosis in the record. That one
    // serves when the logs are gone or no longer match.
    auto diagnosis = diag::match_crash_rules(builtin_crash_rules(app), collect_crash_logs(app, id, *crash), true);
    if (!diagnosis) {
        diagnosis = crash->diagnosis;
    }
    if (!diagnosis) {
        return ErrorInfo(ErrorCode::unsupported, "the cause of this crash is unknown")
            .with_detail("reason", "noAutoFix");
    }
    JobSpec spec{.kind = TaskKind::fix, .instance = id, .title = app.instances().name_or_id(id)};
    // The job outlives this call, so it owns its id, diagnosis and crash. A record replaced
    // meanwhile does not alter what is being fixed.
    return app.jobs().spawn_task(
        std::move(spec), [&app, id, diagnosis = std::move(*diagnosis), crash = std::move(*crash)](const Job& job) {
            return run_fix(app, job, id, diagnosis, crash);
        });
}

} // namespace q7::app
