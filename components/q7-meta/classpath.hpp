#pragma once

#include "q7-base/error.hpp"
#include "q7-model/platform.hpp"

#include <span>

namespace q7::meta {

std::string_view classpath_separator(Os os);

/// The value of Java's "-cp". Java has no way to escape the separator, so a path that holds it is refused.
Result<std::string> join_classpath(std::span<const fs::path> jars, Os os);

} // namespace q7::meta
