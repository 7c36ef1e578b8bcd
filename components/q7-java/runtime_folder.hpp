#pragma once

#include "q7-java/java_context.hpp"
#include "q7-model/progress.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/download.hpp"
#include "q7-os/file_lock.hpp"

#include <optional>
#include <string_view>

namespace q7::java {

/// The folder of one runtime below "java". Whoever else wants to install into it waits for as long as this lives.
class RuntimeFolder {
public:
    /// A runtime for another target than this machine's has the target's label after `name`.
    static Result<RuntimeFolder> lock(const JavaContext& context, Target target, std::string_view name);

    const fs::path& path() const { return path_; }

    /// For downloads on their way in. It does not exist yet, and nobody else uses it.
    const fs::path& work_dir() const { return work_dir_; }

    /// The folder itself, or its `bundle` as macOS builds have it. Nothing when neither holds a Java executable.
    std::optional<fs::path> java_home(const fs::path& bundle = "Contents/Home") const;

    /// Makes the folder hold the archive `package`, unless a marker says that it does: `marker` or that of another
    /// installer, which holds the same build when it holds the same checksum. The old runtime stays until the new one
    /// is whole, and then until nothing runs from it. Gives the Java home.
    Result<fs::path> install_package(const net::FileSpec& package, std::string_view marker, std::string_view vendor,
                                     const ProgressReporter& progress) const;

    ErrorInfo executable_missing(std::string_view vendor) const;

private:
    RuntimeFolder(const JavaContext& context, Os os, const RelPath& name, os::FileLock lock);

    Result<void> replace_with(const fs::path& unpacked) const;
    bool holds(std::string_view checksum) const;

    const JavaContext& context_;
    net::HttpClient http_;
    Os os_;
    fs::path path_;
    fs::path work_dir_;
    os::FileLock lock_;
};

/// Removes each runtime that a newer build replaced once no process on this machine runs from it: games and servers
/// outlive the launcher that started them.
void remove_replaced_runtimes(const JavaContext& context);

} // namespace q7::java
