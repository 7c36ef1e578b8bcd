/*
 * Turns a choice of Java and a game version into a Java that is ready to run. The version says
 * which major and component it needs, and the kind of choice decides the way: automatic and by
 * major share one install that tries Mojang and then Adoptium, a vendor has its own installer, and
 * a path is only probed.
 */
#include "q7-java/select.hpp"

#include "q7-base/overloaded.hpp"
#include "q7-java/adoptium.hpp"
#include "q7-java/mojang_runtime.hpp"
#include "q7-java/probe.hpp"
#include "q7-java/vendor.hpp"

namespace q7::java {

namespace {

Result<std::optional<MojangRuntime>> find_mojang_runtime(const JavaContext& context, Target target,
                                                         const JavaNeed& need)
{
    // Asked before the fetch, so that a target without a platform key neither waits for the index
    // nor fails because of it.
    if (!mojang_platform_key(target)) {
        return std::nullopt;
    }
    const auto runtimes = TRY(context.fetch_java_runtime_index());
    return pick_runtime(*runtimes, target, need);
}

Result<InstalledJava> install_from_either(const JavaContext& context, store::FileIndex& index, Target target,
                                          const JavaNeed& need, const ProgressReporter& progress)
{
    // Kept without TRY: an index that cannot be had counts as no runtime here, and its error is
    // saved for the case where Adoptium fails too.
    const auto mojang = find_mojang_runtime(context, target, need);
    if (const auto runtime = mojang.value_or(std::nullopt)) {
        // Once a Mojang runtime is picked, a failure to install it is final and Adoptium is not
        // tried.
        const auto home = TRY(install_mojang_runtime(context, index, target, *runtime, progress));
        const auto& version = runtime->entry.version.name;
        // A component picked by name is not matched against the major, so the major is read from
        // the runtime's own version, and the one asked for serves only when that cannot be read.
        return installed_at(home, target, JavaSource::mojang, runtime->component, version,
                            java_major_of(version).value_or(need.major));
    }
    auto adoptium = install_adoptium_java(context, target, need.major, progress);
    // With both sources failed, the error is Adoptium's and carries Mojang's message as a detail.
    // If the index was read but had no match, Adoptium's result goes out unchanged.
    if (!adoptium && !mojang) {
        return adoptium.error().with_detail("mojang_error", mojang.error().message);
    }
    return adoptium;
}

} // namespace

JavaNeed java_need_of(const meta::VersionJson& version)
{
    constexpr std::uint32_t legacy_major = 8;
    const auto& named = version.java_version;
    // A version that names no Java gets major 8 and the component "jre-legacy".
    return named ? JavaNeed{named->major_version, named->component} : JavaNeed{legacy_major, "jre-legacy"};
}

Result<InstalledJava> install_java_runtime(const JavaContext& context, store::FileIndex& index, Target target,
                                           const JavaNeed& need, const ProgressReporter& progress)
{
    progress.stage(LaunchStage::java, 0, 1);
    auto java = TRY(install_from_either(context, index, target, need, progress));
    // Reached only on success; after a failure the stage stays at 0 of 1.
    progress.stage(LaunchStage::java, 1, 1);
    return java;
}

Result<InstalledJava> select_java(const JavaContext& context, store::FileIndex& index, const JavaChoice& choice,
                                  const meta::VersionJson& version, std::optional<Target> target,
                                  const ProgressReporter& progress)
{
    const auto need = java_need_of(version);
    const auto checked_target = target.value_or(context.own_target());
    const Overloaded select{
        [&](const JavaAuto&) { return install_java_runtime(context, index, checked_target, need, progress); },
        [&](const JavaMajor& major) {
            // A major chosen by hand applies to this machine's own target, whatever target was
            // passed in, and names no component, so the latest release of that major is taken.
            return install_java_runtime(context, index, context.own_target(), {major.value}, progress);
        },
        [&](const JavaVendor& vendor) {
            return install_vendor_java(context, vendor.value, need.major, checked_target, progress);
        },
        [&](const JavaPath& path) -> Result<InstalledJava> {
            // The probe reports no progress itself, so the stage is opened and closed here. The
            // version's need and the target play no part in this case.
            progress.stage(LaunchStage::java, 0, 1);
            auto java = TRY(probe_java(path.value, context.http().quit_token()));
            progress.stage(LaunchStage::java, 1, 1);
            return java;
        },
    };
    return std::visit(select, choice);
}

} // namespace q7::java
