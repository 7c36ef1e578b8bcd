#pragma once

#include "q7-base/enum.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace q7 {

enum class Os { windows, linux, macos };
Q7_ENUM(Os, windows, linux, macos);

enum class Arch { x64, x86, arm64, arm32 };
Q7_ENUM(Arch, x64, x86, arm64, arm32);

/// A machine, as rules, natives and the choice of Java see it. They take it as a value, so any system can be tested.
struct HostPlatform {
    /// Digits and dots, such as "6.1.0"; may be empty.
    std::string os_version;
    Os os = Os::linux;
    /// What the game is run as.
    Arch game_arch = Arch::x64;
    Arch machine_arch = Arch::x64;
};

/// This machine. Both architectures are the processor's unless `Q7_GAME_ARCH` or `Q7_MACHINE_ARCH` names another.
HostPlatform host_platform();

/// Knows the usual spellings ("amd64", "i686", "aarch64") in any letter case.
std::optional<Arch> parse_arch(std::string_view name);

/// "linux-x64": for folder names and error details.
std::string platform_label(Os os, Arch arch);
/// "Linux x64": for the player.
std::string platform_display_label(Os os, Arch arch);

} // namespace q7
