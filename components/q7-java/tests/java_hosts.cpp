/*
 * Imitates the Java download hosts on a local server and runs installs against it. Content is
 * served under a path made from its SHA-1, so the entry that names a file and the route that
 * answers for it come from the same bytes. A test first builds file entries, which puts their
 * contents on the server, then publishes a list or a package, then installs. Publishing again
 * changes what later installs are offered.
 */
#include "q7-java/tests/java_hosts.hpp"

#include "q7-base/digest.hpp"
#include "q7-os/process.hpp"

namespace q7::java {

std::string run_tool(const fs::path& dir, const std::string& program, std::vector<std::string> args)
{
    const auto finished = test::must(os::run({program, std::move(args), dir}, {}));
    // A failing tool marks the test as failed with its error output, but what it printed is still
    // returned and the test goes on.
    EXPECT_EQ(finished.exit_code, 0) << finished.err;
    return finished.out;
}

// The URLs are built from `server`, which the class declares before `context`; with the order
// reversed they would be asked of an object not yet constructed. An index lifetime of zero keeps a
// stored index from counting as fresh, so a list published later is seen by the next install.
JavaHosts::JavaHosts()
    : context(paths, net::HttpClient({.base_delay = 1ms, .retries = 1}),
              {
                  .host = {},
                  .runtime_index_url = server.url("/all.json"),
                  .index_ttl = 0s,
                  .adoptium_api = server.url("/v3"),
                  .vendor_origins = {server.url()},
              })
{
}

std::string JavaHosts::route_of(const std::string& content)
{
    return "/objects/" + Sha1::of(content).str();
}

json::Value JavaHosts::download(const std::string& content)
{
    server.serve(route_of(content), content);
    return json::to_value(DownloadInfo{Sha1::of(content).str(), content.size(), server.url(route_of(content))});
}

json::Value JavaHosts::raw_file(const std::string& content, bool executable)
{
    const json::Object downloads{{"raw", download(content)}};
    return json::Object{{"type", "file"}, {"executable", executable}, {"downloads", downloads}};
}

json::Value JavaHosts::lzma_file(const std::string& content, bool executable)
{
    const auto packed = run_tool({}, "xz", {"--format=lzma", "-0", "-c", test::write(scratch / "plain", content)});
    auto file = raw_file(content, executable);
    // The raw entry stays beside the packed one because its digest and size describe the unpacked
    // content, while those under "lzma" describe the packed bytes.
    file.set("downloads", json::Object{{"raw", file["downloads"]["raw"]}, {"lzma", download(packed)}});
    return file;
}

json::Value JavaHosts::link(std::string target)
{
    return json::Object{{"type", "link"}, {"target", std::move(target)}};
}

void JavaHosts::publish_mojang(json::Object files)
{
    // The manifest is served as an object too, so it counts among the requests under /objects/: a
    // runtime of three files costs four.
    const auto manifest = download(json::compact(json::Value(json::Object{{"files", std::move(files)}})));
    server.serve("/all.json", R"({"linux":{"gamma":[{"version":{"name":"17.0.8","released":"2023"},"manifest":)" +
                                  json::compact(manifest) + "}]}}");
}

void JavaHosts::publish_adoptium(const std::string& tar_gz, const std::string& image)
{
    const json::Value package = json::Object{
        {"checksum", digest_hex(Algorithm::sha256, tar_gz)},
        {"link", server.url("/release.tar.gz")},
        {"name", "release.tar.gz"},
        {"size", tar_gz.size()},
    };
    const auto assets =
        R"([{"version":{"openjdk_version":"17.0.9+9"},"binary":{"package":)" + json::compact(package) + "}}]";
    // Asked for the other kind of image, the server answers with an empty list, which lets a test
    // publish a JDK without a JRE.
    server.on("/v3/assets/latest/17/hotspot", [=](const test::HttpRequest& request) {
        return test::HttpReply{.body = request.query.at("image_type") == image ? assets : "[]"};
    });
    server.serve("/v3/binary/latest/17/ga/linux/x64/" + image + "/hotspot/normal/eclipse", tar_gz);
}

std::string JavaHosts::package_with(const std::string& file, const std::string& content)
{
    const test::TempDir dir;
    test::write(dir / "top" / file, content);
    // With no archive named, tar writes to standard output, so the package comes back as what the
    // tool printed.
    return run_tool(dir.path(), "tar", {"-cz", "top"});
}

Result<InstalledJava> JavaHosts::install(std::uint32_t major, Target target)
{
    return install_java_runtime(context, index, target, {major}, {});
}

} // namespace q7::java
