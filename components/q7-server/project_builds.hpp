#pragma once

// Server software whose projects publish their builds through services of their own: Mohist and Youer, Magma,
// Arclight (on GitHub) and SpongeVanilla. Every build carries a digest of its file; one without is refused.

#include "q7-server/source.hpp"

namespace q7::server {

/// Whether the source is one of these projects'.
bool is_project_source(std::string_view source);

/// The game versions that the project builds the software for, newest first.
Result<std::vector<std::string>> project_versions(const SourceContext& context, std::string_view software);

/// The project's newest build for `mc`. A version without one fails with status 404.
Result<Build> project_build(const SourceContext& context, std::string_view software, std::string_view mc);

} // namespace q7::server
