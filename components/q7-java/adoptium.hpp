#pragma once

#include "q7-java/java_context.hpp"
#include "q7-model/progress.hpp"

// Adoptium's builds, for the platforms and majors that Mojang has no runtime for.

namespace q7::java {

/// What Adoptium was known to publish when the launcher was built. Asks nobody.
bool adoptium_available(std::uint32_t major, Target target);

/// Installs the latest build of `major`, unless it is the one that is there.
Result<InstalledJava> install_adoptium_java(const JavaContext& context, Target target, std::uint32_t major,
                                            const ProgressReporter& progress);

} // namespace q7::java
