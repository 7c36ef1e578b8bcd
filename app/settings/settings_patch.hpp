#pragma once

#include "app/core/settings.hpp"

namespace q7::app {

/// A change of the settings: what is absent stays as it is. Choices arrive as text, to be refused in words.
struct SettingsPatch {
    std::optional<std::string> theme;
    std::optional<std::string> language;
    std::optional<std::uint32_t> default_memory_mb; ///< 0: automatic.
    std::optional<std::string> selected_instance;
    std::optional<std::string> update_channel;
    std::optional<bool> auto_update;
    std::optional<bool> hide_while_playing;
    std::optional<std::string> crash_reports;
    std::optional<bool> telemetry;
    std::optional<std::string> bg_mode;
    std::optional<std::string> bg_id;
};
Q7_RECORD_WITH(SettingsPatch, (from_array), theme, language, default_memory_mb, selected_instance, update_channel,
               auto_update, hide_while_playing, crash_reports, telemetry, bg_mode, bg_id);

/// Stops at the first value that it refuses.
Result<void> apply_patch(Settings& settings, const SettingsPatch& patch);

/// A heap size as the player gave it: 0 means automatic, and any other is brought into the range that Java can use.
std::optional<std::uint32_t> chosen_memory_mb(std::uint32_t given);

} // namespace q7::app
