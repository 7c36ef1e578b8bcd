#pragma once

// The versions and builds of each server software, read from its own public services. The source service's client
// reaches these only through `answer_from_public_sources`.

#include "q7-server/source.hpp"

namespace q7::server {

/// Whether the launcher can answer for this source by itself.
bool built_without_service(std::string_view source);

/// The game versions of a software kind, newest first.
Result<std::vector<std::string>> public_versions(const SourceContext& context, std::string_view software);

/// The build for `mc`: the newest one, or for a mod loader its recommended, else its newest stable loader and
/// installer. A software that has no build for `mc` fails with status 404.
Result<Build> public_build(const SourceContext& context, std::string_view software, std::string_view mc);

/// An error of status 404, as a service that has no answer gives.
ErrorInfo no_public_answer(std::string_view what);

} // namespace q7::server
