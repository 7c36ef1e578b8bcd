#pragma once

#include "q7-base/error.hpp"
#include "q7-os/environment.hpp"

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

/// Installers and BuildTools, which lay a server folder out; each gives the arguments that then start the server.
namespace q7::server {

struct InstallerContext {
    fs::path dir;
    fs::path java;
    /// The downloaded installer's name in `dir`.
    std::string file;
    std::vector<std::string> args;
    /// Where a failed run's log is kept, since the folder goes with the failed creation.
    fs::path logs_dir;
    std::stop_token stop{};
    /// Half an hour for an installer, an hour for BuildTools.
    std::optional<std::chrono::seconds> timeout{};
};

/// Runs the installer in the folder, deletes it, and reads what it left.
Result<std::vector<std::string>> install_with_installer(const InstallerContext& context, std::string_view software);

/// What BuildTools needs of the machine, checked before its long run: `git` and `sh` on the `PATH` that it gets, and a
/// folder `dir` whose path its tools do not misread. Each refusal has a reason of its own: `spigotGit`, `spigotShell`,
/// `spigotPath`.
Result<void> check_buildtools_machine(const fs::path& dir,
                                      const os::Environment& environment = os::child_environment());

/// BuildTools compiles with Maven: the Java that runs it must be a development kit, with `javac` beside `java`. The
/// refusal's reason is `spigotJdk`.
Result<void> check_buildtools_java(const fs::path& java);

/// Builds in `.buildtools` and moves the spigot jar it made into the folder.
Result<std::vector<std::string>> install_with_buildtools(const InstallerContext& context);

} // namespace q7::server
