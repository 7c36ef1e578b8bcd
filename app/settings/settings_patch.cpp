/*
 * Checks a patch of the settings and copies the values it holds into the settings, leaving alone
 * what is absent. Plain text is checked first, then the named choices are turned into enums, and
 * the rest is copied last. `choose` writes as soon as its own name is accepted, so after an error
 * the caller must discard the settings it passed in.
 */
#include "app/settings/settings_patch.hpp"

#include "q7-content/identifiers.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::uint32_t min_memory_mb = 512;
constexpr std::uint32_t max_memory_mb = 65536;

constexpr std::string_view languages[] = {"auto", "en", "vi", "es", "pt", "ru", "id", "th", "zh",
                                          "ja",   "ko", "fr", "de", "tr", "pl", "it", "ar"};

template <class Choice>
Result<void> choose(Choice& setting, const std::optional<std::string>& name, const char* refusal)
{
    // An absent name yields the present setting, which passes the check and is written back
    // unchanged. Only a name that was given can be refused.
    const auto chosen = name ? enum_from<Choice>(*name) : setting;
    if (!chosen) {
        return ErrorInfo(ErrorCode::other, refusal);
    }
    setting = *chosen;
    return {};
}

template <class Setting, class Value>
void take(Setting& setting, const std::optional<Value>& given)
{
    if (given) {
        setting = *given;
    }
}

} // namespace

Result<void> apply_patch(Settings& settings, const SettingsPatch& patch)
{
    // The comparison is exact, so `Dark` is refused.
    if (patch.theme && patch.theme != "dark" && patch.theme != "light") {
        return ErrorInfo(ErrorCode::other, "theme must be dark or light");
    }
    if (patch.language && std::ranges::count(languages, *patch.language) == 0) {
        return ErrorInfo(ErrorCode::other, "unsupported language").with_detail("language", *patch.language);
    }
    TRY(choose(settings.update_channel, patch.update_channel, "update channel must be stable or beta"));
    TRY(choose(settings.crash_reports, patch.crash_reports, "crash reports must be ask, always or never"));
    TRY(choose(settings.bg_mode, patch.bg_mode, "background must be off, daily or pick"));
    // Both halves are needed: `skins:a` fails on the prefix, and a bare `wallpapers:` passes it
    // but is no id.
    if (patch.bg_id && !(patch.bg_id->starts_with("wallpapers:") && content::check_hub_id(*patch.bg_id))) {
        return ErrorInfo(ErrorCode::other, "not a wallpaper").with_detail("id", *patch.bg_id);
    }

    take(settings.theme, patch.theme);
    take(settings.language, patch.language);
    take(settings.selected_instance, patch.selected_instance);
    take(settings.auto_update, patch.auto_update);
    take(settings.hide_while_playing, patch.hide_while_playing);
    take(settings.telemetry, patch.telemetry);
    take(settings.bg_id, patch.bg_id);
    // This can't go through `take`, because a given 0 has to clear the setting instead of being
    // stored.
    if (patch.default_memory_mb) {
        settings.default_memory_mb = chosen_memory_mb(*patch.default_memory_mb);
    }
    // Once set, this stays set. Naming the channel already in use counts as choosing it.
    settings.update_channel_chosen = settings.update_channel_chosen || patch.update_channel;
    return {};
}

std::optional<std::uint32_t> chosen_memory_mb(std::uint32_t given)
{
    // 100 becomes 512, 100000 becomes 65536, and 0 becomes no value.
    return given == 0 ? std::nullopt : std::optional(std::clamp(given, min_memory_mb, max_memory_mb));
}

} // namespace q7::app
