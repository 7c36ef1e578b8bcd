#pragma once

#include "q7-meta/version_json.hpp"

namespace q7::loader {

/// Refuses a loader's profile that would start another game version than `mc` on the instance's worlds. `url` is where
/// it came from.
Result<void> check_inherits_from(const meta::VersionJson& profile, std::string_view mc, std::string_view url);

} // namespace q7::loader
