/*
 * Asks Adoptium's service for the latest HotSpot build of a Java major and installs it in a locked
 * runtime folder. A Build holds the terms of the query; fetch_assets turns it into a parsed
 * answer, and the first asset supplies the package and the version. The two installers share
 * install_images and differ in the images they try and the folder they use. An empty answer means
 * that there is no such build, while a failed request or parse is returned as an error.
 */
#include "q7-java/adoptium.hpp"

#include "q7-java/package.hpp"
#include "q7-java/runtime_folder.hpp"
#include "q7-net/get.hpp"

#include <fmt/core.h>

#include <set>
#include <span>

namespace q7::java {

namespace {

struct Package {
    /// SHA-256
    std::string checksum;
    std::string link;
    std::string name;
    std::uint64_t size = 0;
};
Q7_RECORD(Package, checksum, link, name, size);

struct Binary {
    Package package;
};
Q7_RECORD(Binary, package);

struct Ver {
    std::string openjdk_version;
};
Q7_RECORD(Ver, (openjdk_version, snake_case));

struct Asset {
    Binary binary;
    Ver version;
};
Q7_RECORD(Asset, binary, version);

/// A kind of build, in Adoptium's words.
struct Build {
    std::uint32_t major;
    std::string_view os;
    std::string_view arch;
    std::string_view image;
};

// The result goes into the query, the download address and the cache file's name, so a changed
// word also changes which cached answer is found.
std::string_view adoptium_arch_name(Arch arch)
{
    switch (arch) {
    case Arch::x64:
        return "x64";
    case Arch::x86:
        return "x32";
    case Arch::arm64:
        return "aarch64";
    case Arch::arm32:
        return "arm";
    }
    // Reaching this is undefined behaviour, so a new Arch value needs a case above.
    std::unreachable();
}

Result<std::vector<Asset>> fetch_assets(const JavaContext& context, const Build& build)
{
    const auto url = fmt::format("{}/assets/latest/{}/hotspot?os={}&architecture={}&image_type={}&vendor=eclipse",
                                 context.config().adoptium_api, build.major, build.os, build.arch, build.image);
    // The suffix keeps the answers for the two images apart: without it, a JDK lookup could read
    // the JRE's cached answer. Any image other than "jre" gets "-jdk", so a third kind would need
    // a suffix of its own.
    const auto cache =
        fmt::format("adoptium-{}-{}-{}{}.json", build.major, build.os, build.arch, build.image == "jre" ? "" : "-jdk");
    std::vector<Asset> assets;
    // Parsing happens inside the callback, so that get_cached learns of an answer that can't be
    // parsed.
    TRY(net::get_cached(context.http(), url, context.cache_dir() / cache, [&](std::string_view bytes) -> Result<void> {
        assets = TRY(json::parse<std::vector<Asset>>(bytes, url));
        return {};
    }));
    return assets;
}

Result<net::FileSpec> package_spec(const JavaContext& context, const Build& build, const Package& package)
{
    // The name comes from the service's answer and becomes a path on disk, so it has to pass
    // normalisation first.
    auto path = TRY(normalize_rel_path(package.name));
    auto url = fmt::format("{}/binary/latest/{}/ga/{}/{}/{}/hotspot/normal/eclipse", context.config().adoptium_api,
                           build.major, build.os, build.arch, build.image);
    return net::FileSpec{
        .urls = {std::move(url), package.link},
        .path = std::move(path),
        .size = package.size,
        .hashes = {.sha256 = package.checksum},
    };
}

ErrorInfo unavailable(std::string message, Target target, std::uint32_t major)
{
    return ErrorInfo(ErrorCode::unsupported, std::move(message))
        .with_detail("reason", "javaUnavailable")
        .with_detail("platform", target.label())
        .with_detail("major", major);
}

/// The first of `images` that Adoptium has, installed as `name`.
Result<InstalledJava> install_images(const JavaContext& context, Target target, std::uint32_t major,
                                     std::span<const std::string_view> images, const std::string& name,
                                     const ProgressReporter& progress)
{
    // Refused before any request is made or folder locked.
    if (target.arch == Arch::arm32 && target.os != Os::linux) {
        return unavailable("no Java runtime is published for this platform", target, major);
    }
    for (const auto image : images) {
        const Build build{major, service_os_name(target.os), adoptium_arch_name(target.arch), image};
        const auto assets = TRY(fetch_assets(context, build));
        // Only an empty answer leads to the next image. An error from fetch_assets ends the whole
        // install, so a failed lookup isn't taken for a missing build.
        if (assets.empty()) {
            continue;
        }
        const auto package = TRY(package_spec(context, build, assets.front().binary.package));
        // Locked only once a build is found, and held in this scope until the package is installed
        // and its record made.
        const auto folder = TRY(RuntimeFolder::lock(context, target, name));
        const auto home = TRY(folder.install_package(package, ".q7-adoptium", "adoptium", progress));
        // The major is the one asked for, not one read from the version text.
        return installed_at(home, target, JavaSource::adoptium, name, assets.front().version.openjdk_version, major);
    }
    return unavailable("Adoptium has no Java of this version for this platform", target, major);
}

} // namespace

bool adoptium_available(std::uint32_t major, Target target)
{
    // Keys have the form of Target::label(). Java 16 is listed for macos-x64 but not for
    // macos-arm64, so the latter gives false, as does a platform with no entry.
    static const std::map<std::string, std::set<std::uint32_t>> adoptium_table{
        {"linux-arm32", {8, 16, 17}},         {"linux-arm64", {8, 16, 17, 21, 25}}, {"linux-x64", {8, 16, 17, 21, 25}},
        {"macos-arm64", {17, 21, 25}},        {"macos-x64", {8, 16, 17, 21, 25}},   {"windows-arm64", {21}},
        {"windows-x64", {8, 16, 17, 21, 25}}, {"windows-x86", {8, 16, 17}},
    };
    const auto majors = adoptium_table.find(target.label());
    return majors != adoptium_table.end() && majors->second.contains(major);
}

Result<std::optional<AdoptiumPackage>> find_adoptium_package(const JavaContext& context, Target target,
                                                             std::string_view image, std::uint32_t major)
{
    const Build build{major, service_os_name(target.os), adoptium_arch_name(target.arch), image};
    const auto assets = TRY(fetch_assets(context, build));
    if (assets.empty()) {
        return std::nullopt;
    }
    // The binding names the single member of Binary, so adding a field there breaks this line.
    const auto& [package] = assets.front().binary;
    // The values follow the order of AdoptiumPackage's fields. Link, checksum and name are all
    // strings, so swapping them would still compile.
    return AdoptiumPackage{package.link, package.checksum, package.name, package.size,
                           assets.front().version.openjdk_version};
}

Result<InstalledJava> install_adoptium_java(const JavaContext& context, Target target, std::uint32_t major,
                                            const ProgressReporter& progress)
{
    return install_images(context, target, major, java_images, fmt::format("adoptium-{}", major), progress);
}

Result<InstalledJava> install_adoptium_jdk(const JavaContext& context, Target target, std::uint32_t major,
                                           const ProgressReporter& progress)
{
    // The temporary array outlives the call, which is as long as the span to it is used. For major
    // 17 the folder is "adoptium-jdk-17", beside "adoptium-17".
    return install_images(context, target, major, std::array<std::string_view, 1>{"jdk"},
                          fmt::format("adoptium-jdk-{}", major), progress);
}

} // namespace q7::java
