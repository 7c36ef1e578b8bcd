/*
 * Binds the command names that the front end calls to the functions for crashes, fixes, repairs
 * and bisects. The two handlers defined here read and remove the last crash record, normalizing
 * the id before it is used in a path; the others come from the included headers.
 */
#include "app/diag/cmd_diag.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/diag/bisect_job.hpp"
#include "app/diag/crash_similar.hpp"
#include "app/diag/fix_job.hpp"
#include "app/diag/repair_job.hpp"
#include "app/diag/support_text.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-model/rel_path.hpp"

namespace q7::app {

namespace {

Result<std::optional<diag::LastCrash>> last_crash(AppState& app, std::string_view id)
{
    return diag::load_last_crash(app.paths(), TRY(normalize_rel_path(id)).str());
}

Result<void> dismiss_crash(AppState& app, std::string_view id)
{
    diag::remove_last_crash(app.paths(), TRY(normalize_rel_path(id)).str());
    return {};
}

} // namespace

void register_diag_commands(Commands& commands)
{
    commands.sync("last_crash", last_crash, {"id"});
    // Changes the data folder in the call itself rather than in a job, hence the mark.
    commands.async("dismiss_crash", dismiss_crash, {"id"}).writes_data();
    commands.async("crash_similar", crash_similar, {"id"});
    commands.sync("fix_last_crash", fix_last_crash, {"id"});
    commands.sync("repair_instance", start_repair_job, {"id"});
    commands.async("support_text", support_text, {"id"});
    commands.async("bisect_estimate", bisect_estimate, {"id"});
    // Like `fix_last_crash`, answers with a job id once the job is spawned; the long work runs
    // there.
    commands.sync("bisect_start", bisect_start, {"id"});
    commands.sync("bisect_status", bisect_status, {"id"});
    commands.sync("bisect_cancel", bisect_cancel, {"id"});
    commands.async("bisect_disable", bisect_disable, {"id"}).writes_data();
    commands.async("bisect_dismiss", bisect_dismiss, {"id"}).writes_data();
    commands.event(bisect_event);
}

} // namespace q7::app
