#pragma once

// What the front end may ask an instance to be.

#include "q7-model/instance.hpp"

namespace q7::app {

struct NewInstance {
    std::string name;
    std::string mc;
    LoaderKind loader = LoaderKind::vanilla;
    std::optional<std::string> loader_version;
};
Q7_RECORD_WITH(NewInstance, (from_array), name, mc, loader, loader_version);

/// What is absent stays as it is.
struct InstancePatch {
    std::optional<std::string> name;
    /// 0 leaves it to the launcher.
    std::optional<std::uint32_t> memory_mb;
    std::optional<JavaChoice> java;
    /// One line, split at white space.
    std::optional<std::string> jvm_args;
    /// A size too small to play in, such as [0, 0], leaves it to the game.
    std::optional<WindowSize> window;
    std::optional<bool> prerelease_updates;
};
Q7_RECORD_WITH(InstancePatch, (from_array), name, memory_mb, java, jvm_args, window, prerelease_updates);

/// The record that `request` asks for, still without an id.
Result<Instance> draft_instance(const NewInstance& request);

/// After a refusal `instance` is half changed, and must not be saved.
Result<void> apply_patch(Instance& instance, const InstancePatch& patch);

} // namespace q7::app
