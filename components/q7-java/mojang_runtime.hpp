#pragma once

#include "q7-java/java_context.hpp"
#include "q7-model/progress.hpp"
#include "q7-store/index.hpp"

namespace q7::java {

/// Checks the runtime file by file and fetches what is missing or wrong, so an interrupted install is finished by the
/// next call. Gives the Java home.
Result<fs::path> install_mojang_runtime(const JavaContext& context, store::FileIndex& index, Target target,
                                        const MojangRuntime& runtime, const ProgressReporter& progress);

} // namespace q7::java
