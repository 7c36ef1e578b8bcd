/*
 * Stands in for the three catalogs with one local HTTP server and builds the small jars that it
 * serves. A test calls modrinth_mod, cf_mod or hub_mod to publish a project with its file, then
 * uses the Catalogs from clients(), whose addresses lead back here. The records carry the real
 * digests of the served bytes, so the checks of a download pass until a test replaces a route.
 * Later calls for the same route replace the earlier answer, and several tests depend on that
 * order.
 */
#pragma once

#include "q7-archive/zip_writer.hpp"
#include "q7-content/catalogs.hpp"
#include "q7-content/curseforge/records.hpp"
#include "q7-content/hub/records.hpp"
#include "q7-content/modrinth/records.hpp"
#include "q7-net/hash.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

namespace q7::content {

inline std::string jar_of(const std::vector<archive::ZipItem>& items)
{
    // The directory goes when this function returns, so the jar is read back into memory first.
    const test::TempDir dir;
    test::must(archive::write_zip(dir / "mod.jar", items));
    return test::read(dir / "mod.jar");
}

// Equal arguments must give equal bytes: tests build the same jar twice and expect the digests to
// agree, for one mod in two catalogs or for a file fetched by hand.
inline std::string fabric_jar(const std::string& id, const std::string& version = "1.0")
{
    return jar_of({{"fabric.mod.json", json::compact(json::Value(json::Object{{"id", id}, {"version", version}}))}});
}

inline Instance fabric_instance()
{
    auto instance = new_instance("pack", "pack", "1.20.1");
    instance.loader.loader = LoaderKind::fabric;
    return instance;
}

/// The three catalogs on one local server, below "/mr", "/cf" and "/hub". Every mod is for Fabric and 1.20.1.
class FakeCatalogs : public test::HttpServer {
public:
    Catalogs clients() const
    {
        // All three clients get the same HTTP client. Delays of 1 ms make retries quick, while the
        // limits of a minute keep a slow machine from causing time-outs that a test did not ask
        // for.
        const net::HttpClient http(net::HttpConfig{.base_delay = 1ms});
        return {
            .http = http,
            .modrinth = {.base = url("/mr"), .http = http, .retry_delay = 1ms},
            .hub = {.base = url("/hub"), .device = "test-device", .http = http, .timeout = 1min},
            .curseforge =
                {.base = url("/cf"), .device = "test-device", .http = http, .patience = 1min, .retry_unit = 1ms},
        };
    }

    template <class Record>
    void answer(std::string route, const Record& record)
    {
        reply(std::move(route), {.body = json::compact(record)});
    }

    /// The project `id`, whose only version is "<id>-<number>".
    MrVersion modrinth_mod(const std::string& id, const std::vector<std::string>& needs = {}, int number = 1)
    {
        const auto name = id + "-" + std::to_string(number);
        const auto jar = fabric_jar(id, std::to_string(number));
        // For "a" and 2 this is the version "a-2" with the file "a-2.jar", published in 2022.
        // `number` must have one digit, as it ends the year; a higher one is thereby also the
        // later release.
        MrVersion version{
            .id = name,
            .project_id = id,
            .version_number = std::to_string(number),
            .game_versions = {"1.20.1"},
            .loaders = {"fabric"},
            .date_published = "202" + std::to_string(number) + "-01-01T00:00:00Z",
            .files = {{.url = url("/files/" + name),
                       .filename = name + ".jar",
                       .hashes = {.sha1 = net::sha1_hex(jar)}}},
        };
        for (const auto& needed : needs) {
            version.dependencies.push_back({.project_id = needed, .dependency_type = "required"});
        }
        serve("/files/" + name, jar);
        answer("/mr/project/" + id, MrProject{.id = id, .slug = id, .title = id, .project_type = "mod"});
        // The project's list then holds this version alone. Calling modrinth_mod again with a
        // higher number so plays a new release, while the file of the old one keeps its own route.
        publish(version);
        return version;
    }

    // A test that alters a version must call this again, since both routes hold the record as it
    // was when published.
    void publish(const MrVersion& version)
    {
        answer("/mr/project/" + version.project_id + "/version", std::vector{version});
        answer("/mr/version/" + version.id, version);
    }

    /// The project `id`, whose only file has the id `10 * id + number` and comes from the gateway itself.
    CfFile cf_mod(std::uint32_t id, const std::string& mod_id, std::uint32_t number = 1, bool blocked = false)
    {
        const auto jar = fabric_jar(mod_id, std::to_string(number));
        // The mod 3 with number 1 has the file 31. `number` must stay below 10, or ids collide: 3
        // with 11 would give 41, the first file of mod 4.
        const CfFile file{
            .id = 10 * id + number,
            .mod_id = id,
            .file_name = mod_id + "-cf" + std::to_string(number) + ".jar",
            .release_type = 1,
            .hashes = {{net::sha1_hex(jar), 1}},
            .file_length = jar.size(),
            .game_versions = {"1.20.1", "Fabric"},
            .blocked = blocked,
        };
        const CfMod project{
            .id = id,
            .name = mod_id,
            .slug = mod_id + "-on-cf",
            .latest_files_indexes = {{.game_version = "1.20.1", .file_id = file.id, .release_type = 1}},
        };
        const auto path = "/cf/mods/" + std::to_string(id);
        answer(path, Envelope<CfMod>{project});
        // The routes for batches carry no id, so they answer with the mod of the latest call,
        // whichever ids are asked for.
        answer("POST /cf/mods", Envelope<std::vector<CfMod>>{{project}});
        answer(path + "/files", Envelope<std::vector<CfFile>>{{file}});
        answer(path + "/files/" + std::to_string(file.id), Envelope<CfFile>{file});
        answer("POST /cf/mods/files", Envelope<std::vector<CfFile>>{{file}});
        serve("/cf/dl/" + std::to_string(file.id), jar);
        return file;
    }

    /// The entry "kvn:<mod_id>", with one file.
    HubFile hub_mod(const std::string& mod_id, std::vector<DepRepr> dependencies = {})
    {
        const auto jar = fabric_jar(mod_id, "1");
        const HubItem item{.id = "kvn:" + mod_id, .type = "mod", .title = mod_id};
        const HubFile file{
            .md5 = digest_hex(Algorithm::md5, jar),
            .name = mod_id + "-kvn.jar",
            .sha1 = net::sha1_hex(jar),
            .install = true,
            .mc = {"1.20.1"},
            .dependencies = std::move(dependencies),
        };
        answer("/hub/project/" + item.id, HubProject{item, {file}});
        // This route too answers with the latest mod for whatever is asked, so a dependency to be
        // resolved must be published last.
        answer("/hub/resolve", HubResolve{item});
        serve("/files/" + file.md5, jar);
        // The ticket is made from the digest in the request, so one handler serves every file and
        // setting it again changes nothing.
        on("POST /hub/dl-ticket", [this](const test::HttpRequest& request) {
            const std::string md5(*test::must(json::parse_tree(request.body))["file"].text());
            return test::HttpReply{.body = json::compact(Ticket{.url = url("/files/" + md5), .md5 = md5})};
        });
        return file;
    }

private:
    /// Tickets and CurseForge's redirects point at this server.
    test::ScopedEnv loopback_downloads_{"Q7_TEST_LOOPBACK_DOWNLOADS", "1"};
};

} // namespace q7::content
