#pragma once

#include "q7-loader/sources.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-model/progress.hpp"
#include "q7-store/index.hpp"

namespace q7::java {
class JavaContext;
}

namespace q7::loader {

/// What installing a loader works with. It borrows for the length of one call.
struct LoaderContext {
    const meta::MetaClient& meta;
    store::FileIndex& index;
    /// For the processors of Forge's and NeoForge's installers.
    const java::JavaContext& java;
    ProgressReporter progress{};
    LoaderSources sources{};
};

struct LoaderInstall {
    /// The version to launch, which an instance keeps as its `loader_profile_id`.
    std::string version_id;
    LoaderKind kind = LoaderKind::vanilla;
    std::string loader_version;
    std::uint32_t processors_run = 0;
    /// Not started, because what they make was intact.
    std::uint32_t processors_skipped = 0;
};

} // namespace q7::loader
