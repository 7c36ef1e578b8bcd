/*
 * Fetches a modpack archive from Modrinth or CurseForge into a folder and returns the path of the
 * file. Both ways first settle on one version or file, either the one asked for or the best of the
 * project's list, and refuse it if it has no sha1 to check against. Modrinth gives an address at
 * once, so its file goes straight to the common downloader. CurseForge is asked for the file first
 * and answers with either an address or the file itself, which is then checked here.
 */
#include "q7-pack/modpack/download.hpp"

#include "q7-base/text.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/download.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/download.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::pack {
namespace {

using content::CfFile;
using content::MrVersion;

constexpr std::uint32_t cf_files_considered = 20;

Result<fs::path> download(const content::InstallContext& context, const net::FileSpec& file, const fs::path& folder)
{
    TRY(net::download_files(context.catalogs.http, {file}, folder, context.progress));
    return folder / file.path;
}

Result<MrVersion> best_modrinth_version(const content::ModrinthClient& modrinth, std::string_view project)
{
    const auto versions = TRY(content::modrinth_project_versions(modrinth, project, {}));
    if (versions.empty()) {
        return ErrorInfo(ErrorCode::not_found, "this modpack has no versions");
    }
    // The first release in the order of the list wins. When there is none, the first entry is
    // taken, whatever its type.
    const auto release = std::ranges::find(versions, "release", &MrVersion::version_type);
    return release == versions.end() ? versions.front() : *release;
}

Result<CfFile> best_cf_file(const content::CfClient& curseforge, std::uint32_t project)
{
    auto files = TRY(content::cf_mod_files(curseforge, project, {.page_size = cf_files_considered}));
    // The page is filtered after it is fetched, so the error below tells about these files, at
    // most 20, and not about the whole project.
    std::erase_if(files, std::not_fn(content::is_cf_pack_file));
    if (files.empty()) {
        return ErrorInfo(ErrorCode::not_found, "this modpack has no files");
    }
    const auto release = std::ranges::find_if(files, [](const CfFile& file) {
        return content::cf_stability(file.release_type) == content::Stability::release;
    });
    return release == files.end() ? files.front() : *release;
}

/// Without an address, which the gateway is still to give.
Result<net::FileSpec> cf_pack_spec(const CfFile& file)
{
    // Checked before the gateway is asked for the file, so that the player gets the page to
    // download it from by hand.
    if (file.blocked) {
        return ErrorInfo(ErrorCode::unsupported, "the author doesn't allow other apps to download this modpack — "
                                                 "download it from CurseForge, then import the zip")
            .with_detail("reason", "cfBlocked")
            .with_detail("page", fmt::format("{}/minecraft/modpacks/download/{}", endpoints::curseforge_site, file.id));
    }
    const auto sha1 = content::cf_file_sha1(file);
    if (!sha1) {
        return ErrorInfo(ErrorCode::parse, "CurseForge file has no sha1");
    }
    // The name is built from the numeric id alone, as in "cf-123.zip", so it needs no path check.
    // A length of 0 stands for an unknown size and is left unset, or a size check would expect an
    // empty file.
    return net::FileSpec{
        .path = RelPath::trusted(fmt::format("cf-{}.zip", file.id)),
        .size = file.file_length == 0 ? std::nullopt : std::optional(file.file_length),
        .hashes = {.sha1 = sha1, .md5 = content::cf_file_md5(file)},
    };
}

} // namespace

Result<fs::path> download_modrinth_pack(const content::InstallContext& context, std::string_view project,
                                        const std::optional<std::string>& version_id, const fs::path& folder)
{
    const auto& modrinth = context.catalogs.modrinth;
    // A given version id is looked up directly, and the project is then not used.
    const auto version =
        TRY(version_id ? content::modrinth_version(modrinth, *version_id) : best_modrinth_version(modrinth, project));
    const auto* file = version.main_file();
    if (!file) {
        return ErrorInfo(ErrorCode::not_found, "modpack version has no file");
    }
    const auto& [sha1, sha512] = file->hashes;
    if (!sha1) {
        return ErrorInfo(ErrorCode::parse, "modpack file has no sha1");
    }
    // The hash is text from the service, so the name made from it goes through the path check.
    // Lower case gives the same hash the same file name however it was written.
    const auto name = TRY(normalize_rel_path(text::to_lower(*sha1) + ".mrpack"));
    return download(context, {{file->url}, name, file->size, {.sha1 = sha1, .sha512 = sha512}}, folder);
}

Result<fs::path> download_cf_pack(const content::InstallContext& context, std::uint32_t project,
                                  std::optional<std::uint32_t> file_id, const fs::path& folder)
{
    const auto& curseforge = context.catalogs.curseforge;
    const auto file =
        TRY(file_id ? content::cf_file(curseforge, project, *file_id) : best_cf_file(curseforge, project));
    auto spec = TRY(cf_pack_spec(file));
    auto target = folder / spec.path;

    const auto answer = TRY(content::cf_download(curseforge, file.id, file.file_length, target));
    // With a redirect nothing has been saved yet: the address completes the spec, and the common
    // downloader gets the hashes and size with it.
    if (const auto* redirect = std::get_if<content::CfRedirect>(&answer)) {
        spec.urls = {redirect->url};
        return download(context, spec, folder);
    }
    // Here the gateway sent the file itself into the target, past the common downloader, so its
    // hash is worked out from the disk.
    const auto sent = TRY(net::hash_file(target));
    // An unknown size is replaced by the size received, which compares equal to itself, so the
    // sha1 alone decides then.
    if (sent.hashes.sha1 != spec.hashes.sha1 || sent.size != spec.size.value_or(sent.size)) {
        return ErrorInfo(ErrorCode::hash_mismatch, "CurseForge modpack file failed the hash check");
    }
    return target;
}

} // namespace q7::pack
