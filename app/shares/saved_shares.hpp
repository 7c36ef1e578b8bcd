#pragma once

// `shares.json`: the codes made on this computer, with the secret that withdraws each. Only its owner may read it.

#include "q7-base/record.hpp"

#include <functional>

namespace q7::app {

struct SavedShare {
    std::string code;
    /// The instance that was shared, as it was named then.
    std::string instance;
    /// RFC 3339, in UTC.
    std::string created;
    /// Sent back to the catalog alone.
    std::string delete_token;
};
Q7_RECORD_WITH(SavedShare, (snake_case), code, instance, created, delete_token);

struct SavedShares {
    std::vector<SavedShare> shares;
};
Q7_RECORD_WITH(SavedShares, (defaulted), shares);

fs::path saved_shares_path(const fs::path& data_home);

/// A missing file is an empty list. A damaged one is first moved aside to `shares.json.bad`, so that no token in it is
/// lost, and then read as an empty list.
SavedShares load_saved_shares(const fs::path& data_home);

/// Loads, lets `change` work on the list and saves it, under a lock that other commands and launchers respect. The file
/// is replaced whole and is readable by its owner only.
Result<void> change_saved_shares(const fs::path& data_home, const std::function<void(SavedShares&)>& change);

} // namespace q7::app
