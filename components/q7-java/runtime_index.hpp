#pragma once

#include "q7-base/record.hpp"
#include "q7-java/installed_java.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Mojang's list of the Java runtimes that it publishes for the game.

namespace q7::java {

struct DownloadInfo {
    std::string sha1;
    std::uint64_t size = 0;
    std::string url;
};
Q7_RECORD(DownloadInfo, sha1, size, url);

struct RuntimeVersion {
    std::string name;
    std::string released;
};
Q7_RECORD(RuntimeVersion, name, released);

struct RuntimeEntry {
    /// The list of the runtime's files.
    DownloadInfo manifest;
    RuntimeVersion version;
};
Q7_RECORD(RuntimeEntry, manifest, version);

/// By platform key, then by component.
using RuntimeIndex = std::map<std::string, std::map<std::string, std::vector<RuntimeEntry>>>;

/// The Java that a game version or a player asks for.
struct JavaNeed {
    std::uint32_t major = 0;
    /// A component of the index, preferred to any other runtime of that major.
    std::optional<std::string> component{};
};

struct MojangRuntime {
    std::string component;
    RuntimeEntry entry;
};

/// None where Mojang publishes no runtimes.
std::optional<std::string> mojang_platform_key(Target target);

/// The component that was asked for, else the latest release of the major.
std::optional<MojangRuntime> pick_runtime(const RuntimeIndex& index, Target target, const JavaNeed& need);

} // namespace q7::java
