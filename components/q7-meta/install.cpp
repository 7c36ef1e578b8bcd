/*
 * Installs one version: resolves its document chain into a launch plan, fetches the planned files,
 * then the assets. `Installation` carries the state of a run, and each step adds to `result_` for
 * the next. The order matters: ARM digests must be known before the files are checked, and the
 * asset index is itself one of those files, so it can be read only afterwards. The first step that
 * fails ends the run with its error.
 */
#include "q7-meta/install.hpp"

#include "q7-base/log.hpp"
#include "q7-meta/maven.hpp"
#include "q7-meta/mirror.hpp"
#include "q7-meta/versions.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::meta {
namespace {

void add_mirror_urls(std::vector<net::FileSpec>& files, std::string_view mirror_base)
{
    for (auto& file : files) {
        // The mirror goes behind the original address, which stays at the front, where the ARM
        // digest lookup expects it. A file without an address, or one that has no mirrored form,
        // is left as it is.
        if (auto mirrored = file.urls.empty() ? std::nullopt : mirror_package_url(mirror_base, file.urls.front())) {
            file.urls.push_back(std::move(*mirrored));
        }
    }
}

/// One run of `install_version`.
class Installation {
public:
    // Client, index and options are held by reference and must outlive the object. `run` moves the
    // result out, so an object serves for one run.
    Installation(const MetaClient& client, store::FileIndex& index, const InstallOptions& options)
        : client_(client), index_(index), options_(options), shared_dir_(client.paths().shared_dir())
    {
    }

    Result<VersionInstall> run(std::string_view version_id, const Platform& platform)
    {
        options_.progress.stage(LaunchStage::meta, 0, 1);
        TRY(resolve(version_id, platform));
        options_.progress.stage(LaunchStage::meta, 1, 1);

        TRY(look_up_arm_digests());
        result_.libraries = TRY(ensure(LaunchStage::libraries, result_.plan.files));
        // This has to follow the libraries stage, which puts the index document on disk.
        if (const auto& asset_index = result_.plan.version.asset_index) {
            TRY(install_assets(asset_index->id));
        }
        options_.progress.send(DoneProgress{options_.progress.id()});
        return std::move(result_);
    }

private:
    Result<void> resolve(std::string_view version_id, const Platform& platform)
    {
        const auto start = Clock::now();
        const auto fetched = TRY(client_.fetch_version_manifest());
        const auto manifest_time = elapsed_since(start);
        auto chain = TRY(load_version_chain(client_, *fetched.manifest, version_id));
        if (log::timing_enabled()) {
            log::line("[q7-timing] install_version: manifest {} ms, resolve {} ms", manifest_time.count(),
                      (elapsed_since(start) - manifest_time).count());
        }

        const auto& config = client_.config();
        result_.offline = fetched.offline;
        // `root_id` names the version whose client jar is used, which can differ from the id asked
        // for when the document inherits from another.
        result_.plan = TRY(build_launch_plan(std::move(chain.version), chain.root_id, platform, config.repositories));
        if (config.mirror_base) {
            add_mirror_urls(result_.plan.files, *config.mirror_base);
        }
        return {};
    }

    /// No document gives the digests of the ARM jars. Their repository is asked about those that are not here, and
    /// about all of them in a full check, which could not find a damaged one otherwise.
    Result<void> look_up_arm_digests()
    {
        for (const auto& native : result_.plan.arm_natives) {
            // The search can't come up empty: the planner adds a file for a path, or finds it
            // already added, before it records the ARM native.
            auto& file = *std::ranges::find(result_.plan.files, native.path, &net::FileSpec::path);
            const bool wanted = options_.full_check || !os::is_file(shared_dir_ / file.path);
            // A digest that is already known is kept, so two libraries with the same replacement
            // jar ask once. With `verify_only` nothing is asked.
            if (!options_.verify_only && !file.hashes.sha1 && wanted) {
                auto published = fetch_published_sha1(client_.http(), file.urls.front());
                if (!published) {
                    // The jar holds native code, so it is not fetched unchecked.
                    auto error = std::move(published.error()).with_detail("library", native.library);
                    error.message = "no checksum for the ARM natives (" + error.message + ") — refusing to install";
                    return error;
                }
                file.hashes.sha1 = published->str();
            }
        }
        return {};
    }

    Result<void> install_assets(std::string_view index_id)
    {
        // The plan gets this path from `asset_index_path` too, so this is the file that the
        // libraries stage ensured.
        const auto index_file = shared_dir_ / TRY(asset_index_path(index_id));
        const auto bytes = TRY(os::read_file(index_file));
        const auto& assets = result_.asset_index.emplace(TRY(parse_asset_index(bytes, index_file.native())));

        const auto objects = TRY(plan_asset_objects(assets, client_.config().repositories.assets));
        result_.assets = TRY(ensure(LaunchStage::assets, objects));

        // The layout links from the objects folder, so it comes after `ensure`. In a `verify_only`
        // run nothing is placed and `linked_assets` stays 0.
        if ((assets.is_virtual || assets.map_to_resources) && !options_.verify_only) {
            const auto folder = shared_dir_ / TRY(virtual_assets_path(index_id));
            result_.linked_assets = TRY(lay_out_assets(assets, shared_dir_, folder, client_.http().quit_token()));
        }
        return {};
    }

    Result<store::EnsureCounts> ensure(LaunchStage stage, std::span<const net::FileSpec> files)
    {
        options_.progress.stage(stage, 0, files.size());
        // A full check becomes `no_index`, so that the record of earlier checks can't stand in for
        // hashing.
        const store::EnsureRequest request{
            .root = shared_dir_,
            .files = files,
            .progress = options_.progress,
            .no_index = options_.full_check,
            .verify_only = options_.verify_only,
        };
        const auto counts = TRY(store::ensure_files(client_.http(), index_, request));
        options_.progress.stage(stage, counts.total, counts.total);
        return counts;
    }

    const MetaClient& client_;
    store::FileIndex& index_;
    const InstallOptions& options_;
    fs::path shared_dir_;
    VersionInstall result_;
};

} // namespace

Result<VersionInstall> install_version(const MetaClient& client, store::FileIndex& index, const Platform& platform,
                                       std::string_view version_id, const InstallOptions& options)
{
    return Installation(client, index, options).run(version_id, platform);
}

} // namespace q7::meta
