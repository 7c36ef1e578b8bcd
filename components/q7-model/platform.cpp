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
    // What Linux calls the processor of a 32-bit user space, on a 64-bit processor too.
    {"armv6l", Arch::arm32},
    {"armv7l", Arch::arm32},
    {"armv8l", Arch::arm32},
});

std::optional<Arch> arch_from_env(std::string_view variable)
{
    return parse_arch(os::env(variable).value_or(""));
}

/// "6.1.0" of "6.1.0-18-amd64".
std::string leading_version(std::string_view release)
{
    return std::string(text::trim_end(release.substr(0, release.find_first_not_of("0123456789.")), "."));
}

} // namespace

std::optional<Arch> build_arch()
{
#if defined(__x86_64__)
    return Arch::x64;
#elif defined(__i386__)
    return Arch::x86;
#elif defined(__aarch64__)
    return Arch::arm64;
#elif defined(__arm__)
    return Arch::arm32;
#else
    return std::nullopt;
#endif
}

HostPlatform host_platform()
{
    const auto system = os::system_info();
    return host_platform(system.machine, system.release, build_arch());
}

HostPlatform host_platform(std::string_view machine, std::string_view release, std::optional<Arch> built_for)
{
    const auto game = arch_from_env("Q7_GAME_ARCH").or_else([&] { return built_for; });
    const auto game_arch = game.value_or(Arch::x64);
    return {
        .os_version = leading_version(release),
        .os = Os::linux,
        .game_arch = game_arch,
        .machine_arch =
            arch_from_env("Q7_MACHINE_ARCH").or_else([&] { return parse_arch(machine); }).value_or(game_arch),
        .unknown_arch = game ? std::nullopt : std::optional<std::string>(machine),
    };
}

Result<void> check_known_arch(const HostPlatform& host)
{
    if (!host.unknown_arch) {
        return {};
    }
    return ErrorInfo(ErrorCode::unsupported,
                     fmt::format("this computer's processor ({}) is not one the launcher knows", *host.unknown_arch))
        .with_detail("reason", "unknownArch")
        .with_detail("arch", *host.unknown_arch);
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
