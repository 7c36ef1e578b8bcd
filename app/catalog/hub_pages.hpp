#pragma once

// The pages of the maker's catalog: the home feed, the lists, one entry with its files, and its pictures. Nothing
// here writes to disk except taking a skin or cape into the wardrobe.

#include "q7-content/hub/records.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-net/http_client.hpp"
#include "q7-skin/wardrobe.hpp"

namespace q7::app {

class AppState;

/// One entry as the pages show it.
struct HubCard {
    std::string id;
    std::string sub;
    std::string kind;
    std::string title;
    std::string full_title;
    /// Empty unless it is a page of the maker's site.
    std::string source_url;
    /// Empty unless it is https.
    std::string thumb;
    std::string summary;
    std::vector<std::string> tags;
    std::vector<std::string> mc;
    std::vector<std::string> loaders;
    std::string updated;
    std::string action;
    json::Value data;
    std::optional<double> pop;
    bool installable = false;
    std::uint32_t files_count = 0;
    std::optional<std::string> edition;
    std::optional<std::string> author;
    std::optional<content::Players> players;
};
Q7_RECORD(HubCard, id, sub, kind, title, full_title, source_url, thumb, summary, tags, mc, loaders, updated, action,
          data, pop, installable, files_count, edition, author, players);

HubCard hub_item_view(const content::HubItem& item);

struct HubHomeView {
    std::vector<HubCard> news;
    std::vector<HubCard> featured;
    std::vector<HubCard> new_content;
    std::vector<HubCard> servers;
    std::vector<HubCard> skins;
    std::vector<HubCard> seeds;
    std::optional<std::string> generated;
    std::string source = "feed/home";
};
Q7_RECORD(HubHomeView, news, featured, new_content, servers, skins, seeds, generated, source);

/// Keys that are not listed are ignored.
struct ListReq {
    /// "servers", "skins", "capes", "seeds" or "schematics".
    std::string kind;
    std::string query;
    /// From 0.
    std::uint32_t page = 0;
    std::uint32_t limit = 0;
    std::optional<std::string> edition;
    std::optional<std::string> sort;
    std::optional<std::string> mc;
};
Q7_RECORD_WITH(ListReq, (from_array), kind, (query, defaulted), page, limit, edition, sort, mc);

struct HubPage {
    std::uint64_t total = 0;
    std::uint32_t page = 0;
    bool more = false;
    std::vector<HubCard> hits;
};
Q7_RECORD(HubPage, total, page, more, hits);

struct HubFileView {
    std::string md5;
    std::string name;
    std::vector<std::string> mc;
    std::vector<std::string> loaders;
    bool install = false;
    bool verified = false;
    bool version_not_verified = false;
    std::optional<std::uint64_t> size;
    std::optional<std::string> label;
    std::optional<std::string> version;
    /// For the instance asked about.
    bool fits = false;
};
Q7_RECORD(HubFileView, md5, name, mc, loaders, install, verified, version_not_verified, size, label, version, fits);

/// The file that an install would take.
struct HubPick {
    std::string md5;
    std::string name;
    content::PickTrust trust = content::PickTrust::not_verified;
};
Q7_RECORD(HubPick, md5, name, trust);

struct HubProjectView {
    HubCard item;
    std::vector<HubFileView> files;
    std::optional<HubPick> pick;
};
Q7_RECORD(HubProjectView, item, files, pick);

struct HubSkinApplied {
    std::string id;
    skin::Wardrobe wardrobe;
};
Q7_RECORD(HubSkinApplied, id, wardrobe);

Result<HubHomeView> hub_home(AppState& app);
Result<HubPage> hub_list(AppState& app, const ListReq& req);
Result<HubCard> hub_item(AppState& app, std::string_view id);
/// An instance that does not load is as none: nothing fits and nothing is picked.
Result<HubProjectView> hub_project(AppState& app, std::string_view id, const std::optional<std::string>& instance);
Result<std::optional<HubPick>> hub_plan(AppState& app, std::string_view id, std::string_view instance);

inline constexpr std::uint64_t hub_image_cap = 256 * 1024;

/// A picture on the maker's site, of at most `max_bytes`: a longer one is refused as `tooBig` when that many have
/// arrived, without reading on.
Result<std::string> fetch_hub_image(const net::HttpClient& http, const std::string& url, std::uint64_t max_bytes);
/// The same download, for an address that has passed the check.
Result<std::string> download_image(const net::HttpClient& http, const std::string& url, std::uint64_t max_bytes);
/// A PNG of the catalog as a data URL.
Result<std::string> hub_texture(AppState& app, const std::string& url);
/// Takes a skin or cape entry into the wardrobe, and puts it on when `wear`.
Result<HubSkinApplied> hub_skin_apply(AppState& app, std::string_view id, bool wear);

void register_catalog_commands(class Commands& commands);

} // namespace q7::app
