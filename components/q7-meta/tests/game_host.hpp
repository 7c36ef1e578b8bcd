/*
 * Runs a local server that plays the game's hosts, and holds the data folder, HTTP client and file
 * index that an install needs. Tests build libraries and asset indexes, whose bytes are served at
 * once, and pass them in a version to `publish`, which serves its document and the manifest anew.
 * `config` points a client at this server alone, so it must be used while the host lives.
 */
#pragma once

#include "q7-meta/install.hpp"
#include "q7-meta/maven.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

namespace q7::test {

/// Stands in for Mojang's hosts, beside an empty data folder to install into.
class GameHost {
public:
    // Even before the first `publish` there is a valid manifest, with no versions in it.
    GameHost() { serve_manifest(); }

    /// Serves `bytes`, and describes them as a version's document would.
    meta::Download file(const std::string& path, const std::string& bytes)
    {
        server.serve(path, bytes);
        // Digest and size are taken from the served bytes, so the description is true until a test
        // serves something else at `path`.
        return {.sha1 = net::sha1_hex(bytes), .size = bytes.size(), .url = server.url(path)};
    }

    meta::Library library(const std::string& name, const std::string& bytes = "a library")
    {
        const auto artifact = file("/libraries/" + must(meta::maven_path(name)).str(), bytes);
        return {.name = name, .downloads = meta::LibDownloads{.artifact = artifact}};
    }

    /// `assets` are contents by name.
    meta::AssetIndexRef asset_index(const std::map<std::string, std::string>& assets, bool is_virtual = false)
    {
        meta::AssetIndex listed{.is_virtual = is_virtual};
        for (const auto& [name, bytes] : assets) {
            // Objects are addressed by digest, so two names with equal bytes share one URL.
            const auto sha1 = net::sha1_hex(bytes);
            server.serve("/assets/" + sha1.substr(0, 2) + "/" + sha1, bytes);
            listed.objects[name] = {sha1, bytes.size()};
        }
        const auto served = file("/indexes/5.json", json::compact(listed));
        // The id and path are fixed, so a host can serve one asset index at a time.
        return {.id = "5", .sha1 = *served.sha1, .size = *served.size, .url = served.url};
    }

    /// Gives the version a client jar, and lists it in the manifest.
    void publish(meta::VersionJson version)
    {
        // The count before the new entry is added: the first version gets "0", the next "1".
        const auto name = std::to_string(manifest.versions.size());
        // Replaces any downloads the caller set. The id in the bytes gives each version a jar with
        // a digest of its own.
        version.downloads = {{"client", file("/clients/" + name + ".jar", "client " + version.id)}};
        const auto document = file("/versions/" + name + ".json", json::compact(version));
        manifest.versions.push_back({.id = version.id, .type = "release", .url = document.url, .sha1 = *document.sha1});
        // The server holds the manifest as text, so it has to be served again after each change.
        serve_manifest();
    }

    meta::MetaConfig config() const
    {
        // Without a mirror the first request goes to `manifest_url`. An hour outlasts a test, so a
        // cached manifest stays fresh unless the test shortens this.
        return {
            .manifest_url = server.url("/manifest.json"),
            .mirror_base = std::nullopt,
            .cache_ttl = 1h,
            .repositories = {server.url("/libraries"), server.url("/assets"), server.url("/central")},
        };
    }

    /// From now on every request is refused.
    void go_down() { server.reply("*", {.status = net::status::unavailable}); }

    HttpServer server;
    meta::VersionManifest manifest;
    TempDir temp;
    // `temp`, `paths` and `index` are each built from the one before, so their order matters. The
    // folder's name has a space and letters outside ASCII, which every install must cope with.
    DataPaths paths{temp / "dữ liệu"};
    // Keeps tests of failing hosts short: one retry, after about a millisecond.
    net::HttpClient http{{.base_delay = 1ms, .retries = 1}};
    store::FileIndex index{paths};

private:
    void serve_manifest() { server.serve("/manifest.json", json::compact(manifest)); }
};

} // namespace q7::test
