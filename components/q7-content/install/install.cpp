/*
 * Runs an install from end to end. The three catalog entry points differ only in the chooser that
 * they hand to the local `install`, which loads the instance, gets a root version, plans what goes
 * with it and passes the plan to `carry_out`. That fetches the planned files, commits those it got
 * and reports the rest as files to download by hand. `adopt_manual_file` takes up such a file
 * later: it checks the download against what was wanted and commits it through the same
 * `commit_files`.
 */
#include "q7-content/install/install.hpp"

#include "q7-base/text.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/install/fetch.hpp"
#include "q7-content/lists.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

namespace q7::content {
namespace {

using Choose = std::function<Result<InstallVersion>(const Instance&)>;

// Each step returns its failure at once, so nothing is planned without a root version and nothing
// is fetched without a whole plan. `choose` is called before this returns, which is why the
// callers' lambdas may capture their arguments by reference.
Result<InstallOutcome> install(const InstallContext& context, std::string_view instance_id,
                               const InstallOptions& options, const Choose& choose)
{
    // Without counts, because the number of files is known only once the plan is made; `carry_out`
    // reports them.
    context.progress.stage(LaunchStage::content);
    const auto instance = TRY(context.instances.load(instance_id));
    auto root = TRY(choose(instance));
    auto plan = TRY(plan_install(context, instance, std::move(root)));
    return carry_out(context, instance_id, std::move(plan), options);
}

// A template because the details are either two sizes or two hash strings; `want` and `got` must
// have the same type.
template <class Value>
ErrorInfo wrong_file(ErrorCode code, std::string_view what, const Value& want, const Value& got)
{
    return ErrorInfo(code, fmt::format("this isn't the right file ({} differs)", what))
        .with_detail("reason", "cfWrongFile")
        .with_detail("want", want)
        .with_detail("got", got);
}

} // namespace

Result<InstallOutcome> install_project_version(const InstallContext& context, std::string_view instance_id,
                                               std::string_view project, const std::optional<std::string>& version_id,
                                               const InstallOptions& options)
{
    return install(context, instance_id, options, [&](const Instance& instance) {
        return choose_modrinth_version(context.catalogs.modrinth, instance, project, version_id);
    });
}

Result<InstallOutcome> install_cf_project(const InstallContext& context, std::string_view instance_id,
                                          std::uint32_t project, std::optional<std::uint32_t> file_id,
                                          const InstallOptions& options)
{
    return install(context, instance_id, options, [&](const Instance& instance) {
        return choose_cf_version(context.catalogs.curseforge, instance, project, file_id);
    });
}

Result<InstallOutcome> install_hub_entry(const InstallContext& context, std::string_view instance_id,
                                         std::string_view entry_id, const std::optional<std::string>& md5,
                                         const InstallOptions& options)
{
    return install(context, instance_id, options, [&](const Instance& instance) {
        return choose_hub_version(context.catalogs, instance, entry_id, md5);
    });
}

Result<InstallOutcome> carry_out(const InstallContext& context, std::string_view instance_id, InstallPlan plan,
                                 const InstallOptions& options)
{
    std::vector<InstallVersion> versions;
    // The loop below pairs `sources[index]` with `plan.files[index]`, so the versions have to be
    // handed over in the plan's order.
    std::ranges::transform(plan.files, std::back_inserter(versions), &PlannedFile::version);
    context.progress.stage(LaunchStage::content, 0, versions.size());
    const auto sources = TRY(fetch_versions(context, versions));

    std::vector<PlannedFile> stored;
    std::vector<ContentSource> origins;
    std::vector<CfManualFile> manual;
    for (std::size_t index = 0; index < sources.size(); ++index) {
        // `stored` and `origins` grow together and so share their indexes. If the second of three
        // files has no source, both hold the first and the third, and `manual` holds the second.
        if (sources[index]) {
            stored.push_back(std::move(plan.files[index]));
            origins.push_back(*sources[index]);
        } else {
            manual.push_back(manual_file_of(plan.files[index]));
        }
    }
    // Runs even when some files are left to the player, so that one blocked file does not hold
    // back the others.
    auto committed = TRY(commit_files(context, instance_id, stored, options));
    context.progress.stage(LaunchStage::content, versions.size(), versions.size());
    append(plan.notes, std::move(committed.notes));
    // `origins` has an entry for each fetched file, also for one that the commit leaves out, so
    // its indexes need not match those of `files`.
    return InstallOutcome{std::move(committed.files), std::move(plan.notes), std::move(manual), std::move(origins)};
}

// What is not known becomes 0 or an empty string. A size of 0 makes `adopt_manual_file` skip its
// size check, whereas the SHA-1 is compared in every case.
CfManualFile manual_file_of(const PlannedFile& planned)
{
    const auto& version = planned.version;
    return {
        .mod_id = parse_cf_id(version.project.id).value_or(0),
        .file_id = parse_cf_id(version.version_id).value_or(0),
        .project_name = version.title,
        .file_name = version.file.path.str(),
        .size = version.file.size.value_or(0),
        .sha1 = version.file.hashes.sha1.value_or(""),
        .download_page_url = version.page_url,
        .content_type = version.kind,
        .dependency = planned.dependency,
    };
}

Result<RelPath> adopt_manual_file(const InstallContext& context, std::string_view instance_id,
                                  const CfManualFile& wanted, const fs::path& downloaded)
{
    // The cheap checks come first: a bad name or a wrong size is refused before the file is copied
    // into the store.
    auto name = TRY(check_file_name(wanted.file_name));
    const auto size = TRY(os::file_info(downloaded)).size;
    if (wanted.size != 0 && size != wanted.size) {
        return wrong_file(ErrorCode::size_mismatch, "size", wanted.size, size);
    }
    // Claimed, so that it stays until it is linked.
    const auto stored = TRY(context.objects.add(downloaded, context.catalogs.http.quit_token(), store::GoodCopy::keep,
                                                context.claims.get()));
    const auto sha1 = stored.sha1.str();
    // The same hash may be written in capital or small hex digits, so case must not decide.
    if (!text::equals_ignore_case(sha1, wanted.sha1)) {
        return wrong_file(ErrorCode::hash_mismatch, "hash", wanted.sha1, sha1);
    }
    PlannedFile planned;
    planned.version.project = {.source = ContentSource::curse_forge, .id = std::to_string(wanted.mod_id)};
    planned.version.version_id = std::to_string(wanted.file_id);
    planned.version.kind = wanted.content_type;
    // Uses the hash that the store gave rather than the wanted one, which may differ from it in
    // case.
    planned.version.file = {.path = std::move(name), .hashes = {.sha1 = sha1}};
    // With neither `dependency` nor `updates` set, none of the grounds that `PlannedFile` gives
    // for leaving a file out applies, and `front()` relies on the one file being in the result.
    return TRY(commit_files(context, instance_id, {&planned, 1}, {.mode = InstallMode::update})).files.front().file;
}

} // namespace q7::content
