#include "app/core/settings.hpp"

#include "q7-os/json_file.hpp"

namespace q7::app {
namespace {

/// Whether `member` names, under `key`, a value that `Choice` does not have.
template <class Choice>
bool is_unknown_choice(const json::Member& member, std::string_view key)
{
    return member.key == key && member.value.text() && !enum_from<Choice>(*member.value.text());
}

json::Value without_unknown_choices(const json::Value& stored)
{
    if (!stored.is_object()) {
        return stored;
    }
    json::Object known(stored.members().begin(), stored.members().end());
    std::erase_if(known, [](const json::Member& member) {
        return is_unknown_choice<UpdateChannel>(member, "updateChannel") ||
               is_unknown_choice<CrashReports>(member, "crashReports") || is_unknown_choice<BgMode>(member, "bgMode");
    });
    return known;
}

} // namespace

Settings load_settings(const fs::path& file)
{
    const auto stored = os::read_json_file(file).value_or(json::Value());
    auto settings = json::read<Settings>(without_unknown_choices(stored), "settings").value_or(Settings());
    if (!settings.update_channel_chosen) {
        settings.update_channel = Settings().update_channel;
    }
    return settings;
}

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)), current_(load_settings(file_)) {}

Result<Settings> SettingsStore::change(const std::function<Result<void>(Settings&)>& edit)
{
    const std::scoped_lock lock(changing_);
    auto settings = current();
    TRY(edit(settings));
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
