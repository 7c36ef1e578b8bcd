/*
 * Builds the URLs for searching plugin sources, turns their JSON answers into common records, and
 * inspects the jar that was downloaded. Nothing here sends a request: the caller fetches the URL
 * from `plugin_search_url`, hands the answer to `read_plugin_hits`, then does the same with
 * `plugin_versions_url` and `read_plugin_candidates` for a chosen hit. Entries that lack an
 * essential field are dropped one by one, so a single bad entry does not spoil an answer. After
 * the download come `check_plugin_jar` and `plugin_required_java`, which open the file
 * independently of each other.
 */
#include "q7-server/plugins.hpp"

#include "q7-archive/zip_reader.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/url.hpp"
#include "q7-server/software.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace q7::server {

namespace {

constexpr std::size_t query_chars = 80;
// Counted without the suffix: with ".jar" a file name is at most 64 bytes.
constexpr std::size_t stem_chars = 60;
// The request to Modrinth sets no limit of its own, so the cut is made when the answer is read.
constexpr std::size_t modrinth_versions = 10;
// 1 MiB, so that a jar with an enormous descriptor cannot fill memory.
constexpr std::uint64_t descriptor_limit = 1U << 20U;
/// Far above any main class; only its header is looked at.
constexpr std::uint64_t class_file_limit = 1U << 20U;
// Subtracting this from a class file's major version gives the Java release: 52 is Java 8, 61 is
// Java 17.
constexpr std::uint32_t class_major_java_0 = 44;
// Any one of these marks a jar as a plugin. `plugin_required_java` reads only the three YAML
// files, because its line search does not suit JSON.
constexpr std::array<std::string_view, 4> descriptors{"plugin.yml", "paper-plugin.yml", "bungee.yml",
                                                      "velocity-plugin.json"};

// Loaders whose plugins the software can run, which may be more than its own name: Spigot also
// takes Bukkit plugins. Any name not listed gets the Paper set, while Folia gets only its own. The
// views point at literals, so they stay valid after the return.
std::vector<std::string_view> plugin_loaders(std::string_view software)
{
    if (software == "folia") {
        return {"folia"};
    }
    if (software == "spigot") {
        return {"spigot", "bukkit"};
    }
    if (software == "velocity") {
        return {"velocity"};
    }
    if (software == "waterfall") {
        return {"waterfall", "bungeecord"};
    }
    return {"paper", "spigot", "bukkit", "purpur"};
}

// Hangar is asked for one of three platforms, so everything but the two proxies, Folia and Spigot
// included, searches as Paper.
std::string_view hangar_platform(std::string_view software)
{
    if (software == "velocity") {
        return "VELOCITY";
    }
    if (software == "waterfall") {
        return "WATERFALL";
    }
    return "PAPER";
}

std::optional<std::uint64_t> count_of(const json::Value& item, std::string_view key)
{
    const auto* member = item.find(key);
    return member ? member->u64() : std::nullopt;
}

// Keeps a missing or non-text member apart from an empty string; `json_string_field` turns both
// into an empty string.
std::optional<std::string> string_member(const json::Value& item, std::string_view key)
{
    const auto* member = item.find(key);
    if (member && member->text()) {
        return std::string(*member->text());
    }
    return std::nullopt;
}

// A missing member and one that is not a boolean both count as false.
bool is_true(const json::Value& item, std::string_view key)
{
    const auto* member = item.find(key);
    return member && member->boolean() == true;
}

std::optional<PluginHit> modrinth_hit(const json::Value& item)
{
    // An entry that is no object also yields an empty id here, so this one test covers both cases.
    auto id = json_string_field(item, "project_id");
    if (id.empty()) {
        return std::nullopt;
    }
    auto icon = json_string_field(item, "icon_url");
    // An empty icon address becomes no icon, so that readers of the hit need to test only one
    // case.
    return PluginHit{.source = ContentSource::modrinth,
                     .id = std::move(id),
                     .name = json_string_field(item, "title"),
                     .summary = json_string_field(item, "description"),
                     .icon = icon.empty() ? std::nullopt : std::optional(icon),
                     .downloads = count_of(item, "downloads").value_or(0),
                     .page_url = fmt::format("{}/plugin/{}", endpoints::modrinth_site, json_string_field(item, "slug")),
                     .installable = true};
}

std::optional<PluginHit> hangar_hit(const json::Value& item)
{
    const auto* space = item.is_object() ? item.find("namespace") : nullptr;
    if (space == nullptr) {
        return std::nullopt;
    }
    const auto owner = json_string_field(*space, "owner");
    const auto slug = json_string_field(*space, "slug");
    const auto* stats = item.find("stats");
    return PluginHit{.source = ContentSource::hangar,
                     .id = fmt::format("{}/{}", owner, slug),
                     .name = json_string_field(item, "name"),
                     .summary = json_string_field(item, "description"),
                     .icon = string_member(item, "avatarUrl"),
                     .downloads = stats ? count_of(*stats, "downloads").value_or(0) : 0,
                     .page_url = fmt::format("{}/{}/{}", endpoints::hangar_site, owner, slug),
                     .installable = true};
}

std::optional<PluginHit> spiget_hit(const json::Value& item)
{
    // Spiget ids are numbers. Without one there is neither an id nor a page address to build, so
    // the entry is dropped.
    const auto number = item.is_object() ? count_of(item, "id") : std::nullopt;
    if (!number) {
        return std::nullopt;
    }
    const auto id = std::to_string(*number);
    const auto* icon = item.find("icon");
    const auto icon_url = icon ? json_string_field(*icon, "url") : std::string();
    const auto* file = item.find("file");
    const bool jar = file && json_string_field(*file, "type") == ".jar";
    const bool premium = is_true(item, "premium");
    const bool external = is_true(item, "external");
    // Only a free `.jar` held by the source itself can be fetched directly.
    const bool installable = jar && !premium && !external;
    // "premium" takes precedence when several reasons apply. Any other obstacle, a file type other
    // than `.jar` included, is given as "external".
    return PluginHit{.source = ContentSource::spiget,
                     .id = id,
                     .name = json_string_field(item, "name"),
                     .summary = json_string_field(item, "tag"),
                     .icon = icon_url.empty() ? std::nullopt
                                              : std::optional(fmt::format("{}/{}", endpoints::spigot_site, icon_url)),
                     .downloads = count_of(item, "downloads").value_or(0),
                     .page_url = fmt::format("{}/resources/{}/", endpoints::spigot_site, id),
                     .installable = installable,
                     .why = installable ? std::nullopt : std::optional<std::string>(premium ? "premium" : "external")};
}

std::optional<PluginHit> polymart_hit(const json::Value& item)
{
    const auto number = item.is_object() ? count_of(item, "id") : std::nullopt;
    if (!number) {
        return std::nullopt;
    }
    const auto id = std::to_string(*number);
    const auto url = json_string_field(item, "url");
    // Drops the query part: "page?ref=2" becomes "page". Without a question mark `find` gives
    // `npos`, and the whole text is kept.
    const auto page = std::string_view(url).substr(0, url.find('?'));
    // Polymart entries are shown but never installable. An address that is not https is replaced
    // by one built from the id.
    return PluginHit{.source = ContentSource::polymart,
                     .id = id,
                     .name = json_string_field(item, "title"),
                     .summary = json_string_field(item, "subtitle"),
                     .icon = string_member(item, "thumbnailURL"),
                     .page_url = page.size() >= 8 && page.starts_with("https://")
                                     ? std::string(page)
                                     : fmt::format("{}/product/{}", endpoints::polymart_site, id),
                     .installable = false,
                     .why = "sign_in_at_source"};
}

// Joins names as JSON strings without the surrounding brackets: `paper` and `spigot` with the
// prefix `categories:` give `"categories:paper","categories:spigot"`. Nothing is escaped, so names
// must hold no quotes or backslashes, as is true of those from `plugin_loaders`.
std::string quoted_list(const std::vector<std::string_view>& names, std::string_view prefix)
{
    std::string out;
    for (const auto name : names) {
        out += fmt::format("{}\"{}{}\"", out.empty() ? "" : ",", prefix, name);
    }
    return out;
}

std::optional<PluginCandidate> modrinth_candidate(const json::Value& version)
{
    const auto* files = version.is_object() ? version.find("files") : nullptr;
    if (files == nullptr || files->items().empty()) {
        return std::nullopt;
    }
    const auto items = files->items();
    // A version may hold several files. The one marked primary is used, else the first, which
    // exists because an empty list was turned away above.
    const auto primary = std::ranges::find_if(items, [](const json::Value& file) { return is_true(file, "primary"); });
    const auto& file = primary != items.end() ? *primary : items.front();
    const auto* hashes = file.find("hashes");
    return PluginCandidate{.url = json_string_field(file, "url"),
                           .file_name = json_string_field(file, "filename"),
                           .sha1 = hashes ? string_member(*hashes, "sha1") : std::nullopt,
                           .sha512 = hashes ? string_member(*hashes, "sha512") : std::nullopt,
                           .version_id = json_string_field(version, "id"),
                           .version_name = json_string_field(version, "version_number")};
}

std::optional<PluginCandidate> hangar_candidate(const json::Value& version, std::string_view platform)
{
    const auto* downloads = version.is_object() ? version.find("downloads") : nullptr;
    const auto* download = downloads ? downloads->find(platform) : nullptr;
    const auto url = download ? string_member(*download, "downloadUrl") : std::nullopt;
    const auto* info = download ? download->find("fileInfo") : nullptr;
    // A version with no download for this platform, or only one without a direct URL or file
    // details, cannot be offered and is left out.
    if (!url || info == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> version_id;
    if (const auto* id = version.find("id")) {
        // The id may be a number or a string. Written out as JSON and stripped of quotes, 42 and
        // "42" both become 42.
        json::Writer writer(json::Layout::compact);
        writer.value(*id);
        version_id = std::string(text::trim(std::move(writer).take(), "\""));
    }
    const auto sha256 = string_member(*info, "sha256Hash");
    // The digest is lower-cased, so the letter case the source uses for hex does not matter to a
    // later comparison.
    return PluginCandidate{.url = *url,
                           .file_name = json_string_field(*info, "name"),
                           .sha256 = sha256 ? std::optional(text::to_lower(*sha256)) : std::nullopt,
                           .version_id = std::move(version_id),
                           .version_name = json_string_field(version, "name")};
}

} // namespace

// Accepts any JSON value, not only objects, which lets the readers above pass unchecked entries
// straight in.
std::string json_string_field(const json::Value& value, std::string_view key)
{
    if (!value.is_object()) {
        return {};
    }
    return string_member(value, key).value_or(std::string());
}

std::string source_display_name(ContentSource source)
{
    auto name = std::string(enum_name(source));
    if (!name.empty()) {
        // `std::toupper` is undefined for negative values, hence the cast through `unsigned char`.
        name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    }
    return name;
}

Result<std::string> plugin_search_url(std::string_view source, std::string_view software, std::string_view mc,
                                      std::string_view query, std::string_view service)
{
    // Trimmed before it is cut, so leading blanks do not use up the 80 characters.
    const auto q = std::string(text::first_chars(text::trim(query), query_chars));
    // Proxies are not tied to one Minecraft version, so the version filter is left out for them in
    // each branch that has one.
    const bool proxy = software_is_proxy(software);
    if (source == "modrinth") {
        // Groups in the outer list must all match, while one entry within a group is enough. For
        // Velocity this builds `[["project_type:plugin"],["categories:velocity"]]`; other software
        // gets a further group with its version. The last bracket is added after that optional
        // group.
        auto facets =
            fmt::format(R"([["project_type:plugin"],[{}])", quoted_list(plugin_loaders(software), "categories:"));
        if (!proxy) {
            facets += fmt::format(R"(,["versions:{}"])", mc);
        }
        facets += "]";
        // Without search words relevance means nothing, so the most downloaded plugins come first.
        return fmt::format("{}/search?limit=20&index={}&query={}&facets={}", endpoints::modrinth_api(),
                           q.empty() ? "downloads" : "relevance", net::percent_encode(q), net::percent_encode(facets));
    }
    if (source == "hangar") {
        auto url = fmt::format("{}/hangar/projects?limit=20&platform={}", service, hangar_platform(software));
        if (!q.empty()) {
            url += "&q=" + net::percent_encode(q);
        }
        if (!proxy) {
            url += "&version=" + net::percent_encode(mc);
        }
        return url;
    }
    if (source == "spiget") {
        // The query is part of the path here, so an empty one needs a different endpoint. Neither
        // address carries the software or the version, so hits from this source are not filtered
        // by them.
        return q.empty() ? fmt::format("{}/spiget/resources/free?size=20&sort=-downloads", service)
                         : fmt::format("{}/spiget/search/{}?size=20&sort=-downloads", service, net::percent_encode(q));
    }
    if (source == "polymart") {
        // An empty query is replaced by the word "plugin", so that the search always has a term.
        return fmt::format("{}/polymart/search?query={}&limit=20", service,
                           net::percent_encode(q.empty() ? std::string("plugin") : q));
    }
    return ErrorInfo(ErrorCode::other, "unknown plugin source").with_detail("source", std::string(source));
}

// The switch picks where the source puts its list and which reader fits its entries; the loop
// below is the same for all of them. Supporting another source means setting both pointers.
std::vector<PluginHit> read_plugin_hits(ContentSource source, const json::Value& answer)
{
    const json::Value* items = nullptr;
    std::optional<PluginHit> (*reader)(const json::Value&) = nullptr;
    switch (source) {
    case ContentSource::modrinth:
        items = answer.is_object() ? answer.find("hits") : nullptr;
        reader = modrinth_hit;
        break;
    case ContentSource::hangar:
        items = answer.is_object() ? answer.find("result") : nullptr;
        reader = hangar_hit;
        break;
    case ContentSource::spiget:
        // Spiget answers with the list itself, without an object around it.
        items = &answer;
        reader = spiget_hit;
        break;
    case ContentSource::polymart: {
        const auto* response = answer.is_object() ? answer.find("response") : nullptr;
        items = response && response->is_object() ? response->find("result") : nullptr;
        reader = polymart_hit;
        break;
    }
    default:
        return {};
    }
    std::vector<PluginHit> hits;
    // An answer of an unexpected shape gives no hits rather than an error, so callers cannot tell
    // it from a search that found nothing.
    if (items == nullptr || !items->is_array()) {
        return hits;
    }
    for (const auto& item : items->items()) {
        if (auto hit = reader(item)) {
            hits.push_back(std::move(*hit));
        }
    }
    // Installable hits move to the front while each group keeps the source's ranking: with B and D
    // installable, A B C D becomes B D A C.
    std::ranges::stable_partition(hits, [](const PluginHit& hit) { return hit.installable; });
    return hits;
}

// Addresses the versions of one hit that fit the software and, unless it is a proxy, the Minecraft
// version. Only Modrinth and Hangar hits are served; others get an `unsupported` error.
Result<std::string> plugin_versions_url(const PluginHit& hit, std::string_view software, std::string_view mc,
                                        std::string_view service)
{
    const bool proxy = software_is_proxy(software);
    if (hit.source == ContentSource::modrinth) {
        auto url =
            fmt::format("{}/project/{}/version?loaders={}", endpoints::modrinth_api(), net::percent_encode(hit.id),
                        net::percent_encode(fmt::format("[{}]", quoted_list(plugin_loaders(software), ""))));
        if (!proxy) {
            url += "&game_versions=" + net::percent_encode(fmt::format("[\"{}\"]", mc));
        }
        return url;
    }
    if (hit.source == ContentSource::hangar) {
        const auto parts = text::split_once(hit.id, "/");
        if (!parts) {
            return ErrorInfo(ErrorCode::other, "bad Hangar id");
        }
        // Only the slug, the part after the slash, goes into the address; the owner is not needed.
        auto url = fmt::format("{}/hangar/projects/{}/versions?limit=10&platform={}", service,
                               net::percent_encode(parts->second), hangar_platform(software));
        if (!proxy) {
            url += "&platformVersion=" + net::percent_encode(mc);
        }
        return url;
    }
    return ErrorInfo(ErrorCode::unsupported, "this source cannot install plugins")
        .with_detail("source", source_display_name(hit.source));
}

// Keeps the order in which the source lists its versions. An answer of the wrong shape, or a
// source other than Modrinth and Hangar, gives an empty list.
std::vector<PluginCandidate> read_plugin_candidates(ContentSource source, std::string_view software,
                                                    const json::Value& answer)
{
    std::vector<PluginCandidate> out;
    if (source == ContentSource::modrinth && answer.is_array()) {
        // `first` is undefined when asked for more elements than there are, so the count is capped
        // at the list's size.
        for (const auto& version : answer.items().first(std::min(answer.items().size(), modrinth_versions))) {
            if (auto candidate = modrinth_candidate(version)) {
                out.push_back(std::move(*candidate));
            }
        }
    }
    // No cut is needed here, since the request already asks for at most ten versions.
    if (source == ContentSource::hangar && answer.is_object()) {
        const auto* result = answer.find("result");
        for (const auto& version : result ? result->items() : std::span<const json::Value>{}) {
            if (auto candidate = hangar_candidate(version, hangar_platform(software))) {
                out.push_back(std::move(*candidate));
            }
        }
    }
    return out;
}

std::string sanitize_plugin_name(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // The range test comes first so that the answer for bytes outside ASCII does not depend on
        // the locale.
        const bool kept = (byte < 0x80 && std::isalnum(byte) != 0) || c == '-' || c == '.' || c == '_';
        if (kept) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are dropped, so a
            // character of several bytes leaves one dash, not one per byte. "Café X" becomes
            // "Caf--X".
            out += c;
        } else if ((byte & 0xC0U) != 0x80U) {
            out += '-';
        }
    }
    // Leading dots go, so the result is neither a hidden file nor "..". Only ASCII is left by now,
    // so the cut by bytes cannot split a character.
    out = std::string(text::trim(out, "-."));
    out.resize(std::min(out.size(), stem_chars));
    return out.empty() ? std::string("plugin") : out;
}

// The suffix is removed before cleaning and added after it, so it is neither doubled nor lost to
// the length limit: "My Plugin.jar" becomes "My-Plugin.jar".
std::string plugin_file_name(std::string_view name)
{
    if (name.ends_with(".jar") || name.ends_with(".JAR")) {
        name.remove_suffix(4);
    }
    return sanitize_plugin_name(name) + ".jar";
}

Result<void> check_plugin_jar(const fs::path& path)
{
    auto zip = archive::ZipReader::open(path);
    if (!zip) {
        // Only a parse error means that the file is no archive. Others, such as a failed read, are
        // passed on so that the download is not blamed for them.
        if (zip.error().code != ErrorCode::parse) {
            return std::unexpected(zip.error());
        }
        return ErrorInfo(ErrorCode::parse, "downloaded plugin is not a jar file").with_detail("path", path);
    }
    if (std::ranges::any_of(descriptors, [&](std::string_view name) { return zip->find(name) != nullptr; })) {
        return {};
    }
    return ErrorInfo(ErrorCode::parse, "downloaded file is not a server plugin (no plugin.yml)")
        .with_detail("path", path);
}

// Reads the Java release that the plugin's main class was compiled for. An empty result means that
// it could not be found out, not that any Java will do. Only this one class is examined, so newer
// classes elsewhere in the jar go unnoticed.
std::optional<std::uint32_t> plugin_required_java(const fs::path& path)
{
    auto zip = archive::ZipReader::open(path);
    if (!zip) {
        return std::nullopt;
    }
    std::optional<std::string> main_class;
    for (const auto name : std::array<std::string_view, 3>{"plugin.yml", "paper-plugin.yml", "bungee.yml"}) {
        const auto text = zip->read_if_exists(name, descriptor_limit);
        // A descriptor that is absent, too large, unreadable or not UTF-8 is passed over in favour
        // of the next one.
        if (!text || !*text || !text::is_valid_utf8(**text)) {
            continue;
        }
        for (auto line : text::split(**text, "\n")) {
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            // A line search stands in for a YAML parser. The key must start the line, so an
            // indented `main:` inside another section is not taken.
            if (line.size() >= 5 && line.starts_with("main:")) {
                // Blanks are trimmed first and then the quotes: `main: 'com.example.Main'` gives
                // `com.example.Main`.
                main_class = std::string(text::trim(text::trim(line.substr(5)), "\"'"));
                break;
            }
        }
        // The first descriptor that names a main class decides; later ones are not compared with
        // it.
        if (main_class) {
            break;
        }
    }
    if (!main_class) {
        return std::nullopt;
    }
    // Class names use dots and archive entries use slashes: `com.example.Main` is stored as
    // `com/example/Main.class`.
    std::ranges::replace(*main_class, '.', '/');
    const auto* entry = zip->find(*main_class + ".class");
    if (entry == nullptr) {
        return std::nullopt;
    }
    const auto bytes = zip->read(*entry, class_file_limit);
    // A class file opens with these four bytes, then two for the minor and two for the major
    // version, so eight bytes are needed before the lines below may index them.
    if (!bytes || bytes->size() < 8 || !bytes->starts_with("\xCA\xFE\xBA\xBE")) {
        return std::nullopt;
    }
    // The major version is stored with the high byte first: 0x00 0x3D is 61, which gives Java 17.
    // Without the `unsigned char` casts a byte of 0x80 or more could be sign-extended and spoil
    // the sum.
    const auto major = (static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[6])) << 8U) |
                       static_cast<unsigned char>((*bytes)[7]);
    // Both numbers are unsigned, so a smaller major version would wrap round to a huge release
    // number.
    if (major < class_major_java_0) {
        return std::nullopt;
    }
    return major - class_major_java_0;
}

} // namespace q7::server
