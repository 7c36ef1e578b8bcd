/*
 * Builds the text a player can paste when asking for help, and the redactor that cleans it.
 * diagnosis_text gathers the launcher, game, Java, mods, last crash and log tail in plain form,
 * and support_text passes the finished text through report_redactor. The redactor starts from what
 * the system tells about itself, then learns the data directory, player names and, for an
 * instance, its server and world names. Sources of names that cannot be read are passed over,
 * while a missing instance or log ends the text with an error.
 */
#include "app/diag/support_text.hpp"

#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/instances/last_log.hpp"
#include "app/worlds/server_lists.hpp"
#include "q7-auth/account_store.hpp"
#include "q7-base/text.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-model/product.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "q7-store/instances.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>

namespace q7::app {

namespace {

constexpr std::size_t listed_worlds = 200;
constexpr std::size_t log_lines = 3000;

/// "play.example.net:25565" is the server "play.example.net".
std::string_view host_of(std::string_view address)
{
    // A colon counts as a port's when digits alone follow it. With no colon, or with letters after
    // the last one, the address comes back whole.
    const auto colon = address.rfind(':');
    const bool port = colon != std::string_view::npos && std::ranges::all_of(address.substr(colon + 1), text::is_digit);
    return port ? address.substr(0, colon) : address;
}

// The two sources are independent: an instance that cannot be loaded still has its worlds listed,
// since their folder follows from the id.
void add_instance_names(AppState& app, diag::Redactor& redactor, const std::string& id)
{
    if (const auto instance = app.instances().load(id)) {
        for (const auto& server : read_servers(app, *instance).value_or(std::vector<world::ServerEntry>())) {
            redactor.add_literal(server.name, "<server>");
            // The address is added without its port, so that the host is also found where the log
            // writes it alone or with another port.
            redactor.add_literal(host_of(server.ip), "<server>");
        }
    }
    const auto saves = os::list_dir(app.paths().game_dir(id) / "saves").value_or(std::vector<os::DirEntry>());
    // The cap bounds the number of literals the redactor has to search for.
    for (const auto& entry : saves | std::views::take(listed_worlds)) {
        redactor.add_literal(entry.name, "<world>");
    }
}

std::string mods_line(const Instance& instance)
{
    std::vector<std::string> names;
    for (const auto& entry : instance.content) {
        if (entry.enabled) {
            const auto& file = entry.file.str();
            // When there is no slash, rfind gives npos, and adding 1 wraps to 0, which keeps the
            // whole name. So "mods/lamp.jar" and "lamp.jar" both give "lamp.jar".
            names.push_back(file.substr(file.rfind('/') + 1));
        }
    }
    // The count is of enabled entries, as disabled ones were left out above.
    return fmt::format("Mods ({}): {}\n", names.size(), text::join(names, ", "));
}

} // namespace

diag::Redactor report_redactor(AppState& app, const std::optional<std::string>& instance)
{
    auto redactor = diag::Redactor::from_system();
    redactor.set_data_dir(app.paths().home().native());
    if (const auto nick = app.settings().current().nick) {
        redactor.add_literal(*nick, "<player>");
    }
    // Accounts are added besides the nick from the settings, since a log can name a player who is
    // not the current one.
    if (const auto accounts = auth::AccountStore(app.paths().home()).read()) {
        for (const auto& account : accounts->accounts) {
            redactor.add_literal(account.nick, "<player>");
        }
    }
    if (instance) {
        add_instance_names(app, redactor, *instance);
    }
    return redactor;
}

Result<std::string> diagnosis_text(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(normalize_rel_path(raw_id)).str();
    const auto instance = TRY(app.instances().load(id));
    const auto log = TRY(read_log_tail(app.paths(), id));
    const auto system = os::system_info();

    auto text = fmt::format("Korvane Launcher {} · linux · {}\n", product_version(), system.machine);
    text += fmt::format("Minecraft {} · {} {}\n", instance.mc, debug_text(instance.loader.loader),
                        instance.loader.version.value_or(""));
    text += fmt::format("Java: {} · memory: {}\n", debug_text(instance.java),
                        instance.memory_mb ? fmt::format("{} MB", *instance.memory_mb) : "auto");
    text += mods_line(instance);
    // Without a saved crash the line is left out, and a crash without a diagnosis shows its exit
    // code alone.
    if (const auto crash = diag::load_last_crash(app.paths(), id)) {
        text += "Last crash: exit " + diag::exit_code_text(crash->exit_code);
        if (const auto& diagnosis = crash->diagnosis) {
            text += fmt::format(" · rule {} · {}\nEvidence: {}", diagnosis->rule_id, diagnosis->explain,
                                diagnosis->evidence);
        }
        text += '\n';
    }
    text += "----- log -----\n";
    // Taking the smaller number keeps the unsigned subtraction below from wrapping. A log of 5000
    // lines drops its first 2000, and one of 10 lines drops none.
    const auto shown = std::min(log.lines.size(), log_lines);
    for (const auto& line : log.lines | std::views::drop(log.lines.size() - shown)) {
        text += line.text + '\n';
    }
    return text;
}

Result<std::string> support_text(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(normalize_rel_path(raw_id)).str();
    const auto text = TRY(diagnosis_text(app, id));
    // Redaction runs over the joined text, so the mod names, the crash evidence and the header are
    // covered as well as the log.
    return report_redactor(app, id).redact_log(text);
}

} // namespace q7::app
