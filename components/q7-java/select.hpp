#pragma once

#include "q7-java/java_context.hpp"
#include "q7-meta/version_json.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/progress.hpp"
#include "q7-store/index.hpp"

// Finding the Java to run something with. The machine is never searched for one.

namespace q7::java {

/// What the version names; Java 8 for one from before versions named theirs.
JavaNeed java_need_of(const meta::VersionJson& version);

/// Mojang's runtime, or Adoptium's build where Mojang has none or its index cannot be had. Only what is missing or
/// wrong is fetched, and installs of the same runtime take turns.
Result<InstalledJava> install_java_runtime(const JavaContext& context, store::FileIndex& index, Target target,
                                           const JavaNeed& need, const ProgressReporter& progress);

/// The Java that an instance's choice means for `version`, installed if need be. `target` is what the platform check
/// chose, if it was made. A choice that fails is never replaced by another.
Result<InstalledJava> select_java(const JavaContext& context, store::FileIndex& index, const JavaChoice& choice,
                                  const meta::VersionJson& version, std::optional<Target> target,
                                  const ProgressReporter& progress);

} // namespace q7::java
