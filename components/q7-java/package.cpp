/*
 * Unpacks a zip or a gzipped tar into a folder and drops the archive's top folder from each path
 * on the way. The entry point picks the reader by the file name's ending, and both readers cut and
 * normalize an entry's name before it is joined to the destination. A link in a tar is not made as
 * a link: its target is checked as text and then copied from a file that an earlier entry wrote,
 * so the order of entries matters.
 */
#include "q7-java/package.hpp"

#include "q7-archive/tar.hpp"
#include "q7-archive/zip_reader.hpp"
#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::java {

namespace {

bool is_zip_name(std::string_view name)
{
    return text::ends_with_ignore_case(name, ".zip");
}

os::Mode mode_for(bool executable)
{
    return executable ? os::mode_executable : os::mode_plain;
}

std::ptrdiff_t depth_of(const RelPath& path)
{
    return std::ranges::count(path.str(), '/');
}

// Brings a tar name to one form, so that the first step is the real top folder. With
// "./jdk/bin/java" left as it is, "." would pass for the top folder and "jdk" would stay in the
// path.
std::string portable_name(std::string_view stored)
{
    auto name = text::replace_all(text::to_valid_utf8(stored), "\\", "/");
    while (name.starts_with("./")) {
        name.erase(0, 2);
    }
    return name;
}

/// Nothing for the top folder itself, and for what lies beside it.
Result<std::optional<RelPath>> below_top_folder(std::string_view name)
{
    // "jdk/bin/java" gives "bin/java" and "jdk/bin/" gives "bin", while "jdk", "jdk/" and a file
    // beside the folder leave nothing.
    const auto halves = text::split_once(name, "/");
    const auto rest = halves ? text::trim_end(halves->second, "/") : "";
    if (rest.empty()) {
        return std::nullopt;
    }
    return TRY(normalize_rel_path(rest));
}

Result<void> extract_zip(const fs::path& archive, const fs::path& destination, const std::stop_token& stop)
{
    auto zip = TRY(archive::ZipReader::open(archive));
    for (const auto& entry : zip.entries()) {
        const auto path = TRY(below_top_folder(entry.name));
        if (path && entry.is_dir()) {
            TRY(os::create_dirs(destination / *path));
        } else if (path) {
            TRY(zip.extract(entry, destination / *path, stop));
            TRY(os::set_mode(destination / *path, mode_for(entry.executable)));
        }
    }
    return {};
}

/// What the link names, as seen from its own folder. A hard link is stored with a path from the archive's root.
std::string link_target(const archive::TarEntry& entry, const RelPath& path)
{
    auto target = portable_name(entry.link);
    if (entry.kind == archive::TarKind::hard_link) {
        // The link's own path has lost the top folder, so the target must lose it too. One "../"
        // for each folder above the link then leads back to the root: for a link at
        // "lib/server/a", "jdk/lib/b" becomes "lib/b" and then "../../lib/b".
        target.erase(0, target.contains('/') ? target.find('/') + 1 : 0);
        for (auto level = depth_of(path); level > 0; --level) {
            target.insert(0, "../");
        }
    }
    return target;
}

Result<void> copy_linked_file(const archive::TarEntry& entry, const RelPath& path, const fs::path& destination)
{
    const auto target = link_target(entry, path);
    // Checked before the join, because lexically_normal would quietly fold surplus ".." steps into
    // a path above the destination.
    if (!link_stays_inside(path, target)) {
        return ErrorInfo(ErrorCode::unsafe_path, "a link in the Java package points outside it")
            .with_detail("path", path.str())
            .with_detail("target", target);
    }
    const auto copy = destination / path;
    // A target that is not a regular file by now, such as a folder or a file that comes later in
    // the archive, is passed over without an error.
    if (const auto source = (copy.parent_path() / target).lexically_normal(); os::is_file(source)) {
        TRY(os::copy_regular_file(source, copy));
    }
    return {};
}

Result<void> extract_tar_entry(const archive::TarEntry& entry, const fs::path& destination)
{
    const auto path = TRY(below_top_folder(portable_name(entry.name)));
    if (!path) {
        return {};
    }
    switch (entry.kind) {
    case archive::TarKind::directory:
        return os::create_dirs(destination / *path);
    case archive::TarKind::file:
        return entry.extract(destination / *path, mode_for(entry.is_executable()));
    case archive::TarKind::symlink:
    case archive::TarKind::hard_link:
        return copy_linked_file(entry, *path, destination);
    case archive::TarKind::other:
        break;
    }
    return {};
}

} // namespace

std::string_view service_os_name(Os os)
{
    return os == Os::macos ? "mac" : enum_name(os);
}

bool is_java_package_name(std::string_view name)
{
    return is_zip_name(name) || text::ends_with_ignore_case(name, ".tar.gz") ||
           text::ends_with_ignore_case(name, ".tgz");
}

Result<void> extract_java_package(const fs::path& archive, const fs::path& destination, const std::stop_token& stop)
{
    if (!is_java_package_name(archive.native())) {
        return ErrorInfo(ErrorCode::unsupported, "Adoptium package is not a zip / tar.gz").with_detail("path", archive);
    }
    if (is_zip_name(archive.native())) {
        return extract_zip(archive, destination, stop);
    }
    return archive::read_tar_gz(
        archive, [&](const archive::TarEntry& entry) { return extract_tar_entry(entry, destination); }, stop);
}

bool link_stays_inside(const RelPath& link, std::string_view target)
{
    // Counting steps says nothing about an absolute path, and "C:/x" is one on Windows.
    if (target.starts_with('/') || target.contains(':')) {
        return false;
    }
    // Starts at the number of folders above the link and may not fall below zero at any step, even
    // if later steps would climb back. From "bin/java", "../lib/x" runs 1, 0, 1, 2 and passes;
    // "../../lib" runs 1, 0, -1 and fails.
    auto level = depth_of(link);
    return std::ranges::all_of(text::split_any(target, "/"), [&](std::string_view step) {
        level += step == ".." ? -1 : step == "." ? 0 : 1;
        return level >= 0;
    });
}

} // namespace q7::java
