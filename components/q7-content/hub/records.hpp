#pragma once

// What the maker's catalog answers about its entries and their files. docs/services.md describes the requests.

#include "q7-base/record.hpp"

namespace q7::content {

/// The `action` of an entry that can go into an instance.
inline constexpr std::string_view install_action = "content.install";

struct Players {
    std::optional<std::int64_t> online;
    std::optional<std::int64_t> max;
};
Q7_RECORD(Players, online, max);

struct CfRef {
    std::uint32_t id = 0;
};
Q7_RECORD(CfRef, id);

struct MrRef {
    std::string id;
};
Q7_RECORD(MrRef, id);

/// The same project in the other catalogs.
struct External {
    std::vector<CfRef> curseforge;
    std::vector<MrRef> modrinth;
    /// The catalog has looked, so empty lists mean that there is none.
    bool checked = false;

    bool empty() const { return curseforge.empty() && modrinth.empty(); }
};
Q7_RECORD_WITH(External, (defaulted), curseforge, modrinth, checked);

struct McMatchFile {
    std::string md5;
    std::string name;
    std::optional<std::string> sha1;
    bool install = false;
    bool verified = false;
};
Q7_RECORD(McMatchFile, md5, name, sha1, (install, defaulted), (verified, defaulted));

/// How an entry fits the game version and loader that were searched for.
struct McMatch {
    std::optional<std::string> mc;
    std::optional<std::string> loader;
    bool installable = false;
    std::optional<McMatchFile> file;
};
Q7_RECORD_WITH(McMatch, (defaulted), mc, loader, installable, file);

/// An entry: a mod, a pack, a map, a skin, a server, a seed, an article.
struct HubItem {
    std::string id;
    std::string sub;
    std::string type;
    std::string title;
    std::string url;
    std::string source_url;
    std::string thumb;
    std::string summary;
    std::vector<std::string> tags;
    std::vector<std::string> mc;
    std::vector<std::string> loaders;
    std::string updated;
    std::string action = "open.url";
    /// What the action needs.
    json::Value data;
    double pop = 0;
    std::uint32_t files_count = 0;
    bool installable = false;
    std::optional<std::string> edition;
    std::optional<std::string> author;
    std::optional<Players> players;
    std::optional<McMatch> mc_match;
    std::optional<std::string> primary_sha1;
    std::optional<std::string> primary_modid;
    std::vector<std::string> modids;
    std::optional<std::string> modid;
    std::optional<External> external;
};
Q7_RECORD_WITH(HubItem, (snake_case), id, sub, type, title, (url, defaulted), (source_url, defaulted),
               (thumb, defaulted), (summary, defaulted), (tags, defaulted), (mc, defaulted), (loaders, defaulted),
               (updated, defaulted), (action, defaulted), (data, defaulted), (pop, defaulted), (files_count, defaulted),
               (installable, defaulted), edition, author, players, mc_match, primary_sha1, primary_modid,
               (modids, defaulted), modid, external);

struct HubDep {
    /// "required", "incompatible", or something that asks for nothing.
    std::string kind;
    std::optional<std::string> modid;
    /// The id of its entry.
    std::optional<std::string> project;
    /// The versions meant, for `range_matches`.
    std::optional<std::string> range;
    std::optional<std::string> scope;
};
Q7_RECORD_WITH(HubDep, (defaulted), kind, modid, project, range, scope);

/// A bare text is the mod id of a required dependency.
using DepRepr = std::variant<std::string, HubDep>;
Q7_UNTAGGED(DepRepr);

struct ByLoader {
    std::vector<std::string> mc;
};
Q7_RECORD_WITH(ByLoader, (defaulted), mc);

struct HubFile {
    /// Also its id.
    std::string md5;
    std::string name;
    std::optional<std::uint64_t> size;
    std::optional<std::string> sha1;
    bool primary = false;
    /// The catalog allows installing it with one click.
    bool install = false;
    bool verified = false;
    bool version_not_verified = false;
    std::optional<std::string> label;
    std::optional<std::string> version;
    std::vector<std::string> mc;
    std::vector<std::string> loaders;
    /// When not empty, it stands in place of `mc` and `loaders`.
    std::map<std::string, ByLoader> by_loader;
    /// Its CurseForge fingerprint.
    std::optional<std::uint32_t> murmur2;
    std::vector<DepRepr> dependencies;
};
Q7_RECORD_WITH(HubFile, (snake_case), md5, name, size, sha1, (primary, defaulted), (install, defaulted),
               (verified, defaulted), (version_not_verified, defaulted), label, version, (mc, defaulted),
               (loaders, defaulted), (by_loader, null_as_default), murmur2, (dependencies, defaulted));

struct HubProject {
    HubItem item;
    std::vector<HubFile> files;
};
Q7_RECORD(HubProject, (item, flattened), (files, defaulted));

struct HubSearch {
    std::uint64_t total = 0;
    /// From 1.
    std::uint32_t page = 0;
    std::uint32_t limit = 0;
    std::vector<HubItem> hits;
    /// "all" when the hits need not hold every word that was asked for.
    json::Value match;
};
Q7_RECORD_WITH(HubSearch, (defaulted), total, page, limit, hits, match);

struct HubHome {
    std::vector<HubItem> news;
    std::vector<HubItem> featured;
    std::vector<HubItem> new_content;
    std::vector<HubItem> servers;
    std::vector<HubItem> skins;
    std::vector<HubItem> seeds;
    std::optional<std::string> generated;
};
Q7_RECORD_WITH(HubHome, (snake_case, defaulted), news, featured, new_content, servers, skins, seeds, generated);

struct HubResolve {
    HubItem project;
};
Q7_RECORD(HubResolve, project);

/// Leave to download one file, for a short while.
struct Ticket {
    std::string url;
    std::string md5;
    std::optional<std::uint64_t> size;
    std::optional<std::string> name;
    std::optional<std::string> sha1;
    std::optional<std::string> sha512;
};
Q7_RECORD(Ticket, url, md5, size, name, sha1, sha512);

/// A file as the catalog finds it by its SHA-1, and the entry that it belongs to.
struct HubVersion {
    std::string project_id;
    std::optional<std::string> project_title;
    std::string version_number;
    std::string md5;
    std::string name;
    std::string sha1;
    std::string date_published;
};
Q7_RECORD_WITH(HubVersion, (snake_case, null_as_default), project_id, project_title, version_number, md5, name, sha1,
               date_published);

/// An entry that is the same project as one of another catalog.
struct ExtItem {
    std::string id;
    std::string source_url;
};
Q7_RECORD_WITH(ExtItem, (snake_case, defaulted), id, source_url);

struct ByExternal {
    std::map<std::string, std::vector<ExtItem>> curseforge;
    std::map<std::string, std::vector<ExtItem>> modrinth;
    /// A second id for keys of `modrinth`.
    std::map<std::string, std::string> modrinth_ids;
};
Q7_RECORD_WITH(ByExternal, (snake_case, defaulted, from_array), curseforge, modrinth, modrinth_ids);

} // namespace q7::content
