#pragma once

// What instances share through the data folder's `common`. A shared folder is a link into it, or, where no link can be
// made, a folder of the instance's own that is kept in step by copying. The two shared files are always copied.

#include "q7-store/instances.hpp"

namespace q7::store {

enum class SharedFolder { resourcepacks, shaderpacks, screenshots, options, servers };
Q7_ENUM(SharedFolder, resourcepacks, shaderpacks, screenshots, options, servers);

enum class ShareMode { link, copy };
Q7_ENUM(ShareMode, link, copy);

/// What a switch or a synchronisation did.
struct SharedChange {
    /// Only after switching on.
    std::optional<ShareMode> mode;
    /// Entries that went from the instance to `common`.
    std::uint64_t moved = 0;
    /// Entries of which `common` had an identical one.
    std::uint64_t same = 0;
    /// Old and new names of the entries of which `common` had a different one.
    std::vector<std::pair<std::string, std::string>> renamed;
    std::uint64_t copied = 0;
    /// Option lines changed or added.
    std::uint64_t keys = 0;
    /// "linkFailed: <why>"
    std::optional<std::string> note;
};
Q7_RECORD(SharedChange, mode, moved, same, renamed, copied, keys, note);

struct SharedStatusEntry {
    SharedFolder kind = SharedFolder::resourcepacks;
    bool on = false;
    std::optional<ShareMode> mode;
    /// The names of the other instances that share this kind.
    std::vector<std::string> others;
};
Q7_RECORD(SharedStatusEntry, kind, on, mode, others);

Result<SharedFolder> parse_shared_folder(std::string_view name);

/// Switching on merges what the instance has into `common`; switching off leaves it a copy of its own. Nothing is
/// deleted that `common` does not hold. The instance's flag changes only when all of it succeeded.
Result<SharedChange> set_shared(InstanceStore& instances, std::string_view id, SharedFolder kind, bool on,
                                const std::stop_token& stop = {});

/// One entry for each kind, in order.
Result<std::vector<SharedStatusEntry>> shared_status(const InstanceStore& instances, std::string_view id);

/// Before the game starts: brings to the instance what it shares.
Result<SharedChange> link_shared_folders(const DataPaths& paths, const Instance& instance,
                                         const std::stop_token& stop = {});

/// The instance's server list as the game finds it: its digest, none where it has none.
struct ServerListMark {
    std::optional<std::string> sha1;
};

/// Taken once `link_shared_folders` has brought the list, whether it is shared or not.
ServerListMark mark_server_list(const DataPaths& paths, std::string_view id);

/// After the game has ended: carries its changes to `common`. The server list travels only where the game changed it
/// since `found`: a list that it left alone may be older than one that another instance carried to `common` meanwhile.
Result<SharedChange> sync_shared_folders_back(const DataPaths& paths, const Instance& instance,
                                              const ServerListMark& found, const std::stop_token& stop = {});

/// Around a change that the launcher makes to the server list: the newer list comes to the instance first, and the
/// changed one always goes back. They do nothing for an instance that keeps its own list.
Result<void> bring_shared_servers(const DataPaths& paths, const Instance& instance);
Result<void> carry_shared_servers_back(const DataPaths& paths, const Instance& instance);

/// A relative symbolic link to the folder `target`. Always fails while `Q7_TEST_NO_LINK` is "1".
Result<void> create_junction(const fs::path& target, const fs::path& link);

} // namespace q7::store
