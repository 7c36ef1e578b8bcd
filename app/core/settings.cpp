/*
 * Reads the player's preferences from a JSON file and saves changes to them. The text is read,
 * parsed, cleared of unknown choices and converted; a failure at any step ends in the defaults,
 * with a flag for a file that still held something. The store loads once, when it is built. Later
 * edits work on a copy, which reaches the disk before readers can see it.
 */
#include "app/core/settings.hpp"

#include "q7-base/log.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/json_file.hpp"

namespace q7::app {
namespace {

/// Whether `member` names, under `key`, a value that `Choice` does not have.
template <class Choice>
bool is_unknown_choice(const json::Member& member, std::string_view key)
{
    // A value that is not a string is not counted as unknown; it stays, and the conversion to the
    // record decides about it.
    return member.key == key && member.value.text() && !enum_from<Choice>(*member.value.text());
}

json::Value without_unknown_choices(const json::Value& stored)
{
    if (!stored.is_object()) {
        return stored;
    }
    json::Object known(stored.members().begin(), stored.members().end());
    // With the member gone the record's own default fills in: a "bgMode" of "weekly" becomes
    // `off`, and the other settings are kept.
    std::erase_if(known, [](const json::Member& member) {
        return is_unknown_choice<UpdateChannel>(member, "updateChannel") ||
               is_unknown_choice<CrashReports>(member, "crashReports") || is_unknown_choice<BgMode>(member, "bgMode");
    });
    return known;
}

/// Whether a failed read leaves the player something to keep: a file that is there and holds anything.
bool holds_something(const Result<std::string>& text)
{
    return text ? !text->empty() : text.error().code != ErrorCode::not_found;
}

Result<Settings> read_settings(const fs::path& file, const Result<std::string>& text)
{
    if (!text) {
        return text.error();
    }
    const auto stored = TRY(json::parse(*text, file.native()));
    auto settings = TRY(json::read<Settings>(without_unknown_choices(stored), "settings"));
    // A stored channel counts only if the player chose it; otherwise "stable" in the file gives
    // way to the present default, `beta`.
    if (!settings.update_channel_chosen) {
        settings.update_channel = Settings().update_channel;
    }
    return settings;
}

/// The first free name of "settings.json.bad", "settings.json.bad-2", ... beside the file, so that nothing kept
/// earlier is replaced.
Result<fs::path> keep_aside(const fs::path& file)
{
    for (int n = 1;; ++n) {
        auto aside = os::path_with_suffix(file, n == 1 ? ".bad" : fmt::format(".bad-{}", n));
        auto renamed = os::rename_no_replace(file, aside);
        // Only a taken name moves on to the next number; another failure ends the search and goes
        // to the caller.
        if (!os::failed_with(renamed, std::errc::file_exists)) {
            TRY(std::move(renamed));
            return aside;
        }
    }
}

} // namespace

StoredSettings read_stored_settings(const fs::path& file)
{
    const auto text = os::read_file(file);
    auto settings = read_settings(file, text);
    if (settings) {
        return {std::move(*settings), false};
    }
    if (!holds_something(text)) {
        return {};
    }
    log::line("[q7] settings.json cannot be read, so the defaults hold until it is kept aside: {}",
              settings.error().to_string());
    return {Settings(), true};
}

Settings load_settings(const fs::path& file)
{
    return read_stored_settings(file).settings;
}

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file))
{
    auto stored = read_stored_settings(file_);
    *current_.lock() = std::move(stored.settings);
    unreadable_ = stored.unreadable;
}

Result<Settings> SettingsStore::change(const std::function<Result<void>(Settings&)>& edit)
{
    // Held from the copy to the save, so that two edits at once cannot lose one another's change.
    const std::scoped_lock lock(changing_);
    auto settings = current();
    TRY(edit(settings));
    if (unreadable_) {
        // A file that the player has since taken away leaves nothing to keep.
        auto aside = keep_aside(file_);
        // When the renaming fails for another reason, TRY returns here, before the write, and
        // `unreadable_` stays set for the next attempt.
        if (!os::failed_with(aside, std::errc::no_such_file_or_directory)) {
            log::line("[q7] the settings.json that could not be read is kept as {}", TRY(std::move(aside)).string());
        }
        unreadable_ = false;
    }
    TRY(os::write_json_file(file_, settings));
    *current_.lock() = settings;
    return settings;
}

Result<void> SettingsStore::select_instance(std::string_view id)
{
    TRY(change([&](Settings& settings) -> Result<void> {
        settings.selected_instance = id;
        return {};
    }));
    return {};
}

} // namespace q7::app
