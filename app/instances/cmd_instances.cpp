/*
 * Answers the front end's commands about instances by passing them to the instance store, the
 * settings and the jobs. Handlers that return an instance add its current status with
 * instance_with_status. Deleting and changing shared folders first take a hold on the instance,
 * which lasts until the handler returns. Errors pass up through TRY, so a failed step ends the
 * command and the steps after it do not run.
 */
#include "app/instances/cmd_instances.hpp"

#include "app/content/manual_downloads.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/core/settings.hpp"
#include "app/diag/bisect_job.hpp"
#include "app/instances/instance_requests.hpp"
#include "app/instances/instance_view.hpp"
#include "app/instances/last_log.hpp"
#include "app/links/openers.hpp"
#include "q7-base/log.hpp"
#include "q7-model/slug.hpp"
#include "q7-store/instances.hpp"
#include "q7-store/shared/folders.hpp"
#include "q7-store/unused_objects.hpp"

namespace q7::app {
namespace {

Result<InstanceView> create_instance(AppState& app, const NewInstance& request)
{
    // The draft has no id yet. The selection uses the id of the record that the store gives back.
    const auto instance = TRY(app.instances().create(TRY(draft_instance(request))));
    TRY(app.settings().select_instance(instance.id));
    return instance_with_status(app, instance);
}

Result<std::vector<InstanceView>> list_instances(AppState& app)
{
    auto list = TRY(app.instances().load_all());
    // Records that cannot be read are logged and left out, so that one broken instance does not
    // hide the others.
    for (const auto& left_out : list.errors) {
        log::line("[q7] list_instances: {}", left_out.to_string());
    }
    std::vector<std::string> ids;
    ids.reserve(list.instances.size());
    for (const auto& instance : list.instances) {
        ids.push_back(instance.id);
    }
    // Gets every id that was loaded, in one call, before the views and their busy flags are made.
    restore_interrupted_bisects(app, ids);
    std::vector<InstanceView> views;
    views.reserve(list.instances.size());
    for (auto& instance : list.instances) {
        views.push_back(instance_with_status(app, std::move(instance)));
    }
    return views;
}

Result<InstanceView> get_instance(AppState& app, std::string_view id)
{
    return instance_with_status(app, TRY(app.instances().load(id)));
}

Result<InstanceView> update_instance(AppState& app, std::string_view id, const InstancePatch& patch)
{
    // The edit runs inside the store's update, on the record that the store hands it. An error
    // from apply_patch must stop the save, since the record may be half changed by then.
    const auto edit = [&](Instance& instance) { return apply_patch(instance, patch); };
    return instance_with_status(app, TRY(app.instances().update(id, edit)));
}

Result<InstanceView> duplicate_instance(AppState& app, std::string_view id)
{
    // Given the quitting signal, as deleting and sharing are, because copying an instance can take
    // long.
    return instance_with_status(app, TRY(store::duplicate_instance(app.instances(), id, app.quitting())));
}

Result<void> deselect_instance(SettingsStore& settings, const std::string& id)
{
    // Spares a settings change when another instance is selected, which is the usual case.
    if (settings.current().selected_instance != id) {
        return {};
    }
    TRY(settings.change([&](Settings& changed) -> Result<void> {
        // Asked again inside the change, because the player may have selected another instance
        // since the first look.
        if (changed.selected_instance == id) {
            changed.selected_instance.reset();
        }
        return {};
    }));
    return {};
}

// The order is what keeps this right: hold the instance, read its record, remove its folder, and
// only then clear what depended on it. If the removal fails, the objects, the pending downloads
// and the selection stay as they were.
Result<void> delete_instance(AppState& app, std::string_view given_id)
{
    const auto id = TRY(normalize_rel_path(given_id)).str();
    // Fails if the instance cannot be held, before anything is deleted.
    const auto hold = TRY(app.jobs().hold(id));
    // A record that cannot be read names no content to give back, and still must not keep its folder.
    const auto record = app.instances().load(id);
    const auto content = record ? record->content : std::vector<InstalledContent>();
    TRY(app.instances().remove(id, app.quitting()));
    // Uses the list read before the removal, as the record is gone by now. The empty list says
    // that the instance keeps none of its content.
    store::remove_unused_objects(app.instances(), app.objects(), store::content_gone(content, {}));
    // A new instance may take the same id, and must not inherit the files that this one waited for.
    cf_manual_forget(app, id);
    return deselect_instance(app.settings(), id);
}

Result<store::SharedChange> set_shared(AppState& app, std::string_view given_id, std::string_view kind, bool on)
{
    // The store reads any spelling of an id as its slug, so it is the slug that must be idle.
    const auto id = slugify(TRY(normalize_rel_path(given_id)).str());
    const auto hold = TRY(app.jobs().hold(id));
    // An unknown `kind` is refused here, before the store is asked to change anything.
    return store::set_shared(app.instances(), id, TRY(store::parse_shared_folder(kind)), on, app.quitting());
}

Result<std::vector<store::SharedStatusEntry>> shared_status(AppState& app, std::string_view id)
{
    return store::shared_status(app.instances(), TRY(normalize_rel_path(id)).str());
}

Result<LastLog> read_last_log(AppState& app, std::string_view id)
{
    return read_log_tail(app.paths(), id);
}

// `data` needs no instance. The other names do, and an unknown name is refused before a missing
// instance is, so it gives `unknown folder` in either case.
Result<fs::path> folder_named(const DataPaths& paths, std::string_view what, const std::optional<std::string>& instance)
{
    if (what == "data") {
        return paths.home();
    }
    if (what != "instance" && what != "saves" && what != "logs") {
        return ErrorInfo(ErrorCode::other, "unknown folder");
    }
    if (!instance) {
        return ErrorInfo(ErrorCode::other, "missing instance");
    }
    // The id becomes part of a path, so it is normalized first. With the id `abc`, `saves` gives
    // `saves` below the game folder of `abc`, while `instance` gives that game folder itself.
    const auto id = TRY(normalize_rel_path(*instance)).str();
    if (what == "logs") {
        return paths.game_logs_dir(id);
    }
    return what == "saves" ? paths.game_dir(id) / "saves" : paths.game_dir(id);
}

Result<void> open_folder(AppState& app, std::string_view what, const std::optional<std::string>& instance)
{
    return open_in_explorer(TRY(folder_named(app.paths(), what, instance)));
}

} // namespace

// The names in braces are those of the handler's parameters after `app`, in the same order. A
// handler whose parameters change needs its list changed with it.
void register_instance_commands(Commands& commands)
{
    commands.async("create_instance", create_instance, {"req"}).writes_data();
    commands.async("list_instances", list_instances).open_to_tools();
    commands.async("get_instance", get_instance, {"id"});
    commands.async("update_instance", update_instance, {"id", "patch"}).writes_data();
    commands.async("duplicate_instance", duplicate_instance, {"id"}).writes_data();
    commands.async("delete_instance", delete_instance, {"id"}).writes_data();
    commands.async("set_shared", set_shared, {"id", "kind", "on"}).writes_data();
    commands.async("shared_status", shared_status, {"id"});
    commands.async("read_last_log", read_last_log, {"id"});
    commands.sync("open_folder", open_folder, {"what", "instance"});
}

} // namespace q7::app
