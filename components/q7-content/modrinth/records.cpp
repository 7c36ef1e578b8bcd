/*
 * Picks a file out of a version; the returned pointers lead into its `files` and hold only while
 * that list is unchanged.
 */
#include "q7-content/modrinth/records.hpp"

#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::content {

const MrFile* MrVersion::main_file() const
{
    const auto primary = std::ranges::find_if(files, &MrFile::primary);
    if (primary != files.end()) {
        return &*primary;
    }
    return files.empty() ? nullptr : &files.front();
}

const MrFile* MrVersion::file_with_sha1(std::string_view sha1) const
{
    // A file without a SHA-1 can't match, so it is passed over.
    const auto found = std::ranges::find_if(files, [&](const MrFile& file) {
        return file.hashes.sha1 && text::equals_ignore_case(*file.hashes.sha1, sha1);
    });
    return found == files.end() ? nullptr : &*found;
}

} // namespace q7::content
