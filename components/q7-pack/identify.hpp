#pragma once

#include "q7-content/modrinth/client.hpp"
#include "q7-model/instance.hpp"

#include <span>

namespace q7::pack {

/// Neither stops an install: the files work without being known.
struct IdentifyFailures {
    std::optional<ErrorInfo> versions;
    std::optional<ErrorInfo> slugs;
};

/// Gives each entry whose SHA-1 Modrinth knows its project, version and slug, so that it can be updated and shared.
IdentifyFailures identify_on_modrinth(const content::ModrinthClient& modrinth, std::span<InstalledContent> entries);

} // namespace q7::pack
