/*
 * Keeps each instance as a JSON record in a folder named by its slug. Changes to a record are made
 * under the lock of that slug, and `save` replaces the file atomically, so `read` works without
 * the lock. New ids come from `reserve_id`, whose table is shared with the reservations that clear
 * their entry when they end. Removal first tries to rename the folder into the temporary directory
 * and deletes it there.
 */
#include "q7-store/instances.hpp"

#include "q7-base/text.hpp"
#include "q7-model/slug.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/json_file.hpp"
#include "q7-os/tree.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::store {
namespace {

constexpr std::string_view tomb_prefix = "deleted-";

/// The profile that the instance's loader has installed, when the record does not name it yet.
std::optional<std::string> unrecorded_loader_profile(const DataPaths& paths, const Instance& instance)
{
    const auto& [loader, loader_version] = instance.loader;
    // There is nothing to look up when the profile is recorded, when the game is vanilla, or while
    // no loader version is set.
    if (instance.loader_profile_id || loader == LoaderKind::vanilla || !loader_version) {
        return std::nullopt;
    }
    // Both versions become parts of the marker's path, so one that does not normalize is turned
    // down before a file is opened.
    const auto mc = normalize_rel_path(instance.mc);
    const auto version = normalize_rel_path(*loader_version);
    if (!mc || !version) {
        return std::nullopt;
    }
    // A marker that cannot be read counts as an empty one: the loader is then taken as not
    // installed, which is no error.
    const auto marker = os::read_file(paths.loader_id_path(enum_name(loader), mc->str(), version->str())).value_or("");
    const auto id = text::trim(marker);
    return id.empty() || !text::is_valid_utf8(id) ? std::nullopt : std::optional<std::string>(id);
}

/// A record that could not be read back would take the whole instance out of the library.
Result<std::string> serialize(const Instance& instance)
{
    for (const auto& entry : instance.content) {
        // Only a failure counts here. The entry is saved as it stands, not in its normalized form.
        TRY(normalize_rel_path(entry.file.str()));
        if (!text::is_valid_utf8(entry.file.str())) {
            return ErrorInfo::from_json("path contains invalid UTF-8 characters", "instance");
        }
    }
    auto document = json::pretty(instance);
    if (!document) {
        return ErrorInfo::from_json(document.error().message, "instance");
    }
    return document;
}

// The first two members are swapped between the tuples to turn their order round. With
// `last_played` 200 in `a` and 100 in `b`, the comparison starts with 100 < 200, so `a` comes
// first.
bool is_listed_before(const Instance& a, const Instance& b)
{
    // Times descend, ids ascend.
    return std::tie(b.last_played, b.created, a.id) < std::tie(a.last_played, a.created, b.id);
}

// Failures are passed over: a folder that cannot be deleted now keeps its name and is tried again
// by the next removal.
void clear_tombs(const fs::path& tmp_dir, const std::stop_token& stop)
{
    for (const auto& entry : os::list_dir(tmp_dir).value_or(std::vector<os::DirEntry>())) {
        if (entry.name.starts_with(tomb_prefix)) {
            std::ignore = os::remove_tree(entry.path, stop);
        }
    }
}

/// Takes `dir` away in one step where the system allows it, so that a folder that cannot go is left whole.
Result<void> bury(const fs::path& dir, const fs::path& tomb, const std::stop_token& stop)
{
    // A failure here needs no handling of its own, because the rename below then fails too and
    // decides what happens.
    std::ignore = os::create_parent_dirs(tomb);
    const auto moved = os::rename_path(dir, tomb);
    if (moved) {
        return {};
    }
    constexpr std::array refusals{std::errc::permission_denied, std::errc::operation_not_permitted,
                                  std::errc::device_or_resource_busy};
    // These errors end the removal. Going on to `remove_tree` could delete some of the files
    // before it met the one that is held.
    if (std::ranges::any_of(refusals, [&](std::errc cause) { return os::failed_with(moved.error(), cause); })) {
        return moved.error().with_detail("path", dir).with_detail("reason", "fileInUse");
    }
    // Reached when the rename failed for another cause, such as a temporary folder on another file
    // system. The folder is then deleted where it is, file by file.
    return os::remove_tree(dir, stop);
}

} // namespace

// The source loses its table pointer, so just one of the two objects frees the id. Otherwise the
// destruction of the moved-from one would touch the table as well.
IdReservation::IdReservation(IdReservation&& other) noexcept
    : table_(std::exchange(other.table_, nullptr)), id_(std::move(other.id_))
{
}

IdReservation::~IdReservation()
{
    if (table_ != nullptr) {
        table_->lock()->erase(id_);
    }
}

/// Such as "My Pack", copied in by hand.
ErrorInfo not_an_id(const std::string& folder)
{
    return ErrorInfo(ErrorCode::other,
                     fmt::format("the folder \"{}\" of instances is left out: an instance's folder is "
                                 "named by its id, such as \"{}\"",
                                 folder, slugify(folder)))
        .with_detail("instance", folder);
}

ErrorInfo instance_not_found(std::string_view id)
{
    return ErrorInfo(ErrorCode::not_found, "instance not found").with_detail("instance", id);
}

fs::path InstanceStore::instance_dir(std::string_view id) const
{
    return paths_.instance_dir(slugify(id));
}

fs::path InstanceStore::game_dir(std::string_view id) const
{
    return paths_.game_dir(slugify(id));
}

bool InstanceStore::exists(std::string_view id) const
{
    return os::path_exists(paths_.instance_json_path(slugify(id)));
}

Result<Instance> InstanceStore::load(std::string_view id) const
{
    const auto slug = slugify(id);
    auto instance = TRY(read(slug));
    if (!unrecorded_loader_profile(paths_, instance)) {
        return instance;
    }
    // The first read was made without the lock, so the record may have changed since.
    // `load_locked` reads it again before it adds the profile and saves.
    const auto lock = locks_.lock(slug);
    return load_locked(slug);
}

Result<InstanceList> InstanceStore::load_all() const
{
    InstanceList list;
    const auto folders = TRY(os::list_dir_if_exists(paths_.instances_dir()));
    for (const auto& folder : folders) {
        // A folder without a record is passed over and not reported, as it may be an instance that
        // is still being filled.
        if (!os::is_file(paths_.instance_json_path(folder.name))) {
            continue;
        }
        // No id leads to a folder whose name is not a slug.
        auto loaded = folder.name == slugify(folder.name) ? load(folder.name) : not_an_id(folder.name);
        if (loaded) {
            list.instances.push_back(std::move(*loaded));
        } else {
            list.errors.push_back(std::move(loaded).error());
        }
    }
    std::ranges::sort(list.instances, is_listed_before);
    return list;
}

std::string InstanceStore::name_or_id(std::string_view id) const
{
    // Uses `read` and not `load`, so that asking for a title never saves a record.
    const auto instance = read(slugify(id));
    return instance ? instance->name : std::string(id);
}

Result<Instance> InstanceStore::update(std::string_view id, const std::function<Result<void>(Instance&)>& edit)
{
    const auto slug = slugify(id);
    const auto lock = locks_.lock(slug);
    auto instance = TRY(load_locked(slug));
    TRY(edit(instance));
    // `edit` may have changed the id, and `save` builds its paths from it. Putting the slug back
    // keeps the write in the folder whose lock is held.
    instance.id = slug;
    TRY(save(instance));
    return instance;
}

IdReservation InstanceStore::reserve_id(std::string_view name)
{
    const auto slug = slugify(name);
    // Held from the search to the insertion, so that two callers cannot both find the same id
    // free.
    const auto reserved = reserved_.lock();
    // A slug such as "con" would be refused by every command that checks its id.
    const auto is_free = [&](const std::string& id) {
        return normalize_rel_path(id) && !reserved->contains(id) && !exists(id) && !has_backups(id);
    };
    auto id = slug;
    // If "my-pack" has a record and "my-pack-2" has backups, the third try, "my-pack-3", is taken.
    // A slug that does not normalize moves on to its "-2" form in the same way.
    for (unsigned number = 2; !is_free(id); ++number) {
        id = fmt::format("{}-{}", slug, number);
    }
    reserved->insert(id);
    return {reserved_, std::move(id)};
}

bool InstanceStore::has_backups(const std::string& id) const
{
    // A folder that cannot be read may hold them too.
    const auto backups = os::list_dir_if_exists(paths_.backups_dir() / id);
    return !backups || !backups->empty();
}

Result<Instance> InstanceStore::create(const IdReservation& reservation, Instance instance)
{
    instance.id = reservation.id();
    // Taken for the first save too, since a caller that knows the id could already be loading or
    // changing it.
    const auto lock = locks_.lock(instance.id);
    TRY(save(instance));
    return instance;
}

Result<Instance> InstanceStore::create(Instance instance)
{
    // Lives until the record is saved. From then on `exists` keeps the id from being given out
    // again.
    const auto reservation = reserve_id(instance.name);
    return create(reservation, std::move(instance));
}

Result<void> InstanceStore::remove(std::string_view id, const std::stop_token& stop)
{
    {
        const auto lock = locks_.lock(id);
        const auto dir = paths_.instance_dir(id);
        // Unlike the other calls, this one does not turn `id` into a slug: "My Pack" does not
        // remove "my-pack". For an id that passes, the lock above is therefore the one that
        // `update` takes.
        if (id != slugify(id) || !os::is_dir(dir)) {
            return instance_not_found(id);
        }
        // The time in the name keeps this folder apart from one that an earlier removal of the
        // same id left behind.
        TRY(bury(dir, paths_.tmp_dir() / fmt::format("{}{}-{}", tomb_prefix, id, unix_millis(now())), stop));
    }
    // Runs after the lock is released, so that a long deletion does not hold up other calls for
    // this id.
    clear_tombs(paths_.tmp_dir(), stop);
    return {};
}

Result<Instance> InstanceStore::read(const std::string& slug) const
{
    auto instance = TRY(os::read_json_file<Instance>(paths_.instance_json_path(slug)));
    instance.id = slug;
    return instance;
}

// The caller must hold the lock of `slug`, because this may write the record.
Result<Instance> InstanceStore::load_locked(const std::string& slug) const
{
    auto instance = TRY(read(slug));
    if (auto profile = unrecorded_loader_profile(paths_, instance)) {
        instance.loader_profile_id = std::move(profile);
        TRY(save(instance));
    }
    return instance;
}

Result<void> InstanceStore::save(const Instance& instance) const
{
    // Comes first, so that a record that is refused leaves the disk untouched.
    const auto document = TRY(serialize(instance));
    TRY(os::create_dirs(paths_.game_dir(instance.id)));
    return os::write_file_atomic(paths_.instance_json_path(instance.id), document);
}

std::size_t count_mod_jars(const InstanceStore& instances, std::string_view id)
{
    // A `mods` folder that is missing or cannot be read counts as zero.
    const auto entries = os::list_dir(instances.game_dir(id) / "mods").value_or(std::vector<os::DirEntry>());
    return std::ranges::count_if(entries,
                                 [](const auto& entry) { return text::ends_with_ignore_case(entry.name, ".jar"); });
}

} // namespace q7::store
