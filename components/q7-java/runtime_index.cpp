/*
 * Finds a runtime in Mojang's index. A fixed table turns the target into the index's platform key;
 * below that key the component asked for is tried first, and the others are searched by Java major
 * only when it is absent or has no entries. A lookup that finds nothing gives an empty result, not
 * an error.
 */
#include "q7-java/runtime_index.hpp"

#include <algorithm>
#include <array>

namespace q7::java {

namespace {

struct PlatformKey {
    Target target;
    const char* key;
};

// A target without a row, such as Linux on arm64, has no key and so no runtime.
constexpr std::array platform_keys{
    PlatformKey{{Os::windows, Arch::x64}, "windows-x64"},     PlatformKey{{Os::windows, Arch::x86}, "windows-x86"},
    PlatformKey{{Os::windows, Arch::arm64}, "windows-arm64"}, PlatformKey{{Os::linux, Arch::x64}, "linux"},
    PlatformKey{{Os::linux, Arch::x86}, "linux-i386"},        PlatformKey{{Os::macos, Arch::x64}, "mac-os"},
    PlatformKey{{Os::macos, Arch::arm64}, "mac-os-arm64"},
};

std::optional<MojangRuntime> pick_runtime_by_major(const RuntimeIndex::mapped_type& components, std::uint32_t major)
{
    std::optional<MojangRuntime> latest;
    for (const auto& [component, entries] : components) {
        // These are passed over only in the search by major; pick_runtime can still give one that
        // is asked for by name.
        if (component.ends_with("-snapshot") || component == "minecraft-java-exe") {
            continue;
        }
        for (const auto& entry : entries) {
            // The release times are compared as text, which puts the later one last as long as
            // they share one format with the year first. On a tie the entry found first stays.
            if (java_major_of(entry.version.name) == major &&
                (!latest || entry.version.released > latest->entry.version.released)) {
                latest = {component, entry};
            }
        }
    }
    return latest;
}

} // namespace

std::optional<std::string> mojang_platform_key(Target target)
{
    const auto* row = std::ranges::find(platform_keys, target, &PlatformKey::target);
    return row == platform_keys.end() ? std::nullopt : std::optional<std::string>(row->key);
}

std::optional<MojangRuntime> pick_runtime(const RuntimeIndex& index, Target target, const JavaNeed& need)
{
    const auto key = mojang_platform_key(target);
    if (!key || !index.contains(*key)) {
        return std::nullopt;
    }
    const auto& components = index.at(*key);
    const auto named = need.component ? components.find(*need.component) : components.end();
    // A component may be listed with an empty list, and front must not be called on that.
    if (named != components.end() && !named->second.empty()) {
        return MojangRuntime{named->first, named->second.front()};
    }
    return pick_runtime_by_major(components, need.major);
}

} // namespace q7::java
