#pragma once

#include "q7-base/guarded.hpp"
#include "q7-os/tree.hpp"
#include "q7-pack/import/scan.hpp"

namespace q7::app {

struct ImportSource {
    fs::path path;
    /// What the player was last shown of it.
    std::optional<pack::FolderScan> scan;
    /// For an archive, the folder that it was unpacked below. It goes with its last holder.
    std::shared_ptr<os::ScratchDir> tmp;
};

/// The sources that the import dialog has been given. A page knows them only by their tokens, and so cannot have any
/// other folder read. A token that is not here fails with the reason `importExpired`.
class ImportSources {
public:
    /// Gives its token.
    std::string add(ImportSource source);
    Result<ImportSource> find(const std::string& token) const;
    void keep_scan(const std::string& token, pack::FolderScan scan);
    /// The source, which has a scan. An unpacked archive serves one import, so its token expires.
    Result<ImportSource> take_for_import(const std::string& token);
    /// Takes the tokens out at once. What they alone held, such as an unpacked archive, comes back to the caller,
    /// whose letting go of it deletes it.
    std::vector<std::shared_ptr<os::ScratchDir>> forget(const std::vector<std::string>& tokens);

private:
    struct Table {
        std::map<std::string, ImportSource> sources;
        std::uint64_t added = 0;
    };

    Guarded<Table> table_;
};

} // namespace q7::app
