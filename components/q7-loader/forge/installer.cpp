/*
 * Settles where a build's installer jar is published, keeps a local copy of it and opens that copy
 * for reading. The copy is reused while it matches the checksum file beside it, and is downloaded
 * again otherwise. It is opened last, and its parsed profile is handed on together with the URL
 * and a digest of the profile's bytes. Jar and checksum file are the state kept between runs, and
 * without the checksum file the next call downloads anew.
 */
#include "q7-loader/forge/installer.hpp"

#include "q7-base/text.hpp"
#include "q7-loader/forge/maven_versions.hpp"
#include "q7-loader/paths.hpp"
#include "q7-meta/maven.hpp"
#include "q7-net/download.hpp"
#include "q7-net/file_sha1.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

namespace q7::loader {
namespace {

Result<net::FileSpec> installer_in(std::string_view repository_dir, LoaderKind kind, std::string_view maven_version)
{
    auto name = TRY(normalize_rel_path(fmt::format("{}-{}-installer.jar", enum_name(kind), maven_version)));
    // For version 1.20.1-47.2.0 of a kind named forge, this ends in
    // "/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar".
    auto url =
        fmt::format("{0}/{1}/{2}/{1}-{2}-installer.jar", repository_dir, enum_name(kind), url_segment(maven_version));
    return net::FileSpec{.urls = {std::move(url)}, .path = std::move(name)};
}

Result<net::FileSpec> locate_installer(const LoaderContext& context, LoaderKind kind, std::string_view mc,
                                       std::string_view loader_version)
{
    // NeoForge's builds are found by the loader version alone, so `mc` plays no part. Forge's full
    // name has to be looked up in its metadata first.
    if (kind == LoaderKind::neoforge) {
        return installer_in(context.sources.neoforge_maven + "/net/neoforged", kind, loader_version);
    }
    if (!forge_has_installer(mc)) {
        return ErrorInfo(ErrorCode::not_found, "Forge for Minecraft older than 1.5.2 has no installer — not supported")
            .with_detail("mc", mc)
            .with_detail("forge", loader_version)
            .with_detail("reason", "forgeNoInstaller");
    }
    const auto maven_version = TRY(find_forge_maven_version(context.meta, context.sources, {mc, loader_version}));
    return installer_in(context.sources.forge_maven + "/net/minecraftforge", kind, maven_version);
}

fs::path checksum_path(const fs::path& jar)
{
    return os::path_with_suffix(jar, ".sha1");
}

bool matches_checksum(const fs::path& jar)
{
    const auto noted = os::read_file(checksum_path(jar));
    // An empty optional equals no string, so a jar that yields no digest doesn't match even an
    // empty note.
    return noted && net::file_sha1(jar) == text::trim(*noted);
}

/// The installer's code is run, so it goes unchecked only where the repository says that it has no digest.
Result<void> download_installer(const net::HttpClient& http, net::FileSpec file, const fs::path& dir)
{
    if (const auto published = meta::fetch_published_sha1(http, file.urls.front())) {
        file.hashes.sha1 = published->str();
    } else if (published.error().detail("status") != std::to_string(net::status::not_found)) {
        // Any other failure leaves open whether a digest exists, so it ends the attempt before the
        // jar is fetched.
        return published.error();
    }
    TRY(net::download_file(http, file, dir));

    const auto jar = dir / file.path;
    // Without a published digest, that of the file as it arrived is noted. Such a note can reveal
    // a later change to the copy, but not a download that was already bad. It is written only once
    // the download has succeeded.
    const auto sha1 = file.hashes.sha1 ? file.hashes.sha1 : net::file_sha1(jar);
    return os::write_file_atomic(checksum_path(jar), sha1.value_or(""));
}

Result<Installer> open_installer(const fs::path& path, std::string url)
{
    auto jar = TRY(Jar::open(path));
    const auto missing = ErrorInfo(ErrorCode::parse, "installer has no install_profile.json").with_detail("path", path);
    const auto bytes = TRY(jar.read("install_profile.json", missing));
    auto profile = TRY(json::parse(bytes, path.native()));
    // The digest is taken from the bytes as stored, not from the parsed value. patch_game compares
    // it to tell whether earlier work was done from this same profile.
    return Installer{std::move(jar), std::move(url), std::move(profile), Sha1::of(bytes)};
}

} // namespace

Result<Installer> fetch_installer(const LoaderContext& context, LoaderKind kind, std::string_view mc,
                                  std::string_view loader_version)
{
    const auto file = TRY(locate_installer(context, kind, mc, loader_version));
    const auto dir = installers_dir(context.meta.paths());
    const auto jar = dir / file.path;
    if (!matches_checksum(jar)) {
        TRY(download_installer(context.meta.http(), file, dir));
    }

    auto installer = open_installer(jar, file.urls.front());
    if (!installer) {
        // Without its checksum, a broken download is fetched again by the next attempt.
        (void)os::remove_file_if_exists(checksum_path(jar));
    }
    return installer;
}

} // namespace q7::loader
