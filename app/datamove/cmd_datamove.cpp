#include "app/datamove/cmd_datamove.hpp"

#include "app/accounts/accounts.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/datamove/move.hpp"
#include "app/play/running_games.hpp"
#include "app/servers/running_servers.hpp"
#include "app/startup/startup.hpp"
#include "app/window/pickers.hpp"
#include "q7-auth/manager.hpp"
#include "q7-base/log.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/file.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process_table.hpp"

#include <algorithm>

namespace q7::app {
namespace {

/// Long enough for the front end to hear that the move is done.
constexpr auto restart_delay = 1200ms;

/// The folders that the player picked in this run; a move goes only to one of them, the one confirmed.
struct PickedDataDirs {
    Guarded<std::vector<fs::path>> folders;
};

Result<std::optional<std::string>> pick_data_dir(AppState& app)
{
    if (app.part<Startup>().data_dir_source == DataDirSource::env) {
        return ErrorInfo(ErrorCode::unsupported, "data folder is fixed by Q7_HOME").with_detail("reason", "dataDirEnv");
    }
    const auto picked = pick_folder(app.desktop());
    if (!picked) {
        return std::nullopt;
    }
    const auto folder = os::absolute_path(*picked);
    TRY(check_data_dir_target(app.paths().home(), folder, TRY(default_data_home())));
    app.part<PickedDataDirs>().folders.lock()->push_back(folder);
    return folder.native();
}

/// The default folder's pointer to the data folder, changed in two steps around a move. The new text is written to a
/// scratch file before anything moves, so that a default folder that takes no file refuses the move with nothing
/// moved; it takes the pointer's place once the data has arrived. A move back into the default folder only removes
/// the pointer.
class PointerChange {
public:
    static Result<PointerChange> prepare(const fs::path& default_home, const fs::path& target)
    {
        TRY(os::create_dirs(default_home));
        PointerChange change(default_home / data_pointer_file);
        if (normalize_path_key(target) != normalize_path_key(default_home)) {
            auto scratch = TRY(os::PartFile::create(change.pointer_));
            TRY(scratch.file().write(target.native()));
            TRY(scratch.file().sync());
            change.scratch_.emplace(std::move(scratch));
        }
        return change;
    }

    /// What the move must leave where it is when the data moves out of the default folder.
    std::vector<std::string> own_names() const
    {
        std::vector names{std::string(data_pointer_file)};
        if (scratch_) {
            names.push_back(scratch_->path().filename().native());
        }
        return names;
    }

    Result<void> put_in_place()
    {
        TRY(scratch_ ? scratch_->commit() : os::remove_file_if_exists(pointer_));
        // The pointer is in place: a failure from here on only leaves it longer to a power loss.
        auto folder = os::File::open(pointer_.parent_path());
        log::if_failed(folder ? folder->sync() : Result<void>(std::move(folder.error())),
                       "forcing the data folder's pointer to the disk");
        return {};
    }

private:
    explicit PointerChange(fs::path pointer) : pointer_(std::move(pointer)) {}

    fs::path pointer_;
    std::optional<os::PartFile> scratch_;
};

Result<Notes> data_move_job(AppState& app, const fs::path& target)
{
    const auto& current = app.paths().home();
    const auto default_home = TRY(default_data_home());
    auto pointer = TRY(PointerChange::prepare(default_home, target));
    const bool from_default = normalize_path_key(current) == normalize_path_key(default_home);
    const auto left_out = from_default ? pointer.own_names() : std::vector<std::string>{};
    const auto report =
        TRY(move_data_folder(current, target, left_out, default_home, [&] { return pointer.put_in_place(); }));
    log::line("[q7] đã chuyển dữ liệu {} → {} ({})", current.native(), target.native(), debug_text(report));

    app.run_in_background("q7-restart", [&app] {
        if (sleep_for(app.quitting(), restart_delay)) {
            app.desktop().restart();
        }
    });
    return Notes{fmt::format("method:{}", enum_name(report.method)), fmt::format("files:{}", report.files),
                 fmt::format("relinked:{}", report.relinked)};
}

std::optional<fs::path> picked_folder(AppState& app, std::string_view folder)
{
    const auto key = normalize_path_key(fs::path(folder));
    const auto picked = app.part<PickedDataDirs>().folders.lock();
    const auto found = std::ranges::find(*picked, key, [](const fs::path& path) { return normalize_path_key(path); });
    return found == picked->end() ? std::nullopt : std::optional(*found);
}

Result<JobId> move_data_dir(AppState& app, const std::string& folder)
{
    const auto target = picked_folder(app, folder);
    if (!target) {
        return ErrorInfo(ErrorCode::other, "pick a folder first");
    }
    if (data_folder_in_use(app)) {
        return ErrorInfo::refusal("busyMove", "close the game and wait for downloads to finish first");
    }
    JobSpec spec{.kind = TaskKind::move, .title = target->native()};
    const auto id = TRY(app.jobs().spawn_task(
        std::move(spec), [&app, target = *target](const Job&) { return data_move_job(app, target); }));
    // The move waits for every change under way, and a sign-in waits for the browser for as long as the page is open.
    account_manager(app).cancel_sign_in();
    return id;
}

} // namespace

bool data_folder_in_use(AppState& app)
{
    // The process table also sees what no table here knows of, such as a game or a server that an earlier run left
    // running. Those are Java; a browser that the game opened, or a terminal, may work in the folder too and is none.
    return !app.part<RunningGames>().empty() || app.part<RunningServers>().any_running() ||
           std::ranges::any_of(app.jobs().collect_tasks(), &TaskInfo::active) ||
           !os::java_processes_using(app.paths().home()).empty();
}

void register_datamove_commands(Commands& commands)
{
    commands.async("pick_data_dir", pick_data_dir);
    commands.sync("move_data_dir", move_data_dir, {"folder"});
}

} // namespace q7::app
