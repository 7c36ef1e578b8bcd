/*
 * Extends the game's test host with the loaders' services, all on one test server, so that no
 * request goes out to the real ones. A test serves its routes, calls `install`, and can then ask
 * `classpath_of` what the installed version would start with.
 */
#pragma once

#include "q7-java/java_context.hpp"
#include "q7-loader/install.hpp"
#include "q7-meta/tests/game_host.hpp"

namespace q7::test {

/// Stands in for the loaders' services too, each below a path of its own.
class LoaderHost : public GameHost {
public:
    Result<loader::LoaderInstall> install(std::string_view mc, const LoaderSpec& spec)
    {
        return loader::install_loader({.meta = client, .index = index, .java = java, .sources = sources}, mc, spec);
    }

    /// The file names on the class path of an installed version.
    std::vector<std::string> classpath_of(std::string_view version_id)
    {
        // Works on a version that is installed already: `verify_only` is set, and the names come
        // from the plan in its order, which the tests compare as well.
        const auto installed =
            must(meta::install_version(client, index, meta::current_platform(), version_id, {.verify_only = true}));
        std::vector<std::string> names;
        names.reserve(installed.plan.classpath.size());
        for (const auto& path : installed.plan.classpath) {
            names.emplace_back(path.file_name());
        }
        return names;
    }

    void serve_maven_metadata(const std::string& artifact_path, const std::vector<std::string>& versions)
    {
        std::string listed;
        for (const auto& version : versions) {
            // The blanks around a version are for the reader to trim; left in, no version would
            // match.
            listed += "<version> " + version + " </version>\n";
        }
        server.serve(artifact_path + "/maven-metadata.xml", "<metadata><versions>" + listed + "</versions></metadata>");
    }

    // These are built from the paths, the HTTP client and the server of the base class, which
    // exist before the members here do.
    const meta::MetaClient client{paths, http, config()};
    const java::JavaContext java{paths, http, {.runtime_index_url = server.url("/java/all.json"), .adoptium_api = {}}};
    const loader::LoaderSources sources{
        .fabric = server.url("/fabric"),
        .quilt = server.url("/quilt"),
        .legacy_fabric = server.url("/legacy"),
        .babric = server.url("/babric"),
        .mirror = server.url("/mirror"),
        .forge_maven = server.url("/forge"),
        .forge_files = server.url("/files"),
        .neoforge_maven = server.url("/neoforge"),
    };
};

} // namespace q7::test
