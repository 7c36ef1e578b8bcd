#pragma once

// The records and the shared state of saves from tool windows.

#include "app/toolsave/transfers.hpp"
#include "q7-base/record.hpp"

namespace q7::app {

class AppState;

/// What a tool page says about one save, in the header "x-q7-save".
struct SaveMeta {
    std::string kind;
    std::string name;
    std::optional<std::string> instance;
    std::optional<std::string> world;
    std::string origin;
    /// A link on the maker's site, fetched when the request has no body.
    std::optional<std::string> url;
    /// The player agreed that a mod may be added.
    bool mod_confirmed = false;
    /// The token of a finished transfer, in place of a body.
    std::optional<std::string> chunk;
};
Q7_RECORD_WITH(SaveMeta, (snake_case), kind, (name, defaulted), instance, world, origin, url,
               (mod_confirmed, defaulted), chunk);

struct ToolSaved {
    /// Below the game folder, with "/"; for a Bedrock file its name.
    std::string path;
    /// The command that runs a saved function, or where a second copy went.
    std::vector<std::string> extra;
    std::uint64_t bytes = 0;
};
Q7_RECORD(ToolSaved, path, extra, bytes);

/// The launcher's transfers, with their part files in "tmp/q7save".
struct SaveTransfers : TransferStore {
    explicit SaveTransfers(AppState& app);
};

/// What a checked save brings to its place: bytes, or for a file sent in parts the transfer itself, whose part file is
/// moved into place or unpacked where it lies.
struct SaveRequest {
    std::string kind;
    std::string name;
    std::variant<std::string, std::shared_ptr<SaveTransfer>> data;
    std::uint64_t size = 0;
    std::optional<std::string> instance;
    std::optional<std::string> world;
    bool mod_confirmed = false;
    std::string tool_title;
    std::string origin;
    bool chunked = false;
};

/// Puts the file where its kind belongs.
Result<ToolSaved> place_save(AppState& app, SaveRequest request);

} // namespace q7::app
