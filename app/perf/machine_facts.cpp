/*
 * Keeps the hardware with its tier, and the answer of the graphics driver, in the app state. Each
 * has a `Lazy` of its own, so asking for the hardware does not start the OpenGL probe. Callers get
 * references to the kept values, not copies.
 */
#include "app/perf/machine_facts.hpp"

#include "app/core/app_state.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"
#include "q7-os/environment.hpp"
#include "q7-perf/tiers.hpp"

namespace q7::app {
namespace {

struct MachineFacts {
    Lazy<Machine> machine;
    Lazy<std::optional<perf::GlInfo>> gl;
};

Machine measure_machine(const fs::path& data_folder)
{
    auto hardware = perf::probe_hardware(data_folder);
    const auto rules = perf::builtin_tier_rules();
    // Without the built-in rules the tier is "mid", for which `perf_suggest` makes no offer. The
    // hardware is classified here, before it is moved into the result.
    auto tier = rules ? perf::classify_machine_tier(hardware, *rules) : "mid";
    return {std::move(hardware), std::move(tier)};
}

std::optional<perf::GlInfo> ask_graphics_driver(const std::stop_token& stop)
{
    const auto executable = os::own_executable();
    if (!executable) {
        return std::nullopt;
    }
    auto gl = perf::run_gl_probe(*executable, stop);
    log::line("[q7] OpenGL: {}", gl ? fmt::format("Some({})", json::compact(*gl)) : "None");
    return gl;
}

} // namespace

const Machine& cached_hardware_info(AppState& app)
{
    return app.part<MachineFacts>().machine.get([&] { return measure_machine(app.paths().home()); });
}

const std::optional<perf::GlInfo>& cached_gl_info(AppState& app)
{
    return app.part<MachineFacts>().gl.get([&] { return ask_graphics_driver(app.quitting()); });
}

} // namespace q7::app
