#include "app/perf/cmd_perf.hpp"

#include "app/core/commands.hpp"
#include "app/perf/machine_facts.hpp"

namespace q7::app {
namespace {

std::optional<perf::GlInfo> gl_info(AppState& app)
{
    return cached_gl_info(app);
}

} // namespace

void register_perf_commands(Commands& commands)
{
    commands.async("gl_info", gl_info);
}

} // namespace q7::app
