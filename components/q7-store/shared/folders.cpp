/*
 * Shares five kinds of game data between an instance's game folder and the common folder: three
 * folders by a symbolic link, or by copies where no link can be made, and two files by copying.
 * The public calls build a `Share`, the pair of paths for one kind, and the helpers work on that
 * pair and note in a `SharedChange` what they did. Around a game run the order is
 * `link_shared_folders`, `mark_server_list`, then `sync_shared_folders_back` with that mark. Only
 * the instance's flags record what is shared; whether a folder is linked or copied is read from
 * the disk each time.
 */
#include "q7-store/shared/folders.hpp"

#include "q7-net/file_sha1.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-store/shared/merge.hpp"
#include "q7-store/shared/options.hpp"

#include <algorithm>

namespace q7::store {
namespace {

constexpr std::string_view servers_file = "servers.dat";
constexpr std::string_view servers_backup = "servers.dat.before-sharing";

bool SharedFolders::* flag_of(SharedFolder kind)
{
    // The enumerator's number is the index, so the entries must stand in the order of
    // `SharedFolder`: `screenshots` is 2 and picks the third. A new kind needs its flag at the
    // same position.
    constexpr std::array flags{&SharedFolders::resourcepacks, &SharedFolders::shaderpacks, &SharedFolders::screenshots,
                               &SharedFolders::options, &SharedFolders::servers};
    return flags.at(std::to_underlying(kind));
}

bool shares(const Instance& instance, SharedFolder kind)
{
    return instance.shared.*flag_of(kind);
}

/// Where one kind lies for one instance.
struct Share {
    SharedFolder kind;
    fs::path own;
    fs::path common;

    // `name()` runs while the members are still being set up. That works because it reads only
    // `kind`, which is declared, and so initialised, before the two paths.
    Share(const DataPaths& paths, std::string_view id, SharedFolder of_kind)
        : kind(of_kind), own(paths.game_dir(id) / name()), common(paths.common_dir() / name())
    {
    }

    bool is_folder() const { return kind != SharedFolder::options && kind != SharedFolder::servers; }
    // Holds for a link whose target is gone too; `drop_dead_link` tells the two apart.
    bool is_linked() const { return is_folder() && os::is_link(own); }

    std::string_view name() const
    {
        if (is_folder()) {
            // The folder's name on disk is the enumerator's name, so renaming an enumerator would
            // look for another folder.
            return enum_name(kind);
        }
        return kind == SharedFolder::options ? "options.txt" : servers_file;
    }
};

/// Links the instance's folder, which must not exist, or else fills it with copies.
Result<void> attach(const Share& share, SharedChange& change, const std::stop_token& stop)
{
    TRY(os::create_parent_dirs(share.own));
    // A failed link is no error: the reason goes into `note`, and the instance gets a folder of
    // its own, which later runs keep in step with `copy_newer`.
    if (const auto linked = create_junction(share.common, share.own); !linked) {
        change.mode = ShareMode::copy;
        change.note = "linkFailed: " + linked.error().message;
        change.copied += TRY(copy_folder(share.common, share.own, stop));
    }
    return {};
}

/// Makes sure that the common folder exists, and drops a link that still leads nowhere. Gives whether it dropped one.
Result<bool> drop_dead_link(const Share& share)
{
    // Creating the common folder comes first because it may be all that the link lacked. Only a
    // link that leads elsewhere is still dead afterwards and gets dropped.
    TRY(os::create_dirs(share.common));
    if (!share.is_linked() || os::path_exists(share.own)) {
        return false;
    }
    TRY(os::remove_file(share.own));
    return true;
}

// A real folder is emptied into `common` and gives way to the link; a dead link is dropped and
// made anew; a live link is left alone.
Result<SharedChange> share_folder(const Share& share, std::string_view id, const std::stop_token& stop)
{
    TRY(drop_dead_link(share));
    SharedChange change;
    if (!share.is_linked() && os::path_exists(share.own)) {
        change = TRY(merge_into_common(share.own, share.common, id, stop));
        // Merging leaves the emptied folder standing, and the link needs its name.
        TRY(os::remove_empty_dir(share.own));
    }
    // Set before `attach`, which changes it to `copy` when the link fails.
    change.mode = ShareMode::link;
    if (!share.is_linked()) {
        TRY(attach(share, change, stop));
    }
    return change;
}

// `common` wins where both have a key. With "lang:vi_vn" and "soundCategory_music:0.5" here and
// only "lang:en_us" in `common`, the first step adds the volume there and the second sets the
// language here, so `keys` is 2.
Result<SharedChange> share_options(const Share& share)
{
    SharedChange change{.mode = ShareMode::copy};
    change.keys += TRY(merge_option_keys(share.own, share.common, ExistingKeys::keep));
    change.keys += TRY(apply_options(share.common, share.own));
    return change;
}

// The list travels as a whole, without merging entries. Where both sides have one and they differ,
// the common list wins and the instance's is kept under the backup name. Where neither has one,
// nothing happens.
Result<SharedChange> share_servers(const Share& share)
{
    SharedChange change{.mode = ShareMode::copy};
    if (!os::path_exists(share.common)) {
        if (os::path_exists(share.own)) {
            TRY(os::copy_regular_file(share.own, share.common));
            change.moved = 1;
        }
    } else if (!os::path_exists(share.own)) {
        TRY(os::copy_regular_file(share.common, share.own));
        change.copied = 1;
    } else if (same_content(share.own, share.common)) {
        change.same = 1;
    } else {
        // The backup comes before the overwrite, so that a failure here returns with the
        // instance's list untouched.
        TRY(os::copy_regular_file(share.own, share.own.parent_path() / servers_backup));
        TRY(os::copy_regular_file(share.common, share.own));
        change.renamed.emplace_back(servers_file, servers_backup);
    }
    return change;
}

// A kind that is on already takes the same steps again, so switching on once more also retries a
// link that failed before.
Result<SharedChange> switch_on(const Share& share, std::string_view id, const std::stop_token& stop)
{
    if (share.is_folder()) {
        return share_folder(share, id, stop);
    }
    return share.kind == SharedFolder::options ? share_options(share) : share_servers(share);
}

// `common` keeps what it has, since other instances may use it. The two files need no step here,
// being the instance's own copies already.
Result<SharedChange> switch_off(const Share& share, bool was_on, const std::stop_token& stop)
{
    SharedChange change;
    if (share.is_linked()) {
        TRY(os::create_dirs(share.common));
        // The link must go before the copying, which would otherwise write through it into
        // `common` itself.
        TRY(os::remove_file(share.own));
        change.copied = TRY(copy_folder(share.common, share.own, stop));
    } else if (share.is_folder() && was_on) {
        // A folder kept by copying may lack what others added since, so it catches up once more.
        // Without the test of `was_on`, switching off a kind that was never shared would pour the
        // common files into it.
        change.copied = TRY(copy_newer(share.common, share.own, stop));
    }
    return change;
}

/// Gives the number of files copied.
Result<std::uint64_t> copy_if_different(const fs::path& from, const fs::path& to)
{
    // A missing `to` makes `same_content` false and so gets its copy.
    if (!os::path_exists(from) || same_content(from, to)) {
        return 0;
    }
    TRY(os::copy_regular_file(from, to));
    return 1;
}

/// False while either cannot be read.
bool written_after(const fs::path& file, const fs::path& other)
{
    const auto info = os::file_info(file);
    const auto other_info = os::file_info(other);
    // Equal dates give false. `bring_options` relies on this, as `apply_options` gives the
    // instance's file the date of the common one.
    return info && other_info && info->modified > other_info->modified;
}

// A shared file of the instance that is newer than the common one holds changes that were never carried back: the
// game outlived the launcher.

Result<void> bring_options(const Share& share, SharedChange& change)
{
    if (written_after(share.own, share.common)) {
        change.keys += TRY(merge_option_keys(share.own, share.common, ExistingKeys::overwrite));
    }
    // Needed after the merge as well: it also sets the file's date back to that of `common`, so
    // that the next start sees only newer changes by the game.
    change.keys += TRY(apply_options(share.common, share.own));
    return {};
}

Result<void> bring_servers(const Share& share, SharedChange& change)
{
    if (written_after(share.own, share.common)) {
        change.copied += TRY(copy_if_different(share.own, share.common));
    } else {
        // Also taken when either list is missing: a missing one here is filled from `common`, and
        // a missing common one leaves things as they are.
        change.copied += TRY(copy_if_different(share.common, share.own));
    }
    return {};
}

/// After the launcher's own change the instance's list is the newest there is, whatever the files' dates say.
Result<void> carry_servers(const Share& share, SharedChange& change, const std::stop_token& /*stop*/)
{
    // An instance without a list carries nothing, so a lost file does not remove the common one.
    // The unnamed parameter is there to fit `ServersStep`.
    change.copied += TRY(copy_if_different(share.own, share.common));
    return {};
}

/// A list that the game left alone may be older than one that another instance carried to `common` meanwhile.
Result<void> carry_played_servers(const Share& share, const ServerListMark& found, SharedChange& change)
{
    // Two absent digests are equal too, so nothing is done where there was no list before or
    // after. A list that the game created differs from the empty mark and is carried.
    if (net::file_sha1(share.own) == found.sha1) {
        return {};
    }
    change.copied += TRY(copy_if_different(share.own, share.common));
    return {};
}

Result<void> bring_to_instance(const Share& share, SharedChange& change, const std::stop_token& stop)
{
    if (share.kind == SharedFolder::options) {
        return bring_options(share, change);
    }
    if (share.kind == SharedFolder::servers) {
        return bring_servers(share, change);
    }
    // A link that had to be dropped is made anew, or replaced by copies if that fails now. A live
    // link needs nothing more.
    if (TRY(drop_dead_link(share))) {
        return attach(share, change, stop);
    }
    if (!share.is_linked()) {
        change.copied += TRY(copy_newer(share.common, share.own, stop));
    }
    return {};
}

Result<void> carry_to_common(const Share& share, const ServerListMark& found, SharedChange& change,
                             const std::stop_token& stop)
{
    if (share.kind == SharedFolder::options) {
        // The game has just run with this file, so its values replace those in `common`.
        change.keys += TRY(merge_option_keys(share.own, share.common, ExistingKeys::overwrite));
    } else if (share.kind == SharedFolder::servers) {
        TRY(carry_played_servers(share, found, change));
    } else if (!share.is_linked()) {
        // A linked folder needs no step, as the game wrote straight into `common`. Copying never
        // deletes: a file removed from the instance's folder stays in `common` and comes back at
        // the next start.
        change.copied += TRY(copy_newer(share.own, share.common, stop));
    }
    return {};
}

// Runs `step` for the kinds that the instance shares and adds up the counts in one record. The
// first failure ends the loop, and what earlier kinds did stays done.
template <class Step>
Result<SharedChange> synchronise(const DataPaths& paths, const Instance& instance, const Step& step)
{
    SharedChange change;
    for (const auto kind : enum_values<SharedFolder>()) {
        if (shares(instance, kind)) {
            TRY(step(Share(paths, instance.id, kind), change));
        }
    }
    return change;
}

SharedStatusEntry status_of(const DataPaths& paths, const Instance& instance, SharedFolder kind,
                            const std::vector<Instance>& all)
{
    SharedStatusEntry entry{.kind = kind, .on = shares(instance, kind)};
    if (entry.on) {
        // Read from the disk, not from a saved setting. The two files report `copy`, since
        // `is_linked` is false for them.
        entry.mode = Share(paths, instance.id, kind).is_linked() ? ShareMode::link : ShareMode::copy;
    }
    for (const auto& other : all) {
        if (other.id != instance.id && shares(other, kind)) {
            entry.others.push_back(other.name);
        }
    }
    return entry;
}

using ServersStep = Result<void> (*)(const Share&, SharedChange&, const std::stop_token&);

// Gives only success or failure: the counts are dropped, and the empty stop token means that the
// step cannot be cancelled.
Result<void> synchronise_servers(const DataPaths& paths, const Instance& instance, ServersStep step)
{
    SharedChange change;
    return instance.shared.servers ? step(Share(paths, instance.id, SharedFolder::servers), change, {})
                                   : Result<void>();
}

} // namespace

Result<SharedFolder> parse_shared_folder(std::string_view name)
{
    if (const auto kind = enum_from<SharedFolder>(name)) {
        return *kind;
    }
    return ErrorInfo(ErrorCode::unsupported,
                     "only resourcepacks, shaderpacks, screenshots, options, servers can be shared")
        .with_detail("kind", name);
}

Result<SharedChange> set_shared(InstanceStore& instances, std::string_view id, SharedFolder kind, bool on,
                                const std::stop_token& stop)
{
    return instances.change(id, [&](Instance& instance) {
        const Share share(instances.paths(), instance.id, kind);
        // Sets the flag and keeps its former value, which `switch_off` needs.
        const bool was_on = std::exchange(instance.shared.*flag_of(kind), on);
        return on ? switch_on(share, instance.id, stop) : switch_off(share, was_on, stop);
    });
}

Result<std::vector<SharedStatusEntry>> shared_status(const InstanceStore& instances, std::string_view id)
{
    // All instances are loaded, not just the one asked for, because the entries name the others
    // that share a kind.
    const auto all = TRY(instances.load_all()).instances;
    const auto instance = std::ranges::find(all, id, &Instance::id);
    if (instance == all.end()) {
        return instance_not_found(id);
    }
    std::vector<SharedStatusEntry> entries;
    for (const auto kind : enum_values<SharedFolder>()) {
        entries.push_back(status_of(instances.paths(), *instance, kind, all));
    }
    return entries;
}

Result<SharedChange> link_shared_folders(const DataPaths& paths, const Instance& instance, const std::stop_token& stop)
{
    return synchronise(paths, instance, [&](const Share& share, SharedChange& change) {
        return bring_to_instance(share, change, stop);
    });
}

ServerListMark mark_server_list(const DataPaths& paths, std::string_view id)
{
    return {.sha1 = net::file_sha1(Share(paths, id, SharedFolder::servers).own)};
}

Result<SharedChange> sync_shared_folders_back(const DataPaths& paths, const Instance& instance,
                                              const ServerListMark& found, const std::stop_token& stop)
{
    return synchronise(paths, instance, [&](const Share& share, SharedChange& change) {
        return carry_to_common(share, found, change, stop);
    });
}

Result<void> create_junction(const fs::path& target, const fs::path& link)
{
    if (os::env_flag("Q7_TEST_NO_LINK")) {
        return ErrorInfo(ErrorCode::io, "liên kết bị tắt bởi Q7_TEST_NO_LINK").with_detail("path", link);
    }
    // Being relative, the link survives a move that keeps both ends in the same place to each
    // other, such as moving the whole data folder.
    return os::create_relative_symlink(target, link);
}

Result<void> bring_shared_servers(const DataPaths& paths, const Instance& instance)
{
    return synchronise_servers(paths, instance, bring_to_instance);
}

Result<void> carry_shared_servers_back(const DataPaths& paths, const Instance& instance)
{
    // No mark is compared here, unlike after a game run, because the launcher itself made the
    // change.
    return synchronise_servers(paths, instance, carry_servers);
}

} // namespace q7::store
