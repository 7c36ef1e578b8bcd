/*
 * Turns a launch request into a command that is ready to start, with its log file and run folder.
 * The steps run in a fixed order and pass their results through the members of one object: the
 * platform decides what is installed, the installed version decides the Java, and both shape the
 * folders and arguments. A failing step ends the preparation with its error, and from the naming
 * of the run on its run folder is removed again. Results are moved out at the end, so one object
 * serves one run.
 */
#include "q7-launch/prepare.hpp"

#include "q7-base/log.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-java/platform_check.hpp"
#include "q7-java/select.hpp"
#include "q7-launch/client_jar.hpp"
#include "q7-launch/command.hpp"
#include "q7-launch/launch_logs.hpp"
#include "q7-launch/legacy_forge.hpp"
#include "q7-launch/natives.hpp"
#include "q7-meta/install.hpp"
#include "q7-meta/versions.hpp"
#include "q7-os/files.hpp"
#include "q7-os/memory.hpp"
#include "q7-os/tree.hpp"

namespace q7::launch {

namespace {

/// Tells what each step of a preparation cost.
class Timings {
public:
    // A step's time is all that passed since the last mark: marks at 40 and 100 ms record 40 and
    // 60, so the steps add up to the total.
    void mark(std::string_view step)
    {
        const auto spent = elapsed_since(started_) - total_;
        total_ += spent;
        steps_.push_back(fmt::format("{} {}", step, spent.count()));
    }

    std::string text() const { return fmt::format("prepare {} ms: {}", total_.count(), text::join(steps_, " · ")); }

private:
    Clock::time_point started_ = Clock::now();
    Duration total_{};
    std::vector<std::string> steps_;
};

ErrorInfo unsupported_platform(const java::PlatformCheck& check, const HostPlatform& host, std::string_view version_id)
{
    const auto label = platform_display_label(host.os, host.game_arch);
    const auto error = ErrorInfo(ErrorCode::unsupported, "This version of Minecraft cannot run on " + label)
                           .with_detail("reason", "platformUnsupported")
                           .with_detail("cause", check.cause ? enum_name(*check.cause) : "")
                           .with_detail("platform", check.platform)
                           .with_detail("platformLabel", label)
                           .with_detail("version", version_id)
                           .with_detail("javaMajor", check.major);
    const auto& missing = check.missing_lwjgl_natives;
    // Several natives may be missing, but only the first is named.
    return missing.empty() ? error : error.with_detail("missingNative", missing.front());
}

/// The steps of one preparation, and what the earlier ones leave for the later.
class Preparation {
public:
    // Context and request are kept as references and must outlive the object. The platform starts
    // as the host's own; `check_platform` may change its architecture.
    Preparation(const LaunchContext& context, const LaunchRequest& request)
        : context_(context),
          request_(request),
          instance_(request.instance),
          paths_(context.meta.paths()),
          progress_(context.progress),
          stop_(context.meta.http().quit_token()),
          platform_(meta::platform_of(context.java.host()))
    {
    }

    Result<PreparedLaunch> run()
    {
        Timings timings;
        TRY(check_known_arch(context_.java.host()));
        // Comes before the installation, so a computer that cannot run the version is turned away
        // before the game's files are fetched.
        TRY(check_platform());
        timings.mark("compat");
        TRY(install_version());
        timings.mark("files");
        TRY(select_java());
        timings.mark("java");

        progress_.stage(LaunchStage::launch, 0, 1);
        const auto auth = TRY(auth::check_game_profile(request_.identity));
        name_this_run();
        // Must follow `name_this_run`, which sets the path. Any early return below then removes
        // the folder with its unpacked natives.
        ScopeExit discard_run_dir([&] { (void)os::remove_tree(start_.run_dir); });
        TRY(prepare_folders());
        timings.mark("natives");
        // Has to precede `build_command`, since it may change the assets folder that goes into the
        // command.
        TRY(lay_out_assets());
        TRY(place_client_jar(installed_.plan, folders_.shared, stop_));
        TRY(build_command(auth));
        timings.mark("command");
        TRY(os::create_parent_dirs(start_.log_file));
        // This start's own log does not exist yet, so one place is left for it: 39 older starts
        // and this one make 40.
        prune_launch_logs(start_.log_file.parent_path(), kept_launch_logs - 1);
        progress_.stage(LaunchStage::launch, 1, 1);
        timings.mark("logdir");

        log::line("[q7] {} {}", instance_.id, timings.text());
        progress_.notice(timings.text(), LogStream::out);
        // From here on the run folder belongs to the returned launch; without this the natives
        // would be gone before the game starts.
        discard_run_dir.dismiss();
        return PreparedLaunch{std::move(start_), std::move(installed_.plan.version), std::move(java_)};
    }

private:
    /// A player who has chosen the Java is trusted to know what runs here.
    Result<void> check_platform()
    {
        // `target_` then stays empty and `platform_` keeps the host's architecture.
        if (!std::holds_alternative<JavaAuto>(instance_.java)) {
            return {};
        }
        const auto manifest = TRY(context_.meta.fetch_version_manifest()).manifest;
        const auto chain = TRY(meta::load_version_chain(context_.meta, *manifest, request_.version_id));
        const auto check = java::check_platform_support(context_.java, chain.version);
        target_ = check.target();
        if (!target_) {
            return unsupported_platform(check, context_.java.host(), request_.version_id);
        }
        // Natives must match the Java that loads them, which may have another architecture than
        // the host, so the installation goes by the target's.
        platform_.arch = target_->arch;
        if (check.fit != java::PlatformFit::native) {
            progress_.notice(fmt::format("{}: Java {} {} ({})", text::capitalized(enum_name(check.fit)), check.major,
                                         enum_name(target_->arch), check.platform),
                             LogStream::out);
        }
        return {};
    }

    // Uses `platform_` as `check_platform` left it, and fills `installed_`, from which `version()`
    // and the later steps read.
    Result<void> install_version()
    {
        installed_ =
            TRY(meta::install_version(context_.meta, context_.index, platform_, request_.version_id, {progress_}));
        return {};
    }

    Result<void> select_java()
    {
        java_ = TRY(java::select_java(context_.java, context_.index, instance_.java, version(), target_, progress_));
        return {};
    }

    // One stamp serves both names, so log and run folder can be matched. The process id keeps
    // apart two launcher processes that start the same instance within a second. Nothing is
    // created on disk yet.
    void name_this_run()
    {
        const auto stamp = format_local(now(), launch_stamp_format);
        start_.log_file = paths_.game_logs_dir(instance_.id) / (stamp + ".log");
        start_.run_dir = paths_.tmp_dir() / fmt::format("run-{}-{}-{}", instance_.id, stamp, os::own_pid());
        folders_ = {
            .shared = paths_.shared_dir(),
            .game = paths_.game_dir(instance_.id),
            .natives = start_.run_dir / "natives",
            .game_assets = paths_.shared_dir() / "assets",
        };
    }

    Result<void> prepare_folders()
    {
        // The game folder has to exist before old Forge's files and links are put in place.
        TRY(os::create_dirs(folders_.game));
        TRY(extract_natives(folders_.shared, installed_.plan.natives, folders_.natives, stop_));
        legacy_forge_args_ = TRY(prepare_legacy_forge({paths_, context_.meta.http(), progress_}, instance_, version()));
        return {};
    }

    // Old versions read assets by their real names. Some want them in the game's own `resources`,
    // which is filled here; for others a virtual folder below the shared one is only pointed to.
    // Without either mark the shared `assets` folder set by `name_this_run` stays.
    Result<void> lay_out_assets()
    {
        const auto& index = installed_.asset_index;
        if (index && index->map_to_resources) {
            folders_.game_assets = folders_.game / "resources";
            TRY(meta::lay_out_assets(*index, folders_.shared, folders_.game_assets, stop_));
        } else if (index && index->is_virtual) {
            folders_.game_assets = folders_.shared / TRY(meta::virtual_assets_path(version().asset_index->id));
        }
        return {};
    }

    Result<void> build_command(const auth::LaunchAuth& auth)
    {
        const bool can_limit_processors = supports_active_processor_count(java_.major, java_.version);
        // The player's arguments are added last, because Java takes the last of a repeated option
        // and their value should win over ours.
        auto jvm_args = legacy_forge_args_;
        if (java_.is_32_bit()) {
            std::ranges::copy(thirty_two_bit_jvm_args(logical_cpu_count(), can_limit_processors),
                              std::back_inserter(jvm_args));
        }
        std::ranges::copy(instance_.jvm_args, std::back_inserter(jvm_args));

        const GameCommandRequest request{
            .plan = installed_.plan,
            .platform = platform_,
            .auth = auth,
            .folders = folders_,
            .heap = {.memory = instance_.memory_mb, .ram_mb = os::total_ram_mb(), .java32 = java_.is_32_bit()},
            .java_major = java_.major,
            .jvm_args = std::move(jvm_args),
            .window = instance_.window,
            .quick_play = request_.quick_play,
        };
        auto [args, unknown] = TRY(build_game_command(request));
        if (!unknown.empty()) {
            // The game gets them as they are written; a loader's profile may need a newer launcher.
            progress_.notice("placeholders without a value: " + text::join(unknown, ", "));
        }
        // Stands first so that a later count overrides it. With `Q7_SIM_CPUS` at 16, 32-bit Java
        // still gets its limit of 4; at 2 no such limit is added and 2 holds.
        if (const auto count = simulated_cpu_count(); count && can_limit_processors) {
            args.insert(args.begin(), active_processor_count_arg(*count));
        }
        start_.command = {.program = java_.java, .args = std::move(args), .dir = folders_.game};
        return {};
    }

    const meta::VersionJson& version() const { return installed_.plan.version; }

    const LaunchContext& context_;
    const LaunchRequest& request_;
    const Instance& instance_;
    const DataPaths& paths_;
    const ProgressReporter& progress_;
    std::stop_token stop_;

    meta::Platform platform_;
    std::optional<java::Target> target_;
    meta::VersionInstall installed_;
    java::InstalledJava java_;
    GameFolders folders_;
    std::vector<std::string> legacy_forge_args_;
    GameStart start_;
};

} // namespace

// A colon separates class path entries, so Java would read "/games/a:b/x.jar" as the two entries
// "/games/a" and "b/x.jar".
Result<void> check_data_folder(const DataPaths& paths)
{
    if (paths.home().native().contains(':')) {
        return ErrorInfo(ErrorCode::unsupported,
                         "Java cannot start the game from a data folder with \":\" in its path; move the data folder")
            .with_detail("path", paths.home());
    }
    return {};
}

Result<PreparedLaunch> prepare_launch(const LaunchContext& context, const LaunchRequest& request)
{
    TRY(check_data_folder(context.meta.paths()));
    return Preparation(context, request).run();
}

} // namespace q7::launch
