#pragma once

#include "q7-archive/zip_writer.hpp"
#include "q7-pack/modpack/install.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <fmt/core.h>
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

/// `count` files below `folder`, each of one byte.
inline Files small_files(std::string_view folder, std::size_t count = 20'000)
{
    Files files;
    for (std::size_t index = 0; index < count; ++index) {
        files.emplace_back(fmt::format("{}/f{}", folder, index), "x");
    }
    return files;
}

/// Makes the headers of each file below `folder` say that it unpacks to nearly 4 GiB: an archive that is consistent
/// but for bytes that are never reached, and whose files together declare more than any disk holds.
inline fs::path swell(const fs::path& zip, std::string_view folder)
{
    constexpr std::string_view declared = "\xf0\xff\xff\xff";
    struct Header {
        std::string_view signature;
        std::size_t size_field;
        std::size_t name_field;
    };
    auto bytes = test::read(zip);
    for (const auto& [signature, size_field, name_field] : {Header{"PK\3\4", 22, 30}, Header{"PK\1\2", 24, 46}}) {
        for (auto at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
            if (std::string_view(bytes).substr(at + name_field).starts_with(folder)) {
                bytes.replace(at + size_field, declared.size(), declared);
            }
        }
    }
    return test::write(zip, bytes);
}

/// Makes the directory say that the packed data of each file below `folder` runs on to the directory itself, over the
/// headers and data of the entries after it. Each still unpacks to its own bytes: only the overlap refuses it.
inline fs::path overrun(const fs::path& zip, std::string_view folder)
{
    constexpr std::size_t packed_size_field = 20;
    constexpr std::size_t offset_field = 42;
    constexpr std::size_t record_size = 46;
    constexpr std::size_t local_header_size = 30;
    constexpr std::size_t name_length_field = 26;
    constexpr std::size_t extra_length_field = 28;
    auto bytes = test::read(zip);
    const auto number = [&](std::size_t at, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t byte = size; byte-- > 0;) {
            value = (value << 8U) | static_cast<unsigned char>(bytes[at + byte]);
        }
        return value;
    };
    const auto directory = bytes.find("PK\1\2");
    for (auto at = directory; at != std::string::npos; at = bytes.find("PK\1\2", at + 1)) {
        if (std::string_view(bytes).substr(at + record_size).starts_with(folder)) {
            const auto header = number(at + offset_field, 4);
            const auto data = header + local_header_size + number(header + name_length_field, 2) +
                              number(header + extra_length_field, 2);
            for (std::size_t byte = 0; byte < 4; ++byte) {
                bytes[at + packed_size_field + byte] = static_cast<char>((directory - data) >> (byte * 8U));
            }
        }
    }
    return test::write(zip, bytes);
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
