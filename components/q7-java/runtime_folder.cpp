/*
 * Installs a Java package beside the place where it belongs and swaps it in by renaming. Each
 * runtime folder has a lock that lasts as long as its object; under it the package is downloaded
 * and unpacked in a work folder, stamped with its checksum and moved into place. A previous
 * runtime goes to a side folder that all runtimes share, which has a second lock for short steps.
 * What lies there is deleted once no process uses it.
 */
#include "q7-java/runtime_folder.hpp"

#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-java/package.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process_table.hpp"
#include "q7-os/tree.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace q7::java {

namespace {

/// What each installer writes last: the checksum of the package that the folder holds.
constexpr std::array<std::string_view, 2> install_markers{".q7-adoptium", ".q7-vendor"};

fs::path replaced_dir(const JavaContext& context)
{
    return context.paths().java_dir() / ".replaced";
}

/// Held while a runtime is moved below `replaced_dir`, and while that folder is removed once empty: the removal could
/// otherwise fall between another install's making the folder and its moving a runtime into it.
Result<os::FileLock> lock_replaced_dir(const JavaContext& context)
{
    auto lock = TRY(os::FileLock::acquire(context.paths().home() / "locks" / "java-replaced.lock",
                                          {.stop = context.http().quit_token()}));
    // No error and no lock means that the wait was called off.
    if (!lock) {
        return ErrorInfo::stopped();
    }
    return std::move(*lock);
}

/// A name below `replaced_dir` that nothing has yet.
fs::path unused_name(const fs::path& dir, const fs::path& name)
{
    // For "jre" this tries "jre.1", then "jre.2" while the first is still there. The answer holds
    // only under the lock on the side folder, as another install could otherwise take the same
    // name.
    for (std::uint32_t n = 1;; ++n) {
        auto candidate = dir / fmt::format("{}.{}", name.string(), n);
        if (!os::name_taken(candidate)) {
            return candidate;
        }
    }
}

std::string runtime_folder_name(const JavaContext& context, Target target, std::string_view name)
{
    return target == context.own_target() ? std::string(name) : fmt::format("{}-{}", name, target.label());
}

std::optional<fs::path> java_home_of(const fs::path& folder, Os os, const fs::path& bundle = "Contents/Home")
{
    for (auto home : {folder, folder / bundle}) {
        if (os::is_file(java_executable(home, os))) {
            return home;
        }
    }
    return std::nullopt;
}

} // namespace

RuntimeFolder::RuntimeFolder(const JavaContext& context, Os os, const RelPath& name, os::FileLock lock)
    : context_(context),
      http_(context.http()),
      os_(os),
      path_(context.paths().java_dir() / name),
      work_dir_(context.paths().java_dir() / ".tmp" / name),
      lock_(std::move(lock))
{
}

Result<RuntimeFolder> RuntimeFolder::lock(const JavaContext& context, Target target, std::string_view name)
{
    const auto folder = TRY(normalize_rel_path(runtime_folder_name(context, target, name)));
    const auto& quit = context.http().quit_token();
    const auto lock_file = context.paths().home() / "locks" / fmt::format("java-{}.lock", folder.str());
    auto lock = TRY(os::FileLock::acquire(lock_file, {.stop = quit}));
    if (!lock) {
        return ErrorInfo::stopped();
    }
    RuntimeFolder locked(context, target.os, folder, std::move(*lock));
    // Clears what a broken-off install left behind. This has to come after the lock, or it could
    // delete the files of an install that is still running.
    TRY(os::remove_tree(locked.work_dir(), quit));
    return locked;
}

std::optional<fs::path> RuntimeFolder::java_home(const fs::path& bundle) const
{
    return java_home_of(path_, os_, bundle);
}

Result<fs::path> RuntimeFolder::install_package(const net::FileSpec& package, std::string_view marker,
                                                std::string_view vendor, const ProgressReporter& progress) const
{
    // The same value is compared here and written to the marker later. A build first installed by
    // its SHA-1 is therefore installed anew once its listing gives a SHA-256.
    const auto checksum = package.hashes.sha256.value_or(package.hashes.sha1.value_or(""));
    // Both are needed: a marker does not show that the executable is still there, and an
    // executable does not show which build it is.
    if (const auto home = java_home(); home && holds(checksum)) {
        return *home;
    }

    // Runs on each way out from here on, errors included. After a success the unpacked folder has
    // already been moved away, so only the download is left to remove.
    const ScopeExit clean_up([&] { (void)os::remove_tree(work_dir_, http_.quit_token()); });
    const auto unpacked = work_dir_ / "new";
    TRY(net::download_file(http_, package, work_dir_ / "package", progress));
    TRY(extract_java_package(work_dir_ / "package" / package.path, unpacked, http_.quit_token()));
    const auto home = java_home_of(unpacked, os_);
    if (!home) {
        return executable_missing(vendor);
    }
    // Written before the move, so the marker and the runtime arrive together in one rename, and an
    // install that stops earlier leaves no marker in the final folder.
    TRY(os::write_file_atomic(unpacked / marker, checksum));
    TRY(replace_with(unpacked));
    // The home was found in the work folder, which has moved since, so it is rebuilt below the
    // final path: "new/Contents/Home" gives "Contents/Home" there. For the folder itself the
    // relative path would be ".", hence the separate case.
    return *home == unpacked ? path_ : path_ / home->lexically_relative(unpacked);
}

bool RuntimeFolder::holds(std::string_view checksum) const
{
    return std::ranges::any_of(install_markers, [&](std::string_view marker) {
        const auto installed = os::read_file(path_ / marker);
        return installed && text::equals_ignore_case(text::trim(*installed), checksum);
    });
}

/// A game that runs from the old runtime has yet to open some of its files, so the old folder is only put aside.
Result<void> RuntimeFolder::replace_with(const fs::path& unpacked) const
{
    if (!os::name_taken(path_)) {
        return os::rename_path(unpacked, path_);
    }
    fs::path aside;
    {
        // Covers the choice of a name, the making of the folder and the move as one step. It ends
        // with the block because remove_replaced_runtimes takes the same lock again.
        const auto held = TRY(lock_replaced_dir(context_));
        aside = unused_name(replaced_dir(context_), path_.filename());
        TRY(os::create_parent_dirs(aside));
        TRY(os::rename_path(path_, aside));
    }
    // If the new runtime cannot be put in place, the old one is moved back as well as that goes,
    // and the error of the first rename is the one returned.
    if (auto placed = os::rename_path(unpacked, path_); !placed) {
        (void)os::rename_path(aside, path_);
        return placed;
    }
    remove_replaced_runtimes(context_);
    return {};
}

ErrorInfo RuntimeFolder::executable_missing(std::string_view vendor) const
{
    return ErrorInfo(ErrorCode::not_found, "java executable not found in vendor package")
        .with_detail("vendor", vendor)
        .with_detail("home", path_);
}

void remove_replaced_runtimes(const JavaContext& context)
{
    const auto dir = replaced_dir(context);
    for (const auto& runtime : os::list_dir_if_exists(dir).value_or(std::vector<os::DirEntry>())) {
        // A runtime still in use stays for a later call to remove.
        if (!os::folder_in_use(runtime.path)) {
            (void)os::remove_tree(runtime.path, context.http().quit_token());
        }
    }
    // Taken only now, so that other installs need not wait while whole runtimes are being deleted.
    if (const auto held = lock_replaced_dir(context)) {
        (void)os::remove_empty_dir(dir);
    }
}

} // namespace q7::java
