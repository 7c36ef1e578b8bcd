#pragma once

#include "q7-base/time.hpp"
#include "q7-java/installed_java.hpp"

#include <stop_token>

namespace q7::java {

/// Runs the Java executable that a player named, to learn its version and architecture. One that does not answer
/// within `limit` is killed.
Result<InstalledJava> probe_java(const fs::path& path, const std::stop_token& stop, Duration limit = 30s);

} // namespace q7::java
