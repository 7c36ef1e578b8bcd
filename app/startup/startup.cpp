#include "app/startup/startup.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/play/game_services.hpp"
#include "q7-base/log.hpp"
#include "q7-base/panic.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/install/file_changes.hpp"
#include "q7-java/runtime_folder.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/memory.hpp"
#include "q7-store/index.hpp"
#include "q7-store/instances.hpp"
#include "q7-store/leftovers.hpp"

namespace q7::app {
namespace {

struct AppInfo {
    std::string product_name;
    std::string version;
    fs::path data_dir;
    DataDirSource data_dir_source{};
    std::uint64_t total_ram_mb = 0;
    bool portable = false;
    /// Where the help pages live.
    std::string help_site;
};
Q7_RECORD(AppInfo, product_name, version, data_dir, data_dir_source, total_ram_mb, portable, help_site);

AppInfo app_info(AppState& app)
{
    const auto& startup = app.part<Startup>();
    return {.product_name = std::string(product_name),
            .version = std::string(product_version()),
            .data_dir = app.paths().home(),
            .data_dir_source = startup.data_dir_source,
            .total_ram_mb = os::total_ram_mb(),
            .portable = startup.portable,
            .help_site = endpoints::maker_site()};
}

std::uint64_t ui_ready(AppState& app)
{
    app.desktop().reveal_main_window();
    auto& startup = app.part<Startup>();
    const auto first = startup.ui_ready_after.lock();
    const auto after = first->value_or(elapsed_since(startup.started));
    if (!std::exchange(*first, after)) {
        log::line("[q7] giao diện bấm được sau {} ms", after.count());
    }
    return after.count();
}

/// Spares the first screens a cold disk. A failure is met again, and reported, by whoever needs the store. Then
/// clears what a launcher that was killed or lost its power left half written, and settles the content changes it left
/// unrecorded.
void warm_up_stores(AppState& app)
{
    const auto start = Clock::now();
    std::ignore = app.file_index().open();
    std::ignore = app.instances().load_all();
    log::line("[q7] làm ấm lõi xong sau {} ms (tính từ setup)", elapsed_since(start).count());
    store::clear_leftovers(app.paths(), app.quitting());
    java::remove_replaced_runtimes(app.part<GameServices>().java);
    content::settle_unfinished_changes(app.instances());
}

/// Shows from outside that a panic is reported and survived.
void panic_if_asked(AppState& app)
{
    const auto delay = test_panic_delay(os::env("Q7_TEST_PANIC_MS").value_or(""));
    if (delay) {
        app.run_in_background("q7-test-panic", [stop = app.quitting(), wait = *delay] {
            if (sleep_for(stop, wait)) {
                throw Bug("Q7_TEST_PANIC_MS: deliberate panic for crash-report acceptance");
            }
        });
    }
}

} // namespace

std::optional<Duration> test_panic_delay(std::string_view text)
{
    // Any 64-bit count is taken; what lies beyond a clock's reach is a wait that never ends.
    constexpr auto longest = std::chrono::duration_cast<Duration>(std::chrono::years(100));
    const auto ms = text::to_number<std::uint64_t>(text::strip_prefix(text, "+").value_or(text));
    if (!ms) {
        return std::nullopt;
    }
    return *ms > static_cast<std::uint64_t>(longest.count()) ? longest : Duration(static_cast<Duration::rep>(*ms));
}

void register_startup_commands(Commands& commands)
{
    commands.sync("app_info", app_info);
    commands.sync("ui_ready", ui_ready);
}

void start_startup_tasks(AppState& app)
{
    app.run_in_background("q7-warm-up", [&app] { warm_up_stores(app); });
    panic_if_asked(app);
}

} // namespace q7::app
