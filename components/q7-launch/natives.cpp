/*
 * Unpacks native libraries from a list of jars into one folder, jar by jar and entry by entry. The
 * first failure ends the work and leaves what was already written, so cleaning up falls to the
 * caller.
 */
#include "q7-launch/natives.hpp"

#include "q7-archive/zip_reader.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::launch {

namespace {

// The jar's exclusions are plain prefixes of entry names, not patterns.
bool is_wanted(const archive::ZipEntry& entry, const meta::NativeJar& jar)
{
    return !entry.is_dir() && !entry.name.starts_with("META-INF/") &&
           std::ranges::none_of(jar.exclude, [&](const auto& prefix) { return entry.name.starts_with(prefix); });
}

Result<void> extract_jar(const fs::path& path, const meta::NativeJar& jar, const fs::path& natives_dir,
                         const std::stop_token& stop)
{
    auto opened = archive::ZipReader::open(path);
    // Only a parse error gets the prefix; others, such as a missing file, keep their own message.
    if (failed_with(opened, ErrorCode::parse)) {
        opened.error().message.insert(0, "broken natives jar: ");
    }
    auto zip = TRY(std::move(opened));
    for (const auto& entry : zip.entries()) {
        if (!is_wanted(entry, jar)) {
            continue;
        }
        // Entry names come from the archive, so each must become a normal relative path before it
        // is joined to the folder.
        const auto name = normalize_rel_path(entry.name);
        if (!name) {
            return name.error().with_detail("jar", path);
        }
        TRY(zip.extract(entry, natives_dir / *name, stop));
    }
    return {};
}

} // namespace

Result<void> extract_natives(const fs::path& shared_dir, std::span<const meta::NativeJar> jars,
                             const fs::path& natives_dir, const std::stop_token& stop)
{
    TRY(os::create_dirs(natives_dir));
    for (const auto& jar : jars) {
        TRY(extract_jar(shared_dir / jar.path, jar, natives_dir, stop));
    }
    return {};
}

} // namespace q7::launch
