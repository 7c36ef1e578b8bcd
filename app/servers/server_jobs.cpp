/*
 * Creates local servers and starts them, each as a task on the job queue. A creation resolves a
 * build, reserves a folder, downloads and installs into it, and saves the server's record as its
 * last writing step, so that a failure on the way can simply drop the folder. A start loads that
 * record, reserves the id in `RunningServers`, provides Java, and hands the reservation over
 * together with the command line. The reservation is what ties a start to a stop: it blocks a
 * second start while Java is still being installed, and carries the token that calls the work off.
 */
#include "app/servers/server_jobs.hpp"

#include "app/core/app_state.hpp"
#include "app/play/game_services.hpp"
#include "app/servers/running_servers.hpp"
#include "app/servers/server_context.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-java/adoptium.hpp"
#include "q7-java/select.hpp"
#include "q7-java/vendor.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/download.hpp"
#include "q7-net/get.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/tree.hpp"
#include "q7-server/installers.hpp"
#include "q7-server/software.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <stop_token>

namespace q7::app {

namespace {

constexpr std::size_t name_chars = 60;
constexpr std::uint32_t default_memory_mb = 2048;
constexpr std::uint16_t default_port = 25565;
constexpr std::uint32_t min_start_heap_mb = 256;

// Installs whichever Java the record or the creation asks for: the named vendor's build of
// `major`, or without a vendor the runtime of that major. The caller picks the `JavaContext`, so a
// start can pass one whose downloads end with its stop.
Result<fs::path> provide_java(AppState& app, const java::JavaContext& java, std::uint32_t major,
                              const std::optional<std::string>& vendor, const ProgressReporter& progress)
{
    const auto target = java.own_target();
    if (vendor) {
        return TRY(java::install_vendor_java(java, *vendor, major, target, progress)).java;
    }
    return TRY(java::install_java_runtime(java, app.file_index(), target, {major}, progress)).java;
}

/// A development kit for BuildTools: the chosen vendor's Java when it is one, else Adoptium's, since the runtimes that
/// servers otherwise get cannot compile.
Result<fs::path> provide_jdk(AppState& app, std::uint32_t major, const std::optional<std::string>& vendor,
                             const ProgressReporter& progress)
{
    if (vendor) {
        // A vendor install that fails ends the whole call. Only a vendor Java that was installed
        // but does not pass the BuildTools check falls through to Adoptium's.
        auto java = TRY(provide_java(app, app.part<GameServices>().java, major, vendor, progress));
        if (server::check_buildtools_java(java)) {
            return java;
        }
    }
    const auto& java = app.part<GameServices>().java;
    const auto jdk = java::install_adoptium_jdk(java, java.own_target(), major, progress);
    if (!jdk) {
        return ErrorInfo::refusal("spigotJdk", "no Java development kit for BuildTools: " + jdk.error().message)
            .with_detail("major", major);
    }
    TRY(server::check_buildtools_java(jdk->java));
    return jdk->java;
}

/// The build's digests, or the SHA-1 that its `sha1_url` names.
Result<net::Hashes> build_digests(const net::HttpClient& http, const server::Build& build)
{
    // The digest file is asked for only when the build brings none of the three digests. If
    // fetching it fails, so does the call; if it arrives but holds no SHA-1 that can be read, the
    // hashes stay empty and the rule below decides.
    net::Hashes hashes{.sha1 = build.sha1, .md5 = build.md5, .sha256 = build.sha256};
    if (hashes.empty() && build.sha1_url) {
        if (const auto sha1 = Sha1::parse_published(TRY(net::get_with_retry(http, {*build.sha1_url})))) {
            hashes.sha1 = sha1->str();
        }
    }
    // An installer or BuildTools is run as soon as it arrives, so it needs a digest; a server jar may come without.
    if (hashes.empty() && (build.kind == "installer" || build.kind == "buildtools")) {
        return ErrorInfo(ErrorCode::other, "server file has no checksum — refusing to install")
            .with_detail("url", build.url);
    }
    return hashes;
}

Result<std::vector<std::string>> install_build(AppState& app, const Job& job, const server::Build& build,
                                               const fs::path& dir, const fs::path& java, const std::string& file,
                                               std::string_view software)
{
    const server::InstallerContext context{.dir = dir,
                                           .java = java,
                                           .file = file,
                                           .args = build.args,
                                           .logs_dir = app.paths().logs_dir(),
                                           .stop = job.stop};
    if (build.kind == "installer") {
        return server::install_with_installer(context, software);
    }
    if (build.kind == "buildtools") {
        return server::install_with_buildtools(context);
    }
    return std::vector<std::string>{"-jar", file};
}

// Everything that can be refused without a folder comes first: unknown software, a disabled
// source, a build that cannot be fetched, a file name that is no relative path. From the reserved
// folder on, each early return goes through `remove_folder`.
Result<Notes> create_server(AppState& app, const Job& job, const CreateSpec& spec)
{
    const auto source = source_context(app);
    TRY(server::find_software(spec.software));
    const auto off = server::disabled_sources(source);
    if (std::ranges::count(off, server::software_source(spec.software)) > 0) {
        return ErrorInfo(ErrorCode::unsupported, "this server software is not available right now")
            .with_detail("software", spec.software);
    }
    const auto build = TRY(server::fetch_build(source, spec.software, spec.mc));
    const auto file = build.filename.empty() ? std::string("server.jar") : build.filename;
    const auto path = TRY(normalize_rel_path(file));

    const auto id = TRY(server::reserve_server_dir(app.paths(), spec.name));
    const auto dir = TRY(server::server_dir(app.paths(), id));
    // Stays armed until the record is saved, so a failed download, Java install or installer run
    // takes the half-made folder with it.
    ScopeExit remove_folder([&] { (void)os::remove_tree(dir); });
    const auto buildtools = build.kind == "buildtools";
    if (buildtools) {
        // Asked before the downloads, so that a machine that cannot run BuildTools is refused
        // early.
        TRY(server::check_buildtools_machine(dir));
    }

    const auto java_major = build.java.value_or(server::default_java_major(spec.software, spec.mc));
    job.progress.stage(LaunchStage::loader, 0, 3);
    const auto hashes = TRY(build_digests(app.http(), build));
    TRY(net::download_file(app.http(), {.urls = {build.url}, .path = path, .size = build.size, .hashes = hashes}, dir,
                           job.progress));
    job.progress.stage(LaunchStage::loader, 1, 3);
    // BuildTools compiles, so it needs a development kit; the other kinds run on a plain runtime.
    // Java must be there before `install_build`, which runs the installers with it.
    const auto java =
        TRY(buildtools ? provide_jdk(app, java_major, spec.java_vendor, job.progress)
                       : provide_java(app, app.part<GameServices>().java, java_major, spec.java_vendor, job.progress));
    auto launch = TRY(install_build(app, job, build, dir, java, path.str(), spec.software));

    job.progress.stage(LaunchStage::loader, 2, 3);
    TRY(server::write_server_files(dir, spec.software, spec.eula, spec.offline));
    // The name is trimmed before it is cut to 60 characters, so spaces at the front do not use up
    // the limit. Memory left out of the spec becomes 2048 MB and still passes through
    // `clamp_memory`. The Java major is stored as resolved, so later starts ask for the same one.
    const server::ServerInst record{
        .id = id,
        .name = std::string(text::first_chars(text::trim(spec.name), name_chars)),
        .software = spec.software,
        .mc = spec.mc,
        .build = build.build,
        .kind = build.kind.empty() ? "jar" : build.kind,
        .launch = std::move(launch),
        .java_major = java_major,
        .java_vendor = spec.java_vendor,
        .memory_mb = server::clamp_memory(spec.memory_mb.value_or(default_memory_mb)),
        .port = default_port,
        .eula = spec.eula,
        .created = server::creation_time(),
        .source_url = build.url,
    };
    TRY(server::save_server(app.paths(), record));
    remove_folder.dismiss();
    job.progress.stage(LaunchStage::loader, 3, 3);
    return Notes{"server:" + id};
}

// The order matters: Java reads its own options only ahead of `-jar`, and what follows the jar
// goes to the server. A record of 2048 MB gives `-Xmx2048m -Xms1024m`; one of 400 MB would start
// with 256 rather than 200. `nogui` is an argument of the game server, so proxies do not get it.
std::vector<std::string> java_args(const server::ServerInst& record)
{
    std::vector<std::string> args{
        fmt::format("-Xmx{}m", record.memory_mb),
        fmt::format("-Xms{}m", std::max(record.memory_mb / 2, min_start_heap_mb)),
        "-Dstdout.encoding=UTF-8",
        "-Dstderr.encoding=UTF-8",
    };
    args.insert(args.end(), record.launch.begin(), record.launch.end());
    if (!server::software_is_proxy(record.software)) {
        args.emplace_back("nogui");
    }
    return args;
}

/// Stopped as soon as either is: the launcher's end, or the player's stop of the start.
class EitherStop {
public:
    // A token that is already stopped runs its callback right here in the constructor, so
    // `either_` must exist before the callbacks are made.
    EitherStop(const std::stop_token& one, const std::stop_token& other)
        : one_(one, [this] { either_.request_stop(); }), other_(other, [this] { either_.request_stop(); })
    {
    }

    std::stop_token token() const { return either_.get_token(); }
    bool stopped() const { return either_.stop_requested(); }

private:
    // Must stay declared above the two callbacks. Members are destroyed in reverse, so both
    // callbacks are unregistered before the source they use goes away.
    std::stop_source either_;
    std::stop_callback<std::function<void()>> one_;
    std::stop_callback<std::function<void()>> other_;
};

/// Java's download and install end with the start: they use a client of their own, which the stop ends.
Result<fs::path> provide_server_java(AppState& app, const server::ServerInst& record, const std::stop_token& stop,
                                     const ProgressReporter& progress)
{
    const auto& shared = app.part<GameServices>().java;
    const java::JavaContext java(app.paths(), net::HttpClient(app.http().config(), stop), shared.config());
    return provide_java(app, java, record.java_major, record.java_vendor, progress);
}

Result<Notes> start_server(AppState& app, const Job& job, const server::ServerInst& record)
{
    auto& running = app.part<RunningServers>();
    // Taken before Java is provided, since that may download for a long time. Each return before
    // `running.start` lets the reservation go, which frees the id again.
    auto reservation = TRY(running.reserve(record.id));
    const EitherStop stop(job.stop, reservation.called_off());
    // Tells a stop from a failure by whether a stop was asked for, not by the kind of error: a
    // download that was cut off ends the job with the note `stopped`, while other errors are
    // passed on.
    const auto called_off = [&](const auto& result) -> Result<Notes> {
        if (stop.stopped()) {
            return Notes{"stopped"};
        }
        return std::unexpected(result.error());
    };
    const auto java = provide_server_java(app, record, stop.token(), job.progress);
    if (!java) {
        return called_off(java);
    }
    const auto dir = TRY(server::server_dir(app.paths(), record.id));
    // Providing Java can succeed although a stop came meanwhile, so the success alone does not
    // mean that the start is still wanted.
    if (stop.stopped()) {
        return Notes{"stopped"};
    }
    // A reservation called off after the check above is refused by `start` itself, and
    // `called_off` turns that into `stopped`. `stop` stays usable after the move, because its
    // callbacks hold on to the stop state themselves.
    const auto pid =
        running.start(std::move(reservation), {.command = {.program = *java, .args = java_args(record), .dir = dir},
                                               .console_log = dir / "q7-console.log",
                                               .proxy = server::software_is_proxy(record.software)});
    if (!pid) {
        return called_off(pid);
    }
    return Notes{fmt::format("pid:{}", *pid)};
}

// Kept as a part of the app, so that all callers of `lock_server_record` share one set of locks.
struct ServerRecordLocks {
    KeyedMutex mutex;
};

} // namespace

Result<KeyedMutex::Lock> lock_server_record(AppState& app, std::string_view id)
{
    return app.part<ServerRecordLocks>().mutex.lock(TRY(normal_server_id(id)));
}

// The space in the test counts: "Home 1.21" for version 1.21 stays as it is, while "Home1.21"
// becomes "Home1.21 1.21". The title is made before `spec` moves into the task.
Result<JobId> start_create_job(AppState& app, CreateSpec spec)
{
    // The name that the create dialog suggests already ends with the version; it is not said twice.
    auto title = spec.name.ends_with(" " + spec.mc) ? spec.name : fmt::format("{} {}", spec.name, spec.mc);
    return app.jobs().spawn_task(
        {.kind = TaskKind::server, .title = std::move(title)},
        [&app, spec = std::move(spec)](const Job& job) { return create_server(app, job, spec); });
}

// An id for which no folder can be named is looked up in the table alone.
ServerState server_state(AppState& app, const std::string& id)
{
    auto& running = app.part<RunningServers>();
    const auto dir = server::server_dir(app.paths(), id);
    return dir ? running.state(id, *dir) : running.state(id);
}

Result<JobId> start_server_job(AppState& app, std::string_view id)
{
    auto record = TRY(server::load_server(app.paths(), id));
    if (!server::software_is_proxy(record.software) && !record.eula) {
        return ErrorInfo::refusal("eula", "accept the Minecraft EULA first");
    }
    // Refuses early, and by the folder also sees a server left from an earlier run. The state may
    // change before the task runs, so `reserve` in `start_server` checks the table again.
    if (server_state(app, record.id) != ServerState::stopped) {
        return ErrorInfo(ErrorCode::other, "server is already running").with_detail("id", record.id);
    }
    // Copied out before the record moves into the task. The task works on this loaded record, so a
    // change saved after this point counts only from the next start.
    auto title = record.name;
    return app.jobs().spawn_task(
        {.kind = TaskKind::server, .title = std::move(title)},
        [&app, record = std::move(record)](const Job& job) { return start_server(app, job, record); });
}

} // namespace q7::app
