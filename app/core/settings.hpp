#pragma once

#include "q7-base/guarded.hpp"
#include "q7-base/record.hpp"

#include <functional>

namespace q7::app {

enum class UpdateChannel { stable, beta };
Q7_ENUM(UpdateChannel, stable, beta);

enum class CrashReports { ask, always, never };
Q7_ENUM(CrashReports, ask, always, never);

enum class BgMode { off, daily, pick };
Q7_ENUM(BgMode, off, daily, pick);

/// The player's preferences, as they stand in `settings.json`.
struct Settings {
    std::optional<std::string> nick;
    std::string theme = "dark";
    std::string language = "auto";
    std::optional<std::uint32_t> default_memory_mb; ///< None: chosen for each instance.
    std::optional<std::string> selected_instance;
    UpdateChannel update_channel = UpdateChannel::beta;
    bool update_channel_chosen = false;
    bool auto_update = true;
    bool hide_while_playing = true;
    CrashReports crash_reports = CrashReports::ask;
    bool telemetry = true;
    BgMode bg_mode = BgMode::off;
    std::optional<std::string> bg_id;

    bool operator==(const Settings&) const = default;
};
Q7_RECORD_WITH(Settings, (defaulted, from_array), nick, theme, language, default_memory_mb, selected_instance,
               update_channel, update_channel_chosen, auto_update, hide_while_playing, crash_reports, telemetry,
               bg_mode, bg_id);

/// What `settings.json` gave, and whether it held something that could not be read as settings.
struct StoredSettings {
    Settings settings;
    bool unreadable = false;
};
StoredSettings read_stored_settings(const fs::path& file);

/// Never fails, for a bad file must not keep the launcher from starting: a choice that this version does not know
/// takes its default, and a file that is missing or malformed gives the defaults throughout.
Settings load_settings(const fs::path& file);

/// The settings of the running launcher, kept in step with their file.
class SettingsStore {
public:
    explicit SettingsStore(fs::path file);

    Settings current() const { return current_.copy(); }

    /// Edits a copy, saves it, makes it current and returns it, all under one lock. A failure changes nothing. The
    /// first save puts an unreadable file aside as "settings.json.bad" rather than over-write what the player had.
    Result<Settings> change(const std::function<Result<void>(Settings&)>& edit);

    /// Makes `id` the instance that the Play button starts.
    Result<void> select_instance(std::string_view id);

private:
    fs::path file_;
    std::mutex changing_; ///< Apart from the lock of `current_`, so that readers never wait for the disk.
    Guarded<Settings> current_;
    bool unreadable_ = false; ///< Guarded by `changing_`.
};

} // namespace q7::app
