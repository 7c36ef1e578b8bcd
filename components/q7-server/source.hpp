#pragma once

#include "q7-base/error.hpp"
#include "q7-base/record.hpp"
#include "q7-loader/sources.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/paths.hpp"
#include "q7-net/http_client.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace q7::meta {
class MetaClient;
}

/// The source service: which server software may be downloaded, its versions and its builds. Where no service is
/// configured the launcher answers the same paths itself, from the software's public services.
namespace q7::server {

/// The software's own services, which the launcher asks where no source service is configured. None ends in "/".
struct PublicHosts {
    std::string paper{endpoints::paper_api};
    std::string purpur{endpoints::purpur_api};
    std::string spigot{endpoints::spigot_hub};
    std::string quilt_maven{endpoints::quilt_maven};
    std::string mohist{endpoints::mohist_api};
    std::string magma{endpoints::magma_site};
    std::string magma_maven{endpoints::magma_maven};
    std::string github{endpoints::github_api};
    std::string sponge{endpoints::sponge_api};
    loader::LoaderSources loaders{};
};

struct SourceContext {
    DataPaths paths;
    net::HttpClient http;
    const meta::MetaClient& meta;
    /// The service's base address; nothing to answer from the public services.
    std::optional<std::string> service;
    PublicHosts hosts{};
};

/// The file of one build of one software for one game version.
struct Build {
    std::string software;
    std::string mc;
    std::string build;
    std::string channel;
    std::string url;
    /// Empty for "server.jar".
    std::string filename;
    std::optional<std::string> sha256;
    std::optional<std::string> sha1;
    std::optional<std::string> md5;
    /// A text whose first word is the SHA-1, for a build that gives no digest.
    std::optional<std::string> sha1_url;
    std::optional<std::uint64_t> size;
    /// "installer", "buildtools", or else a ready server jar.
    std::string kind;
    std::vector<std::string> args;
    std::optional<std::uint32_t> java;
};
Q7_RECORD_WITH(Build, (snake_case, defaulted), software, mc, build, channel, url, filename, sha256, sha1, md5, sha1_url,
               size, kind, args, java);

/// The body of a GET of `path` below the service, or the launcher's own answer to it.
Result<std::string> source_get(const SourceContext& context, const std::string& path);

/// The source ids that are switched off; the catalogue is asked at most every ten minutes. When it cannot be had,
/// only "github" is off.
std::vector<std::string> disabled_sources(const SourceContext& context);

/// The game versions that the software can be built for, newest first.
Result<std::vector<std::string>> software_versions(const SourceContext& context, std::string_view software);

/// The build for `mc`, whose URL is https.
Result<Build> fetch_build(const SourceContext& context, std::string_view software, std::string_view mc);

/// The launcher's own answer to a path of the source service: JSON, or an error of status 404.
Result<std::string> answer_from_public_sources(const SourceContext& context, std::string_view path);

} // namespace q7::server
