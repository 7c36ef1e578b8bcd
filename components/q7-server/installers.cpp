/*
 * Runs a downloaded Java installer inside a server folder and returns the arguments that start the
 * server it made. `install_with_installer` and `install_with_buildtools` both go through
 * `run_installer`, which supplies the time limit, the log and the errors. Neither calls the two
 * `check_buildtools_` functions, so a caller has to run those first. A failed run leaves its files
 * in place; only the log is copied elsewhere.
 */
#include "q7-server/installers.hpp"

#include "q7-base/time.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process.hpp"
#include "q7-os/tree.hpp"
#include "q7-server/software.hpp"

#include <fmt/core.h>

namespace q7::server {

namespace {

constexpr std::string_view install_log = "q7-install.log";
/// Characters that BuildTools or the tools it runs take for something else in a path.
constexpr std::string_view buildtools_path_misread = "'#~()";

/// A copy of the log that outlives the server folder, or the log itself when none can be made.
fs::path kept_log(const InstallerContext& context)
{
    auto log = context.dir / install_log;
    // The folder name and the time to the second keep logs of different servers and repeated
    // attempts apart.
    auto kept = context.logs_dir / fmt::format("server-install-{}-{}.log", context.dir.filename().string(),
                                               format_utc(now(), "%Y%m%d-%H%M%S"));
    if (os::create_dirs(context.logs_dir) && os::copy_regular_file(log, kept)) {
        return kept;
    }
    return log;
}

// `timeout` is only the default; a value in the context replaces it. The log goes to `context.dir`
// even when `dir` is another folder.
Result<void> run_installer(const InstallerContext& context, std::vector<std::string> args, const fs::path& dir,
                           std::chrono::seconds timeout)
{
    // No display: a window of its own, such as the one BuildTools opens, would wait unseen until the time-out.
    const os::Command command{
        .program = context.java, .args = std::move(args), .dir = dir, .unset = {"DISPLAY", "WAYLAND_DISPLAY"}};
    const auto exit = os::run_logged(os::with_java_locale(command), context.dir / install_log,
                                     os::Wait::at_most(context.timeout.value_or(timeout), context.stop));
    if (!exit) {
        // The time-out is recognised by its message, so this text must stay the same as the one
        // `os::run_logged` gives.
        if (exit.error().message == "timed out") {
            return ErrorInfo(ErrorCode::process, "server installer timed out").with_detail("log", kept_log(context));
        }
        // A process error that names no log is taken to mean that Java never started, so the Java
        // path is reported instead. Other errors pass through unchanged.
        if (exit.error().code == ErrorCode::process && exit.error().detail("log").empty()) {
            return ErrorInfo(ErrorCode::process, "cannot start Java: " + exit.error().message)
                .with_detail("java", context.java);
        }
        return std::unexpected(exit.error());
    }
    if (*exit != 0) {
        return ErrorInfo(ErrorCode::process, "server installer failed")
            .with_detail("exit", std::to_string(*exit))
            .with_detail("log", kept_log(context));
    }
    return {};
}

} // namespace

Result<void> check_buildtools_machine(const fs::path& dir, const os::Environment& environment)
{
    if (!os::find_program("git", environment)) {
        return ErrorInfo::refusal("spigotGit", "git is not installed");
    }
    if (!os::find_program("sh", environment)) {
        return ErrorInfo::refusal("spigotShell", "sh is not installed");
    }
    // The whole path is searched, not just its last part: a folder "mc" below "bob's" is refused
    // for the apostrophe.
    if (dir.native().find_first_of(buildtools_path_misread) != std::string::npos) {
        return ErrorInfo::refusal("spigotPath",
                                  fmt::format("BuildTools cannot work in a folder whose path holds any of "
                                              "{}",
                                              buildtools_path_misread))
            .with_detail("path", dir);
    }
    return {};
}

Result<void> check_buildtools_java(const fs::path& java)
{
    // Looks beside the path exactly as given; a link to `java` is not followed to its real folder.
    if (!os::is_file(java.parent_path() / "javac")) {
        return ErrorInfo::refusal("spigotJdk", "this Java is no development kit: it has no javac")
            .with_detail("java", java);
    }
    return {};
}

Result<std::vector<std::string>> install_with_installer(const InstallerContext& context, std::string_view software)
{
    // Extra arguments follow the jar's name, so they reach the installer and not the Java runtime.
    std::vector<std::string> args{"-jar", context.file};
    args.insert(args.end(), context.args.begin(), context.args.end());
    if (software == "quilt") {
        // The run starts in the server folder, so "." is that folder.
        args.emplace_back("--install-dir=.");
    }
    TRY(run_installer(context, std::move(args), context.dir, 1800s));
    (void)os::remove_file_if_exists(context.dir / context.file);
    return installer_launch_args(context.dir);
}

Result<std::vector<std::string>> install_with_buildtools(const InstallerContext& context)
{
    const auto work = context.dir / ".buildtools";
    TRY(os::create_dirs(work));
    // The fixed name lets the command below ignore the download's name, and it lacks the "spigot-"
    // prefix, so the search for the result cannot pick it up.
    TRY(os::rename_path(context.dir / context.file, work / "BuildTools.jar"));
    std::vector<std::string> args{"-jar", "BuildTools.jar"};
    args.insert(args.end(), context.args.begin(), context.args.end());
    TRY(run_installer(context, std::move(args), work, 3600s));
    for (const auto& entry : TRY(os::list_dir(work))) {
        // The jar's name is not known beforehand, so it is found by its prefix and suffix, and the
        // first match is taken.
        if (entry.name.starts_with("spigot-") && entry.name.ends_with(".jar")) {
            // The jar has to leave the work folder before that folder is deleted. A failed
            // deletion is ignored, since the server is complete by then.
            TRY(os::rename_path(entry.path, context.dir / entry.name));
            (void)os::remove_tree(work);
            return std::vector<std::string>{"-jar", entry.name};
        }
    }
    // An exit code of 0 is not proof of a jar, so this case has its own error, with the log kept.
    return ErrorInfo(ErrorCode::not_found, "BuildTools did not produce a spigot jar")
        .with_detail("log", kept_log(context));
}

} // namespace q7::server
