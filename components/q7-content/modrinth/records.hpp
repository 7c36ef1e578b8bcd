/*
 * Holds the plain records that replies from Modrinth are parsed into. A search gives hits, which
 * are shorter descriptions of projects; a project or version is then fetched by id. A version owns
 * its files, with their hashes, and its dependencies. The macro after each struct names the fields
 * to read and how to treat null, so struct and macro have to change together.
 */
#pragma once

// What Modrinth answers. Only ids and a file's address and name are required, and null reads as the default.

#include "q7-base/record.hpp"

namespace q7::content {

struct MrProject {
    std::string id;
    std::string slug;
    std::string title;
    std::string description;
    std::string project_type;
    // Names as Modrinth spells them, such as "legacy-fabric"; `loader_from_catalog_name` turns one
    // into a `LoaderKind`.
    std::vector<std::string> loaders;
    std::vector<std::string> game_versions;
    /// Markdown with any HTML, as its author wrote it.
    std::string body;
    std::optional<std::string> icon_url;
    std::uint64_t downloads = 0;
    std::uint64_t followers = 0;
    std::vector<std::string> categories;
    std::string updated;
};
// A field marked null_as_default can't tell a missing value from an empty one: a null title reads
// as "" and null downloads as 0. Only `icon_url` keeps the difference, being optional.
Q7_RECORD_WITH(MrProject, (snake_case), id, (slug, null_as_default), (title, null_as_default),
               (description, null_as_default), (project_type, null_as_default), (loaders, null_as_default),
               (game_versions, null_as_default), (body, null_as_default), icon_url, (downloads, null_as_default),
               (followers, null_as_default), (categories, null_as_default), (updated, null_as_default));

struct MrHashes {
    // Without it `file_with_sha1` can't find the file.
    std::optional<std::string> sha1;
    std::optional<std::string> sha512;
};
Q7_RECORD(MrHashes, sha1, sha512);

struct MrFile {
    std::string url;
    std::string filename;
    // `main_file` takes the first file with this mark. When none has it, the order of the list
    // decides.
    bool primary = false;
    // Optional so that an unknown size isn't taken for an empty file.
    std::optional<std::uint64_t> size;
    MrHashes hashes;
};
Q7_RECORD(MrFile, url, filename, (primary, null_as_default), size, (hashes, null_as_default));

struct MrDep {
    // Either id can be missing, so check each before use.
    std::optional<std::string> version_id;
    std::optional<std::string> project_id;
    std::string dependency_type;
};
// Here null_as_default stands among the options for the whole record, so it covers all three
// fields.
Q7_RECORD_WITH(MrDep, (snake_case, null_as_default), version_id, project_id, dependency_type);

struct MrVersion {
    std::string id;
    std::string project_id;
    std::string name;
    std::string version_number;
    std::string version_type;
    std::vector<std::string> game_versions;
    std::vector<std::string> loaders;
    std::string date_published;
    std::uint64_t downloads = 0;
    std::vector<MrFile> files;
    std::vector<MrDep> dependencies;

    // A missing or null type reads as empty and counts as a release; "beta" and "alpha" don't.
    bool is_release() const { return version_type.empty() || version_type == "release"; }
    /// The primary file, else the first; null when there is none.
    const MrFile* main_file() const;
    /// The file with this SHA-1, in either letter case; null when there is none.
    const MrFile* file_with_sha1(std::string_view sha1) const;
};
Q7_RECORD_WITH(MrVersion, (snake_case), id, project_id, (name, null_as_default), (version_number, null_as_default),
               (version_type, null_as_default), (game_versions, null_as_default), (loaders, null_as_default),
               (date_published, null_as_default), (downloads, null_as_default), (files, null_as_default),
               (dependencies, null_as_default));

struct MrHit {
    // The same id that `MrProject` has as `id`, so it can be passed to `modrinth_project`.
    std::string project_id;
    std::string slug;
    std::string title;
    std::string description;
    /// For `kind_of_project_type`.
    std::string project_type;
    std::uint64_t downloads = 0;
    std::optional<std::string> icon_url;
    std::string author;
    std::vector<std::string> categories;
    std::vector<std::string> versions;
    // `MrProject` calls this `followers`; each field follows the key of its own reply.
    std::uint64_t follows = 0;
    std::string date_modified;
};
Q7_RECORD_WITH(MrHit, (snake_case), project_id, (slug, null_as_default), (title, null_as_default),
               (description, null_as_default), (project_type, null_as_default), (downloads, null_as_default), icon_url,
               (author, null_as_default), (categories, null_as_default), (versions, null_as_default),
               (follows, null_as_default), (date_modified, null_as_default));

struct MrSearch {
    std::vector<MrHit> hits;
    // Counts the matches on all pages, while `hits` has just the requested one, of at most 100.
    std::uint64_t total_hits = 0;
};
Q7_RECORD_WITH(MrSearch, (snake_case, null_as_default), hits, total_hits);

} // namespace q7::content
