#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"

#include <zip.h>

#include <cstdint>
#include <string_view>

/// Private to q7-archive: where the entries of an archive lie.
namespace q7::archive {

/// Refuses, as a parse error with the details `path` (unless empty) and `entry`, an archive of which two entries share
/// bytes: an entry's range runs from its local header to the end of its data. Many directory entries that name one
/// local header, or one entry's data that runs over the next one's header, unpack to more than the archive holds;
/// a name given twice with data of its own, or bytes after the end record, share nothing. `zip` must have been opened
/// from the same bytes, which are read again here for the offsets that libzip keeps to itself.
Result<void> check_entry_ranges(zip_t* zip, std::string_view bytes, const fs::path& path);
Result<void> check_entry_ranges(zip_t* zip, os::File& file, std::uint64_t size);

} // namespace q7::archive
