#pragma once

#include "q7-archive/zip_writer.hpp"
#include "q7-pack/modpack/install.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <gmock/gmock.h>

namespace q7::pack {

using json::Array;
using json::Object;
using test::must;
using testing::ElementsAre;

/// Contents by name, in order.
using Files = std::vector<std::pair<std::string, std::string>>;

inline fs::path write_zip(const fs::path& path, const Files& files)
{
    std::vector<archive::ZipItem> items;
    for (const auto& [name, bytes] : files) {
        items.push_back({name, bytes});
    }
    must(archive::write_zip(path, items));
    return path;
}

inline fs::path write_folder(const fs::path& folder, const Files& files)
{
    for (const auto& [name, bytes] : files) {
        test::write(folder / name, bytes);
    }
    return folder;
}

/// An empty data folder, and catalogs that know nothing until `server` is told otherwise.
class InstallTest : public testing::Test {
protected:
    InstallTest() { server.serve("POST /mr/version_files", "{}"); }

    static Result<void> install_game(Instance& instance)
    {
        instance.loader_profile_id = "installed";
        return {};
    }

    test::TempDir home;
    test::TempDir outside;
    test::HttpServer server;
    net::HttpClient http{net::HttpConfig{}};
    content::Catalogs catalogs{
        .http = http,
        .modrinth = {.base = server.url("/mr"), .http = http},
        .hub = {.base = server.url("/hub"), .http = http},
        .curseforge = {.base = server.url("/cf"), .http = http, .patience = 60s},
    };
    store::InstanceStore instances{DataPaths(home.path())};
    store::ObjectStore objects{instances.paths()};
    PackContext context{{catalogs, instances, objects, {}}, install_game};
};

} // namespace q7::pack
