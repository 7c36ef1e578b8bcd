/*
 * Tries the architectures that a host can run, best first, and stops at the first that has both
 * the LWJGL natives and a Java. For each one a launch plan tells about the natives and a Java plan
 * about the runtime, and judge merges the two into a verdict. If none passes, the failure of the
 * first candidate that had a launch plan is reported.
 */
#include "q7-java/platform_check.hpp"

#include "q7-java/adoptium.hpp"
#include "q7-java/select.hpp"
#include "q7-meta/dotted_version.hpp"
#include "q7-meta/launch_plan.hpp"

namespace q7::java {

namespace {

struct Candidate {
    Arch arch;
    PlatformFit fit;
};

bool windows_emulates_x64(const HostPlatform& host)
{
    // Windows 11 still calls itself 10.0, so only the third number tells it from Windows 10:
    // "10.0.22631" passes and "10.0.19045" does not. A version with fewer than three numbers
    // counts as too old.
    constexpr std::uint64_t first_windows_11_build = 22000;
    const auto numbers = meta::dotted_numbers(host.os_version);
    return numbers.size() > 2 && numbers[2] >= first_windows_11_build;
}

/// The best first.
std::vector<Candidate> candidate_platforms(const HostPlatform& host)
{
    std::vector<Candidate> candidates{{host.game_arch, PlatformFit::native}};
    const auto emulate = [&](Arch arch) {
        if (arch != host.game_arch) {
            candidates.push_back({arch, PlatformFit::emulated});
        }
    };
    // A 32-bit game on 64-bit Windows tries x64 first and keeps x86 as the second choice. An arm64
    // game on Windows 11 for ARM gets arm64, x64, x86; on Windows 10 the x64 step drops out.
    if (host.os == Os::windows && host.machine_arch == Arch::x64 && host.game_arch == Arch::x86) {
        candidates.insert(candidates.begin(), {Arch::x64, PlatformFit::other_arch});
    } else if (host.os == Os::windows && host.machine_arch == Arch::arm64) {
        if (windows_emulates_x64(host)) {
            emulate(Arch::x64);
        }
        emulate(Arch::x86);
    } else if (host.os == Os::macos && host.machine_arch == Arch::arm64 && host.game_arch == Arch::arm64) {
        emulate(Arch::x64);
    }
    return candidates;
}

std::optional<JavaPlan> java_plan_for(const RuntimeIndex* index, Target target, const JavaNeed& need)
{
    // No index and an index without a match lead to the same place: Adoptium, which is asked by
    // major alone, so that plan has no component.
    if (const auto runtime = index != nullptr ? pick_runtime(*index, target, need) : std::nullopt) {
        return JavaPlan{"mojang", need.major, runtime->component, target.label(), target};
    }
    if (adoptium_available(need.major, target)) {
        return JavaPlan{"adoptium", need.major, std::nullopt, target.label(), target};
    }
    return std::nullopt;
}

PlatformCheck judge(PlatformCheck check, Candidate candidate, meta::LaunchPlan plan, std::optional<JavaPlan> java)
{
    const bool has_natives = plan.missing_lwjgl_natives.empty();
    check.missing_lwjgl_natives = std::move(plan.missing_lwjgl_natives);
    check.missing_natives = std::move(plan.missing_natives);
    // Only missing LWJGL natives rule a candidate out. Other missing natives are merely listed,
    // and both lists are filled in before this return so that a failure carries them too.
    if (!has_natives || !java) {
        check.cause = has_natives ? UnsupportedCause::java : java ? UnsupportedCause::natives : UnsupportedCause::both;
        return check;
    }
    check.substituted = plan.arm_natives.size();
    // Only a native candidate changes its fit for substituted libraries; an emulated one keeps its
    // own and just carries the count.
    check.fit =
        candidate.fit == PlatformFit::native && check.substituted != 0 ? PlatformFit::substituted : candidate.fit;
    check.arch = candidate.arch;
    // Set on success alone, which is how the caller tells that a candidate passed.
    check.java = std::move(java);
    check.cause.reset();
    return check;
}

} // namespace

PlatformCheck check_platform_support(const meta::VersionJson& version, const HostPlatform& host,
                                     const RuntimeIndex* index)
{
    const auto need = java_need_of(version);
    const PlatformCheck without_plan{
        .platform = platform_label(host.os, host.game_arch),
        .cause = UnsupportedCause::natives,
        .major = need.major,
    };
    std::optional<PlatformCheck> first_failure;
    for (const auto candidate : candidate_platforms(host)) {
        auto platform = meta::platform_of(host);
        platform.arch = candidate.arch;
        auto plan = meta::build_launch_plan(version, version.id, platform);
        // A candidate whose plan cannot be built leaves no verdict. If that happens to all of
        // them, the answer is without_plan, which blames the natives.
        if (!plan) {
            continue;
        }
        auto check =
            judge(without_plan, candidate, std::move(*plan), java_plan_for(index, {host.os, candidate.arch}, need));
        if (check.java) {
            return check;
        }
        first_failure = first_failure.value_or(std::move(check));
    }
    return first_failure.value_or(without_plan);
}

PlatformCheck check_platform_support(const JavaContext& context, const meta::VersionJson& version)
{
    // A failed fetch becomes a null index. The temporary that owns the index lives until the end
    // of this whole expression, so the raw pointer holds during the call; taken out into a
    // variable of its own it might not.
    return check_platform_support(version, context.host(), context.fetch_java_runtime_index().value_or(nullptr).get());
}

} // namespace q7::java
