#include "q7-model/platform.hpp"

#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace q7 {
namespace {

struct Spelling {
    std::string_view name;
    Arch arch;
};

constexpr auto spellings = std::to_array<Spelling>({
    {"x64", Arch::x64},
    {"amd64", Arch::x64},
    {"x86_64", Arch::x64},
    {"x86", Arch::x86},
    {"x32", Arch::x86},
    {"i386", Arch::x86},
    {"i686", Arch::x86},
    {"arm64", Arch::arm64},
    {"aarch64", Arch::arm64},
    {"arm", Arch::arm32},
    {"arm32", Arch::arm32},
    {"armv7", Arch::arm32},
    {"armhf", Arch::arm32},
});

Arch arch_from_env(std::string_view variable, Arch otherwise)
{
    return parse_arch(os::env(variable).value_or("")).value_or(otherwise);
}

/// "6.1.0" of "6.1.0-18-amd64".
std::string leading_version(std::string_view release)
{
    return std::string(text::trim_end(release.substr(0, release.find_first_not_of("0123456789.")), "."));
}

} // namespace

HostPlatform host_platform()
{
    const auto system = os::system_info();
    const auto native = parse_arch(system.machine).value_or(Arch::x64);
    return {
        .os_version = leading_version(system.release),
        .os = Os::linux,
        .game_arch = arch_from_env("Q7_GAME_ARCH", native),
        .machine_arch = arch_from_env("Q7_MACHINE_ARCH", native),
    };
}

std::optional<Arch> parse_arch(std::string_view name)
{
    const auto* found = std::ranges::find(spellings, text::to_lower(text::trim(name)), &Spelling::name);
    return found == spellings.end() ? std::nullopt : std::optional(found->arch);
}

std::string platform_label(Os os, Arch arch)
{
    return fmt::format("{}-{}", enum_name(os), enum_name(arch));
}

std::string platform_display_label(Os os, Arch arch)
{
    static constexpr std::array systems{"Windows", "Linux", "macOS"};
    static constexpr std::array processors{"x64", "32-bit (x86)", "ARM64", "ARM 32-bit"};
    static constexpr std::array mac_processors{"Intel", "32-bit (x86)", "Apple Silicon", "ARM 32-bit"};

    const auto& names = os == Os::macos ? mac_processors : processors;
    return fmt::format("{} {}", systems.at(std::to_underlying(os)), names.at(std::to_underlying(arch)));
}

} // namespace q7
