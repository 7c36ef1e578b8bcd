#pragma once

#include "q7-base/error.hpp"
#include "q7-model/platform.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace q7::java {

/// The system and the architecture that a runtime is built for.
struct Target {
    Os os = Os::linux;
    Arch arch = Arch::x64;

    /// "linux-x64"
    std::string label() const { return platform_label(os, arch); }
    bool operator==(const Target&) const = default;
};

enum class JavaSource { mojang, adoptium, system, vendor };

/// A Java that is ready to run.
struct InstalledJava {
    /// "java-runtime-gamma", "adoptium-17", "zulu-17" or "system".
    std::string name;
    /// The folder that holds "bin". Of the player's own Java only the executable is known, and this is that too.
    fs::path home;
    fs::path java;
    std::string version;
    /// "x64", "x86", "arm64" or "arm32"; of the player's own Java, anything else that it reported.
    std::string arch;
    std::uint32_t major = 0;
    JavaSource source = JavaSource::mojang;

    bool is_32_bit() const;
};

/// 8 for "1.8.0_202" and "8u202", 17 for "17.0.8".
std::optional<std::uint32_t> java_major_of(std::string_view version);

fs::path java_executable(const fs::path& home, Os os);

/// The record of a runtime that the launcher has installed in `home`.
InstalledJava installed_at(const fs::path& home, Target target, JavaSource source, std::string name,
                           std::string version, std::uint32_t major);

} // namespace q7::java
