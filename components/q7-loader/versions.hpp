#pragma once

#include "q7-loader/sources.hpp"
#include "q7-meta/meta_client.hpp"

#include <compare>

namespace q7::loader {

struct LoaderVersion {
    /// For Forge without the game version: "47.2.0".
    std::string version;
    bool stable = false;
    bool recommended = false;

    bool operator==(const LoaderVersion&) const = default;
};
Q7_RECORD(LoaderVersion, version, stable, recommended);

/// The versions of a loader for the game version `mc`, newest first; none for vanilla. The sources are cached, and
/// serve as they are when their hosts do not answer.
Result<std::vector<LoaderVersion>> list_loader_versions(const meta::MetaClient& client, LoaderKind kind,
                                                        std::string_view mc, const LoaderSources& sources = {});

/// By their numbers; then a version without a suffix is the newer; then by the numbers in the suffixes.
std::strong_ordering compare_loader_versions(std::string_view a, std::string_view b);

} // namespace q7::loader
