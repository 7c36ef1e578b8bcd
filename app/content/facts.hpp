#pragma once

// What the catalogs can tell about installed content.

#include "q7-content/catalogs.hpp"

namespace q7::app {

/// What one answer of a catalog says about a file. An empty text says nothing.
struct Facts {
    std::optional<std::string> project_id;
    std::optional<std::string> version_id;
    std::optional<std::string> slug;
    std::optional<std::string> title;
    std::optional<std::string> icon_url;
    std::optional<std::string> version_number;
};

using Keys = std::vector<std::string>;
using FactsByKey = std::map<std::string, Facts>;

/// One kind of question to a catalog, of which each is put once in a run. That it knows nothing is an answer too; a
/// failure is none.
class Answers {
public:
    using Ask = std::function<Result<FactsByKey>(const Keys&)>;

    /// The keys that were answered, now or earlier.
    std::map<std::string, std::optional<Facts>> about(Keys keys, const Ask& ask);

private:
    Guarded<std::map<std::string, std::optional<Facts>>> known_;
};

Result<FactsByKey> ask_modrinth_by_sha1(const content::Catalogs& catalogs, const Keys& sha1s);
Result<FactsByKey> ask_modrinth_projects(const content::Catalogs& catalogs, const Keys& ids);
Result<FactsByKey> ask_modrinth_versions(const content::Catalogs& catalogs, const Keys& ids);
Result<FactsByKey> ask_hub_by_sha1(const content::Catalogs& catalogs, const Keys& sha1s);
Result<FactsByKey> ask_curseforge_projects(const content::Catalogs& catalogs, const Keys& ids);
Result<FactsByKey> ask_curseforge_files(const content::Catalogs& catalogs, const Keys& ids);

/// CurseForge knows files by a fingerprint of its own. Each is taken once, however often the gateway then fails.
class CfFingerprints {
public:
    /// `paths` has a file for each of the SHA-1s.
    Result<FactsByKey> ask(const content::Catalogs& catalogs, const Keys& sha1s,
                           const std::map<std::string, fs::path>& paths);

private:
    Guarded<std::map<std::string, std::uint32_t>> by_sha1_;
};

} // namespace q7::app
