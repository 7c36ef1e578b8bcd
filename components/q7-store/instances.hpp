#pragma once

#include "q7-base/guarded.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/paths.hpp"

#include <functional>
#include <set>
#include <stop_token>

namespace q7::store {

struct InstanceList {
    /// Last played first, then the newest of those never played.
    std::vector<Instance> instances;
    /// One for each folder whose record cannot be loaded.
    std::vector<ErrorInfo> errors;
};

/// Code `not_found`, "instance not found", with the detail `instance`.
ErrorInfo instance_not_found(std::string_view id);

/// A free instance id, which nobody else is given for as long as this lives.
class [[nodiscard]] IdReservation {
public:
    IdReservation(IdReservation&& other) noexcept;
    IdReservation& operator=(IdReservation&&) = delete;
    ~IdReservation();

    const std::string& id() const { return id_; }

private:
    friend class InstanceStore;
    using Table = Guarded<std::set<std::string>>;

    IdReservation(Table& table, std::string id) : table_(&table), id_(std::move(id)) {}

    Table* table_;
    std::string id_;
};

/// The instances of one data folder, and the only writer of their `instance.json`. Nothing is cached, and any thread
/// may call. An id that is given stands for its slug, so none leads out of the folder; a record's id is always the
/// name of its folder, whatever the file says.
class InstanceStore {
public:
    explicit InstanceStore(DataPaths paths) : paths_(std::move(paths)) {}

    const DataPaths& paths() const { return paths_; }
    fs::path instance_dir(std::string_view id) const;
    fs::path game_dir(std::string_view id) const;

    bool exists(std::string_view id) const;
    /// A missing instance is `not_found`. Fills in, and saves, the id of a loader profile installed meanwhile.
    Result<Instance> load(std::string_view id) const;
    Result<InstanceList> load_all() const;
    /// The title for a job: the instance's name, or `id` as given when it cannot be read.
    std::string name_or_id(std::string_view id) const;

    /// Loads the record, lets `edit` change it and saves it, all under the instance's lock. `edit` returns any
    /// `Result`, which is passed on; after a failure nothing is saved. Keep it short: download first, then change.
    template <class Edit>
    auto change(std::string_view id, Edit edit) -> std::invoke_result_t<Edit, Instance&>
    {
        std::invoke_result_t<Edit, Instance&> outcome = ErrorInfo();
        TRY(update(id, [&](Instance& instance) -> Result<void> {
            outcome = edit(instance);
            return outcome ? Result<void>() : outcome.error();
        }));
        return outcome;
    }

    /// The same, giving the record as it was saved.
    Result<Instance> update(std::string_view id, const std::function<Result<void>(Instance&)>& edit);

    /// The slug of `name`, or the first of "<slug>-2", "<slug>-3", ... that has neither a record nor world backups: a
    /// new instance would take a deleted one's backups for its own and prune them. Fill the folder first and `create`
    /// last, so that a half-made instance is never listed.
    IdReservation reserve_id(std::string_view name);
    /// Saves the first record of an instance, under the reserved id, and makes its game folder.
    Result<Instance> create(const IdReservation& reservation, Instance instance);
    /// The same, under a free id made from the instance's name.
    Result<Instance> create(Instance instance);

    /// Deletes the folder named exactly `id`, but nothing that it only links to. The folder leaves `instances` in one
    /// rename; what a stop leaves of it is cleared by the next removal.
    Result<void> remove(std::string_view id, const std::stop_token& stop = {});

private:
    Result<Instance> read(const std::string& slug) const;
    Result<Instance> load_locked(const std::string& slug) const;
    Result<void> save(const Instance& instance) const;
    bool has_backups(const std::string& id) const;

    DataPaths paths_;
    mutable KeyedMutex locks_;
    IdReservation::Table reserved_;
};

/// A copy named "<name> (copy)", never played, without the logs and crash reports. Recorded content files are linked.
Result<Instance> duplicate_instance(InstanceStore& instances, std::string_view id, const std::stop_token& stop = {});

/// How many names in the instance's `mods` folder end in ".jar".
std::size_t count_mod_jars(const InstanceStore& instances, std::string_view id);

} // namespace q7::store
