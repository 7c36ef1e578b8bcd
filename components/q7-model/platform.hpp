#pragma once

#include "q7-base/enum.hpp"
#include "q7-base/error.hpp"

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
    /// The system's name for a processor that no `Arch` stands for, such as "riscv64". The architectures are then
    /// no more than a placeholder, unless `Q7_GAME_ARCH` named the game's.
    std::optional<std::string> unknown_arch;
};

/// This machine. Both architectures are the processor's unless `Q7_GAME_ARCH` or `Q7_MACHINE_ARCH` names another.
HostPlatform host_platform();
/// A machine whose system reports `machine` ("x86_64", "armv7l") and `release` ("6.1.0-18-amd64"), with the same
/// overrides.
HostPlatform host_platform(std::string_view machine, std::string_view release);

/// Fails with the reason `unknownArch` on a machine whose processor is not known, rather than have a game installed
/// for one it might not be.
Result<void> check_known_arch(const HostPlatform& host);

/// Knows the usual spellings ("amd64", "i686", "aarch64") and those of Linux ("armv7l") in any letter case.
std::optional<Arch> parse_arch(std::string_view name);

/// "linux-x64": for folder names and error details.
std::string platform_label(Os os, Arch arch);
/// "Linux x64": for the player.
std::string platform_display_label(Os os, Arch arch);

} // namespace q7
