/*
 * Turns the front end's requests into instance records. Creating and renaming share checked_name,
 * so both keep the same rule for names. Nothing is saved here: the caller stores the result, and
 * only if no error came back.
 */
#include "app/instances/instance_requests.hpp"

#include "app/settings/settings_patch.hpp"
#include "q7-base/text.hpp"

namespace q7::app {
namespace {

constexpr std::size_t max_name_chars = 64;
constexpr std::uint32_t min_window_width = 320;
constexpr std::uint32_t min_window_height = 240;

Result<std::string> checked_name(std::string_view given)
{
    const auto name = text::trim(given);
    // Trimmed before it is measured, so a name of spaces alone is refused. Characters are counted,
    // not bytes: 64 letters of two bytes each still fit.
    if (name.empty() || text::char_count(name) > max_name_chars) {
        return ErrorInfo::refusal("badName", "instance name must be 1–64 characters");
    }
    return std::string(name);
}

std::optional<WindowSize> chosen_window(WindowSize size)
{
    const auto [width, height] = size;
    // Both sides must reach their minimum: 320 by 240 is kept, but 1920 by 200 gives no size at
    // all.
    return width >= min_window_width && height >= min_window_height ? std::optional(size) : std::nullopt;
}

} // namespace

Result<Instance> draft_instance(const NewInstance& request)
{
    auto name = TRY(checked_name(request.name));
    const auto mc = text::trim(request.mc);
    if (mc.empty()) {
        return ErrorInfo::refusal("badVersion", "pick a game version");
    }
    auto instance = new_instance({}, std::move(name), std::string(mc));
    // A loader version sent along with vanilla is ignored.
    if (request.loader != LoaderKind::vanilla) {
        instance.loader = {request.loader, request.loader_version};
    }
    return instance;
}

Result<void> apply_patch(Instance& instance, const InstancePatch& patch)
{
    if (patch.name) {
        instance.name = TRY(checked_name(*patch.name));
    }
    if (patch.memory_mb) {
        instance.memory_mb = chosen_memory_mb(*patch.memory_mb);
    }
    // Refused before `java` is assigned, though a new name or memory size is already in
    // `instance`.
    if (patch.java && std::holds_alternative<JavaPath>(*patch.java)) {
        return ErrorInfo(ErrorCode::unsupported, "custom Java paths are not supported here yet");
    }
    instance.java = patch.java.value_or(instance.java);
    if (patch.jvm_args) {
        // Replaces the whole list. A blank line thus clears the arguments, while an absent field
        // keeps them.
        const auto arguments = text::split_unicode_whitespace(*patch.jvm_args);
        instance.jvm_args.assign(arguments.begin(), arguments.end());
    }
    if (patch.window) {
        // A size that is too small clears an earlier choice, and does not keep it.
        instance.window = chosen_window(*patch.window);
    }
    instance.prerelease_updates = patch.prerelease_updates.value_or(instance.prerelease_updates);
    return {};
}

} // namespace q7::app
