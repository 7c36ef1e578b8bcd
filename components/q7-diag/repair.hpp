#pragma once

#include "q7-content/modrinth/records.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/paths.hpp"
#include "q7-net/download.hpp"
#include "q7-store/objects.hpp"

#include <functional>
#include <vector>

// Repair of an instance's content: every stored object that it uses is hashed again, a damaged one is healed in
// place (which heals each instance that links it) from a good copy in the game folder or from a download, and the
// game folders that hold a wrong copy get the object again.

namespace q7::diag {

struct AffectedFile {
    std::string instance_id;
    std::string instance_name;
    std::string file;
    /// Placed again from the store; false when it is the healed object itself.
    bool replaced = false;
};

struct RepairReport {
    /// The `file` of each entry that stays broken, in the instance's order.
    std::vector<std::string> not_repaired;
    std::vector<AffectedFile> affected;
    std::uint64_t content_checked = 0;
    std::uint64_t content_fixed = 0;
    std::uint64_t objects_repaired = 0;
};

struct RepairInput {
    const DataPaths& paths;
    store::ObjectStore& store;
    const Instance& instance;
    /// Every instance, this one among them.
    const std::vector<Instance>& instances;
    /// Downloads a good copy of the entry's file into the store's temporary folder, and gives its path.
    std::function<Result<fs::path>(const InstalledContent&)> fetch;
};

Result<RepairReport> repair_content(const RepairInput& input);

/// The download of the version's file whose SHA-1 is `sha1`, any letter case, into a file named after it, checked
/// against the digests that Modrinth gives; none when no file has it. A `sha1` that is no safe file name is refused.
Result<std::optional<net::FileSpec>> modrinth_file_spec(const content::MrVersion& version, std::string_view sha1);

} // namespace q7::diag
