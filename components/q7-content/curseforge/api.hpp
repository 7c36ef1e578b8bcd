#pragma once

// The calls of the CurseForge gateway. Ids are sent sorted, each once and in batches; an empty list is answered without
// asking, and what CurseForge does not know is left out of the answer.

#include "q7-content/curseforge/gateway.hpp"
#include "q7-content/curseforge/records.hpp"

namespace q7::content {

Result<CfMod> cf_mod(const CfClient& client, std::uint32_t id);
Result<std::vector<CfMod>> cf_mods(const CfClient& client, std::vector<std::uint32_t> ids);

Result<CfFile> cf_file(const CfClient& client, std::uint32_t mod_id, std::uint32_t file_id);
Result<std::vector<CfFile>> cf_files(const CfClient& client, std::vector<std::uint32_t> ids);

struct CfFileFilter {
    /// Only a dotted number is sent.
    std::optional<std::string> game_version;
    std::optional<std::uint32_t> mod_loader_type;
    /// At most 50.
    std::uint32_t page_size = 50;
};

/// The first page of a project's files, newest first.
Result<std::vector<CfFile>> cf_mod_files(const CfClient& client, std::uint32_t mod_id, const CfFileFilter& filter);
/// Those that fit the instance, as `cf_mod_supports_version` judges it.
Result<std::vector<CfFile>> cf_files_for_instance(const CfClient& client, const Instance& instance,
                                                  std::uint32_t mod_id, ContentKind kind);

/// The file that carries each of the `cf_fingerprint`s.
Result<std::map<std::uint32_t, CfFile>> cf_fingerprint_matches(const CfClient& client,
                                                               std::vector<std::uint32_t> fingerprints);

/// The gateway's orders of a search, by its numbers.
enum class CfSortField {
    featured = 1,
    popularity = 2,
    last_updated = 3,
    name = 4,
    author = 5,
    total_downloads = 6,
    category = 7,
    game_version = 8,
    early_access = 9,
    featured_released = 10,
    released = 11,
    rating = 12,
};

struct CfSearchQuery {
    std::optional<std::uint32_t> class_id;
    std::string query;
    std::optional<std::string> game_version;
    std::optional<std::uint32_t> mod_loader_type;
    std::optional<std::string> slug;
    std::optional<CfSortField> sort_field;
    /// Else ascending.
    bool sort_desc = false;
    /// How many results to skip.
    std::uint32_t index = 0;
    std::uint32_t page_size = 0;
};

struct CfSearch {
    std::vector<CfMod> hits;
    std::uint64_t total = 0;
};

Result<CfSearch> cf_search(const CfClient& client, const CfSearchQuery& query);

/// `records` by their ids.
template <class Record>
std::map<std::uint32_t, Record> by_cf_id(std::vector<Record> records)
{
    std::map<std::uint32_t, Record> indexed;
    for (auto& record : records) {
        const auto id = record.id;
        indexed[id] = std::move(record);
    }
    return indexed;
}

} // namespace q7::content
