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
    /// What the game is run as: what the launcher itself runs as, unless `Q7_GAME_ARCH` names another.
    Arch game_arch = Arch::x64;
    /// The processor as the kernel reports it, unless `Q7_MACHINE_ARCH` names another. It may differ from
    /// `game_arch`: a 32-bit system on a 64-bit processor, or a 32-bit personality such as `setarch i686` gives.
    Arch machine_arch = Arch::x64;
    /// The system's name for the processor, such as "riscv64", when the launcher was built for one that no `Arch`
    /// stands for. `game_arch` is then no more than a placeholder, unless `Q7_GAME_ARCH` named it.
    std::optional<std::string> unknown_arch;
};

/// The architecture that this launcher was built for; nothing for one that no `Arch` stands for.
std::optional<Arch> build_arch();

/// This machine, as this launcher sees it.
HostPlatform host_platform();
/// A machine whose kernel reports `machine` ("x86_64", "armv7l") and `release` ("6.1.0-18-amd64"), running a
/// launcher built for `built_for`, with the same overrides.
HostPlatform host_platform(std::string_view machine, std::string_view release, std::optional<Arch> built_for);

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
