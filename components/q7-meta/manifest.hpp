#pragma once

#include "q7-base/record.hpp"

namespace q7::meta {

struct Latest {
    std::string release;
    std::string snapshot;
};
Q7_RECORD(Latest, release, snapshot);

struct ManifestEntry {
    std::string id;
    /// "release", "snapshot", "old_beta", ...
    std::string type;
    /// Of the version's document, which has the digest `sha1`.
    std::string url;
    std::string time;
    std::string release_time;
    std::string sha1;
    std::optional<std::uint32_t> compliance_level;
};
Q7_RECORD(ManifestEntry, id, type, url, time, release_time, sha1, compliance_level);

/// The list of all game versions, newest first.
struct VersionManifest {
    Latest latest;
    std::vector<ManifestEntry> versions;

    /// Null when no version has exactly this id.
    const ManifestEntry* find(std::string_view id) const;
};
Q7_RECORD(VersionManifest, latest, versions);

} // namespace q7::meta
