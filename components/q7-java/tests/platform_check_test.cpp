/*
 * Builds small versions with chosen LWJGL natives and checks which architecture and which Java the
 * platform check settles on. The first test fixes the JSON form of the answer and the order of the
 * sources; the second runs a table of hosts through the same check.
 */
#include "q7-base/text.hpp"
#include "q7-java/platform_check.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace q7::java {
namespace {

/// A version whose LWJGL has only these `classifiers` of natives.
meta::VersionJson version_with(std::uint32_t major, const std::vector<std::string>& classifiers)
{
    // The client download is needed for a plan at all; the last check of this file shows what its
    // absence gives.
    meta::VersionJson version{
        .id = "1.20",
        .downloads = {{{"client", {.url = "https://host/client.jar"}}}},
        .java_version = meta::JavaVersion{"gamma", major},
    };
    for (const auto& classifier : classifiers) {
        const meta::Download jar{.url = "https://host/" + classifier};
        // The system is the second part of the classifier: "natives-windows-x86" gives "windows".
        // For macOS the rule uses the name "osx" instead.
        const std::string system(classifier == "natives-macos" ? "osx" : text::split(classifier, "-")[1]);
        // Each library is bound to its system by a rule, so one version can hold the natives of
        // several and a host sees just its own.
        version.libraries.push_back({
            .name = "org.lwjgl:lwjgl:3.9.9:" + classifier,
            .downloads = meta::LibDownloads{jar},
            .rules = {{.os = meta::OsRule{system}}},
        });
    }
    return version;
}

TEST(PlatformCheck, PrefersMojangsJavaAndGoesOnTheWire)
{
    // An entry with empty fields will do, since its presence under the component that the version
    // names decides for Mojang.
    const RuntimeIndex index{{"linux", {{"gamma", {RuntimeEntry{}}}}}};
    const auto version = version_with(17, {"natives-linux"});
    EXPECT_EQ(json::compact(check_platform_support(version, {}, &index)),
              R"({"status":"native","platform":"linux-x64","execArch":"x64",)"
              R"("java":{"source":"mojang","major":17,"component":"gamma","target":"linux-x64"},"reason":null,)"
              R"("javaMajor":17,"missingNatives":[],"substitutedNatives":0,"skippedNatives":[]})");
    // Without an index Mojang's offer is unknown, and the plan turns to Adoptium.
    EXPECT_EQ(check_platform_support(version, {}, nullptr).java->provider, "adoptium");
}

TEST(PlatformCheck, TriesTheArchitecturesThatTheMachineCanRun)
{
    // Windows has natives without an architecture in their name and others for x86, but none for
    // arm64; macOS and Linux have one classifier each.
    const std::vector<std::string> all{"natives-windows", "natives-windows-x86", "natives-macos", "natives-linux"};
    const struct {
        HostPlatform host;
        std::uint32_t major;
        std::string_view outcome;
    } cases[] = {
        {{"10.0.22631", Os::windows, Arch::arm64, Arch::arm64}, 17, "emulated x64"},
        {{"10.0.19045", Os::windows, Arch::arm64, Arch::arm64}, 17, "emulated x86"},
        {{"10.0", Os::windows, Arch::arm64, Arch::arm64}, 21, "unsupported natives"},
        {{"10.0.19045", Os::windows, Arch::x86, Arch::x64}, 17, "otherArch x64"},
        {{"14.0", Os::macos, Arch::arm64, Arch::arm64}, 8, "emulated x64"},
        {{"6.1", Os::linux, Arch::x64, Arch::x64}, 11, "unsupported java"},
        {{"6.1", Os::linux, Arch::x86, Arch::x64}, 17, "unsupported both"},
    };
    for (const auto& [host, major, outcome] : cases) {
        const auto check = check_platform_support(version_with(major, all), host, nullptr);
        // The outcome is the fit followed by the architecture, or by the cause where there is no
        // architecture to run.
        EXPECT_EQ(
            fmt::format("{} {}", enum_name(check.fit), check.arch ? enum_name(*check.arch) : enum_name(*check.cause)),
            outcome)
            << host.os_version;
    }
    EXPECT_EQ(check_platform_support({}, {}, nullptr).cause, UnsupportedCause::natives) << "no client jar, so no plan";
}

} // namespace
} // namespace q7::java
