#pragma once

// Moving and copying files between an instance and `common`. No link below a folder is followed.

#include "q7-store/shared/folders.hpp"

namespace q7::store {

/// False when either file cannot be read.
bool same_content(const fs::path& a, const fs::path& b);

/// Copies all that `from` holds, links as links, into a folder that is new. Gives the number of files.
Result<std::uint64_t> copy_folder(const fs::path& from, const fs::path& to, const std::stop_token& stop);

/// Copies the files that `to` lacks, and those that differ and are newer. Gives their number.
Result<std::uint64_t> copy_newer(const fs::path& from, const fs::path& to, const std::stop_token& stop);

/// Empties `own` into `common`. An entry of which `common` has an identical one is dropped; one whose name is taken by
/// something else moves as "<stem> (<instance id>)<extension>". Fills in `moved`, `same` and `renamed`.
Result<SharedChange> merge_into_common(const fs::path& own, const fs::path& common, std::string_view instance_id,
                                       const std::stop_token& stop);

} // namespace q7::store
