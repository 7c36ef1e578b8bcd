/*
 * Judges jars of native code by the classifier in their coordinate, and for older libraries by the
 * library's name. An architecture suffix settles the matter where there is one; a natives
 * classifier without one is generic, and is read together with its sibling jars or the platform.
 * For ARM Linux a fixed table turns a generic LWJGL coordinate into that of an ARM build.
 */
#include "q7-meta/natives.hpp"

#include "q7-base/text.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace q7::meta {
namespace {

constexpr std::string_view natives_prefix = "natives-";

struct ArchSuffix {
    std::string_view text;
    Arch arch;
};

constexpr std::array<ArchSuffix, 4> arch_suffixes{{
    {"-arm64", Arch::arm64},
    {"-aarch64", Arch::arm64},
    {"-arm32", Arch::arm32},
    {"-x86", Arch::x86},
}};

/// A version of LWJGL that the game uses, and those of its modules that Maven Central has for ARM Linux.
struct ArmBuilds {
    // The version as the game's documents spell it, and the key of the lookup, so each may stand
    // in the table just once.
    std::string_view version;
    /// Differs where Mojang ships a patched build.
    std::string_view upstream_version;
    // Separated by spaces and split at lookup.
    std::string_view artifacts;
};

constexpr std::array<ArmBuilds, 7> arm_natives_table{{
    {"3.3.1", "3.3.1", "lwjgl lwjgl-glfw lwjgl-jemalloc lwjgl-openal lwjgl-opengl lwjgl-stb lwjgl-tinyfd"},
    {"3.3.2", "3.3.2", "lwjgl lwjgl-glfw lwjgl-jemalloc lwjgl-openal lwjgl-opengl lwjgl-stb lwjgl-tinyfd"},
    {"3.3.3", "3.3.3",
     "lwjgl lwjgl-freetype lwjgl-glfw lwjgl-jemalloc lwjgl-openal lwjgl-opengl lwjgl-stb lwjgl-tinyfd"},
    {"3.4.1", "3.4.1",
     "lwjgl lwjgl-glfw lwjgl-jemalloc lwjgl-openal lwjgl-opengl lwjgl-shaderc lwjgl-spvc lwjgl-stb lwjgl-tinyfd "
     "lwjgl-vma"},
    {"3.4.1-mojang-2.15.0.3", "3.4.1", "lwjgl-freetype"},
    {"3.4.3", "3.4.3",
     "lwjgl lwjgl-jemalloc lwjgl-openal lwjgl-opengl lwjgl-sdl lwjgl-shaderc lwjgl-spvc lwjgl-stb lwjgl-vma"},
    {"3.4.3-mojang-2.15.0", "3.4.3", "lwjgl-freetype"},
}};

// "natives-macos-arm64" gives arm64, and "natives-linux" gives nothing. The dash belongs to each
// suffix, and the match is at the very end, so "-x86_64" is not taken for "-x86".
std::optional<Arch> named_arch(std::string_view classifier)
{
    const auto suffix =
        std::ranges::find_if(arch_suffixes, [&](const auto& s) { return classifier.ends_with(s.text); });
    return suffix == arch_suffixes.end() ? std::nullopt : std::optional(suffix->arch);
}

} // namespace

bool wrong_arch_natives(const Coordinate& name, Arch arch, const std::unordered_set<std::string_view>& all_names)
{
    if (!name.classifier.starts_with(natives_prefix)) {
        return false;
    }
    // A suffix decides alone, whatever siblings there are.
    if (const auto made_for = named_arch(name.classifier)) {
        return *made_for != arch;
    }
    // A generic jar is wrong only if a better one is listed. For arm64, "natives-windows" is wrong
    // when the same library also has "natives-windows-arm64"; with no such sibling it is kept.
    return all_names.contains(
        fmt::format("{}:{}:{}:{}-{}", name.group, name.artifact, name.version, name.classifier, enum_name(arch)));
}

bool is_x64_natives(const Coordinate& name)
{
    // "natives-macos-patch" suits every Mac.
    return name.classifier.starts_with(natives_prefix) && !name.classifier.ends_with("-patch") &&
           !named_arch(name.classifier);
}

std::optional<std::string> arm_replacement(const Coordinate& name, const Platform& platform)
{
    const bool arm_linux = platform.os == Os::linux && (platform.arch == Arch::arm64 || platform.arch == Arch::arm32);
    if (!arm_linux || name.group != "org.lwjgl" || name.classifier != "natives-linux") {
        return std::nullopt;
    }
    const auto builds = std::ranges::find(arm_natives_table, name.version, &ArmBuilds::version);
    // Whole words are compared, so "lwjgl" is not found by way of "lwjgl-glfw". At 3.3.1
    // "lwjgl-freetype" is not listed and gets no replacement.
    if (builds == arm_natives_table.end() ||
        std::ranges::count(text::split_whitespace(builds->artifacts), name.artifact) == 0) {
        return std::nullopt;
    }
    return fmt::format("{}:{}:{}:{}-{}", name.group, name.artifact, builds->upstream_version, name.classifier,
                       enum_name(platform.arch));
}

bool natives_map_serves(std::string_view library_name, const Platform& platform)
{
    // x64 is always served and ARM never is; only x86 depends on the system and the library.
    if (platform.arch != Arch::x86) {
        return platform.arch == Arch::x64;
    }
    // The colon ends the group, so a group that merely starts with the same letters does not
    // count.
    const bool has_32_bit_linux_code =
        library_name.starts_with("org.lwjgl.lwjgl:") || library_name.starts_with("net.java.jinput:");
    return platform.os == Os::windows || (platform.os == Os::linux && has_32_bit_linux_code);
}

} // namespace q7::meta
