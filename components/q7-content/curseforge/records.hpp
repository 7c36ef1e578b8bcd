/*
 * Plain records for the gateway's JSON, each paired with a table that lists its fields for the
 * JSON layer. Answers arrive as an `Envelope` around one of these records or a list of them. A new
 * field has to go into both the struct and its table. Optional fields keep "not given" apart from
 * zero or false, a difference that the code choosing files relies on.
 */
#pragma once

// What CurseForge answers through the gateway.

#include "q7-content/kinds.hpp"

namespace q7::content {

struct Pagination {
    std::uint32_t index = 0;
    std::uint32_t page_size = 0;
    std::uint32_t result_count = 0;
    std::uint64_t total_count = 0;
};
Q7_RECORD_WITH(Pagination, (defaulted, from_array), index, page_size, result_count, total_count);

struct CfLogo {
    std::optional<std::string> thumbnail_url;
    std::optional<std::string> url;
};
Q7_RECORD_WITH(CfLogo, (from_array), thumbnail_url, url);

struct CfCategory {
    std::uint32_t id = 0;
    std::string name;
    std::string slug;
};
Q7_RECORD_WITH(CfCategory, (defaulted, from_array), id, name, slug);

struct CfAuthor {
    std::string name;
};
Q7_RECORD_WITH(CfAuthor, (defaulted, from_array), name);

struct CfLinks {
    // Taken as it comes; `cf_project_page` checks that it is on CurseForge's site before using it.
    std::optional<std::string> website_url;
};
Q7_RECORD_WITH(CfLinks, (from_array), website_url);

/// The newest file of a project for one game version, loader and release type.
struct CfFileIndex {
    std::string game_version;
    std::uint32_t file_id = 0;
    std::string filename;
    std::uint32_t release_type = 0;
    // When this is empty, `cf_loader_from_type` gives no loader.
    std::optional<std::uint32_t> mod_loader;
};
Q7_RECORD_WITH(CfFileIndex, (from_array), (game_version, defaulted), file_id, (filename, defaulted),
               (release_type, defaulted), mod_loader);

/// A project of any kind.
struct CfMod {
    std::uint32_t id = 0;
    std::string name;
    std::string slug;
    std::string summary;
    double download_count = 0;
    /// For `cf_content_kind`.
    std::optional<std::uint32_t> class_id;
    std::optional<std::uint32_t> main_file_id;
    std::string date_modified;
    std::optional<bool> allow_mod_distribution;
    std::optional<bool> is_available;
    std::optional<std::uint32_t> status;
    // May be missing altogether, which `cf_project_page` treats like links without an address.
    std::optional<CfLinks> links;
    std::vector<CfCategory> categories;
    std::vector<CfAuthor> authors;
    std::optional<CfLogo> logo;
    std::vector<CfFileIndex> latest_files_indexes;
};
// Only `id` is neither optional nor defaulted; the rest of a project may be absent.
Q7_RECORD_WITH(CfMod, (from_array), id, (name, defaulted), (slug, defaulted), (summary, defaulted),
               (download_count, defaulted), class_id, main_file_id, (date_modified, defaulted), allow_mod_distribution,
               is_available, status, links, (categories, defaulted), (authors, defaulted), logo,
               (latest_files_indexes, defaulted));

// The defaults match no known hash type, so `hash_of` passes over an incomplete entry.
struct CfHash {
    std::string value;
    std::uint32_t algo = 0;
};
Q7_RECORD_WITH(CfHash, (defaulted, from_array), value, algo);

// `relation_type` is to be compared with the two constants. Its default of 0 equals neither, so a
// dependency that gives no type is neither required nor incompatible.
struct CfDep {
    static constexpr std::uint32_t required = 3;
    static constexpr std::uint32_t incompatible = 5;

    std::uint32_t mod_id = 0;
    std::uint32_t relation_type = 0;
};
Q7_RECORD_WITH(CfDep, (from_array), mod_id, (relation_type, defaulted));

struct CfFile {
    std::uint32_t id = 0;
    std::uint32_t mod_id = 0;
    // When this is not given, `is_cf_file_available` takes it as yes and `is_cf_pack_file` as no.
    std::optional<bool> is_available;
    std::string display_name;
    std::string file_name;
    /// For `cf_stability`.
    std::uint32_t release_type = 0;
    // The default of 0 is not among the withdrawn statuses, so a file without a status is not held
    // back for it.
    std::uint32_t file_status = 0;
    std::vector<CfHash> hashes;
    // Kept as text and compared as text by `pick_cf_file`, where an empty date sorts before any
    // other.
    std::string file_date;
    /// 0 when it is not given.
    std::uint64_t file_length = 0;
    std::optional<std::string> download_url;
    /// Game versions and loader names, mixed.
    std::vector<std::string> game_versions;
    std::vector<CfDep> dependencies;
    // Wider than the 32 bits that `cf_fingerprint` returns, so compare by widening that value, not
    // by narrowing this one.
    std::optional<std::uint64_t> file_fingerprint;
    /// Its author lets it be downloaded only by hand, from CurseForge's site.
    bool blocked = false;
};
Q7_RECORD_WITH(CfFile, (from_array), id, (mod_id, defaulted), is_available, (display_name, defaulted),
               (file_name, defaulted), (release_type, defaulted), (file_status, defaulted), (hashes, defaulted),
               (file_date, defaulted), (file_length, defaulted), download_url, (game_versions, defaulted),
               (dependencies, defaulted), file_fingerprint, (blocked, defaulted));

struct FpMatch {
    std::uint32_t id = 0;
    CfFile file;
};
Q7_RECORD_WITH(FpMatch, (from_array), id, file);

struct FpResult {
    std::vector<FpMatch> exact_matches;
};
Q7_RECORD_WITH(FpResult, (defaulted), exact_matches);

/// What every answer comes in.
template <class Data>
struct Envelope {
    Data data;
    std::optional<Pagination> pagination;
};

// The parameter carries no data and only selects the overload for `Data`. Each `Data` gets its own
// table, built on the first call and then shared for the rest of the run, so returning a reference
// is sound.
template <class Data>
const json::Record& q7_record(std::type_identity<Envelope<Data>>)
{
    static const json::Record table(
        "Envelope", {json::Flag::from_array},
        {json::field<&Envelope<Data>::data>("data"), json::field<&Envelope<Data>::pagination>("pagination")});
    return table;
}

} // namespace q7::content
