#pragma once

#include "q7-content/install/version.hpp"

#include <initializer_list>
#include <utility>

namespace q7::content {

/// A warning for the player as a code and its details in the form of a query, "needsOff?mod=A&needs=B", which the
/// front end puts into words in the player's language.
std::string warning(std::string_view code,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> details = {});

/// A CurseForge file that the player has to download in the browser.
struct CfManualFile {
    std::uint32_t mod_id = 0;
    std::uint32_t file_id = 0;
    std::string project_name;
    std::string file_name;
    /// 0 when it is not known.
    std::uint64_t size = 0;
    std::string sha1;
    std::string download_page_url;
    ContentKind content_type = ContentKind::mod;
    bool dependency = false;
};
Q7_RECORD(CfManualFile, mod_id, file_id, project_name, file_name, size, sha1, download_page_url, content_type,
          dependency);

struct InstalledFile {
    /// Below the game folder.
    RelPath file;
    bool dependency = false;
};

struct InstallOutcome {
    /// In the order of installing.
    std::vector<InstalledFile> files;
    /// Warnings for the player, each made by `warning`.
    std::vector<std::string> notes;
    std::vector<CfManualFile> manual;
    /// The catalog that each fetched file came from, which for a blocked one is not its own.
    std::vector<ContentSource> origins;
};

} // namespace q7::content
