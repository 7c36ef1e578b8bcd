#pragma once

#include "q7-java/java_context.hpp"
#include "q7-model/progress.hpp"

// Adoptium's builds, for the platforms and majors that Mojang has no runtime for.

namespace q7::java {

/// What Adoptium was known to publish when the launcher was built. Asks nobody.
bool adoptium_available(std::uint32_t major, Target target);

struct AdoptiumPackage {
    std::string url;
    std::string sha256;
    std::string filename;
    std::uint64_t size = 0;
    std::string version;
};

/// The latest build of `major` in this image ("jre" or "jdk"); nothing when Adoptium has none.
Result<std::optional<AdoptiumPackage>> find_adoptium_package(const JavaContext& context, Target target,
                                                             std::string_view image, std::uint32_t major);

/// Installs the latest build of `major`, unless it is the one that is there.
Result<InstalledJava> install_adoptium_java(const JavaContext& context, Target target, std::uint32_t major,
                                            const ProgressReporter& progress);

/// The same for the development kit, with `javac`, in a folder of its own.
Result<InstalledJava> install_adoptium_jdk(const JavaContext& context, Target target, std::uint32_t major,
                                           const ProgressReporter& progress);

} // namespace q7::java
