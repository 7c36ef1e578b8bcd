/*
 * Chooses the metadata services for a loader kind, a mirror before the loader's own service where
 * there is one, and encodes versions for their URLs.
 */
#include "q7-loader/sources.hpp"

#include "q7-base/text.hpp"
#include "q7-net/url.hpp"

namespace q7::loader {

std::vector<std::string> loader_meta_bases(const LoaderSources& sources, LoaderKind kind)
{
    switch (kind) {
    case LoaderKind::quilt:
        return {sources.quilt};
    case LoaderKind::legacyfabric:
        return {sources.mirror + "/legacyfabric", sources.legacy_fabric};
    case LoaderKind::babric:
        return {sources.mirror + "/babric", sources.babric};
    default:
        return {sources.fabric};
    }
}

std::string url_segment(std::string_view version)
{
    // A literal "%2B" in a version is left alone: its "%" is already "%25" here.
    return text::replace_all(net::percent_encode(version), "%2B", "+");
}

} // namespace q7::loader
