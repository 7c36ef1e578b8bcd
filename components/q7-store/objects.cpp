/*
 * Stores files under their SHA-1 and puts them elsewhere as hard links, or as copies where linking
 * fails. `add` hashes a source and hands it, or a staged copy of it, to `place_checked`, which
 * creates or repairs the object and hashes the result. Placing, removing and claiming an object
 * take the same lock for its hash, so none of them sees another half done. Claims are counted per
 * hash, and an object with a claim is not removed.
 */
#include "q7-store/objects.hpp"

#include "q7-base/scope_exit.hpp"
#include "q7-net/hash.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"

#include <vector>

namespace q7::store {
namespace {

Result<StoredObject> identify(const fs::path& file)
{
    const auto hashed = TRY(net::hash_file(file));
    auto sha1 = TRY(Sha1::parse(hashed.hashes.sha1.value_or("")));
    return StoredObject{std::move(sha1), hashed.size};
}

/// The one write into an existing content file: it keeps the inode, and so heals every link to it.
Result<void> rewrite_in_place(const fs::path& object, const fs::path& copy)
{
    // Only a regular file is written into. For anything else the error sends `repair_object` on to
    // its second way.
    if (!TRY(os::link_info(object)).is_file()) {
        return os::system_failure(std::errc::invalid_argument, object);
    }
    // Opened before the object is touched, so a copy that cannot be opened leaves the object as it
    // was.
    auto source = TRY(os::File::open(copy));
    TRY(os::set_read_only(object, false));
    // Set up before the object is opened for writing, so that the protection comes back after a
    // failed write too.
    const ScopeExit protect_again([&] { std::ignore = os::set_read_only(object, true); });
    auto target = TRY(os::File::create(object));
    TRY(source.read_to([&](std::string_view piece) { return target.write(piece); }));
    return target.sync();
}

Result<PlaceMode> repair_object(const fs::path& object, const fs::path& copy)
{
    const auto rewritten = rewrite_in_place(object, copy);
    if (rewritten) {
        return PlaceMode::rewritten;
    }
    // The second way gives up the shared inode, so it is tried only after writing in place has
    // failed. If this fails as well, the error also carries the message of the first attempt.
    if (const auto replaced = os::copy_regular_file(copy, object); !replaced) {
        return replaced.error()
            .with_detail("in_place_error", rewritten.error().message)
            .with_detail("reason", "storeLocked");
    }
    return PlaceMode::replaced;
}

Result<void> copy_naming_source(const fs::path& source, const fs::path& destination, const std::stop_token& stop = {})
{
    if (const auto copied = os::copy_regular_file(source, destination, stop); !copied) {
        return copied.error().with_detail("path", destination).with_detail("src", source);
    }
    return {};
}

Result<void> sync_to_disk(const fs::path& file)
{
    return TRY(os::File::open(file)).sync();
}

/// From now on the object is trusted by its name, so its bytes reach the disk before the name does.
Result<PlaceMode> create_object(const fs::path& object, const fs::path& copy, GoodCopy kind)
{
    TRY(os::create_parent_dirs(object));
    // Only a temporary copy may be moved away; any other belongs to the caller. If the sync or the
    // rename fails, the copying below takes over.
    if (kind == GoodCopy::temporary && sync_to_disk(copy) && os::rename_path(copy, object)) {
        return PlaceMode::created;
    }
    TRY(copy_naming_source(copy, object));
    TRY(sync_to_disk(object));
    return PlaceMode::created;
}

/// Links under a part name when `destination` is taken, so that the name is at no time missing.
bool link_over(const fs::path& source, const fs::path& destination)
{
    const auto linked = os::create_hard_link(source, destination);
    // Only a taken name is worth another try. Any other error, such as a link across file systems,
    // gives false, and `link_or_copy_file` then copies.
    if (linked || !os::failed_with(linked.error(), std::errc::file_exists)) {
        return linked.has_value();
    }
    const auto part = os::part_path_for(destination);
    // Renaming one name of a file onto another of its names succeeds, and leaves both.
    const ScopeExit remove_part([&] { std::ignore = os::remove_file_if_exists(part); });
    return os::create_hard_link(source, part) && os::rename_path(part, destination);
}

} // namespace

ObjectStore::ObjectStore(const DataPaths& paths) : dir_(paths.store_objects_dir()), tmp_dir_(paths.store_tmp_dir()) {}

RelPath ObjectStore::relative_path(const Sha1& sha1)
{
    // The first two digits name a subfolder, and the file keeps the full hash: one that starts
    // with "ab12" lies in "ab" under its whole name.
    return RelPath::trusted(sha1.str().substr(0, 2) + '/' + sha1.str());
}

fs::path ObjectStore::path_of(const Sha1& sha1) const
{
    return dir_ / relative_path(sha1);
}

ObjectCheck ObjectStore::verify(const Sha1& sha1, std::optional<std::uint64_t> size) const
{
    using enum ObjectCheck::State;
    const auto object = path_of(sha1);
    const auto info = os::link_info(object);
    if (!info || !info->is_file()) {
        return {.state = missing};
    }
    // Spares the hashing when the size already differs: 60 bytes on disk where 100 are expected
    // are wrong without being read.
    if (size && *size != info->size) {
        return {.state = wrong, .size = info->size};
    }
    // A file that cannot be hashed counts as wrong, not as missing, and has no `actual`.
    const auto found = identify(object);
    if (!found) {
        return {.state = wrong, .size = info->size};
    }
    return {.state = found->sha1 == sha1 ? ok : wrong, .size = found->size, .actual = found->sha1.str()};
}

void ObjectStore::mark_readonly(const Sha1& sha1) const
{
    std::ignore = os::set_read_only(path_of(sha1), true);
}

Result<StoredObject> ObjectStore::add(const fs::path& source, const std::stop_token& stop, GoodCopy kind,
                                      ObjectClaims* claims)
{
    auto object = TRY(identify(source));
    // Claimed before the check below, so that `remove_unlinked` cannot take the object away
    // between that check and the caller's use of it.
    if (claims) {
        claims->claim(object.sha1);
    }
    if (verify(object.sha1, object.size).ok()) {
        return object;
    }
    if (kind == GoodCopy::temporary) {
        object.added = TRY(place_checked(object.sha1, source, kind)) != PlaceMode::found;
        return object;
    }

    // The source stays with the caller, so a copy under a part name becomes the temporary file
    // that `place_checked` may rename or delete.
    const auto part = os::part_path_for(path_of(object.sha1));
    const ScopeExit remove_part([&] { std::ignore = os::remove_file_if_exists(part); });
    TRY(copy_naming_source(source, part, stop));
    // The part is hashed again in there and compared with the hash that the source had before it
    // was copied.
    const auto placed = place_checked(object.sha1, part, GoodCopy::temporary);
    if (failed_with(placed, ErrorCode::hash_mismatch)) {
        return ErrorInfo(ErrorCode::hash_mismatch, "the source file changed while copying").with_detail("path", source);
    }
    // `found` can occur although the check above failed, when another caller has stored the same
    // object in the meantime.
    object.added = TRY(placed) != PlaceMode::found;
    return object;
}

Result<PlaceMode> ObjectStore::place_checked(const Sha1& sha1, const fs::path& copy, GoodCopy kind)
{
    const auto discard_copy = [&] {
        if (kind == GoodCopy::temporary) {
            std::ignore = os::remove_file_if_exists(copy);
        }
    };
    if (const auto found = TRY(identify(copy)); found.sha1 != sha1) {
        discard_copy();
        return ErrorInfo(ErrorCode::hash_mismatch, "the repair copy has the wrong sha1")
            .with_detail("path", copy)
            .with_detail("expected", sha1.str())
            .with_detail("actual", found.sha1.str());
    }

    const auto object = path_of(sha1);
    // Taken before the object is examined, so that of two callers with the same content the second
    // finds the work of the first and does not write again.
    const auto lock = writing_.lock(sha1.str());
    auto mode = PlaceMode::found;
    // A sound object is left alone: a game may be reading it, and `copy` may be a link to it.
    if (!verify(sha1).ok()) {
        mode = TRY(os::name_taken(object) ? repair_object(object, copy) : create_object(object, copy, kind));
        // Reads the object back from the store, so success is reported only for stored bytes that
        // match the hash.
        if (!verify(sha1).ok()) {
            return ErrorInfo(ErrorCode::hash_mismatch, "the stored file is still wrong after repair")
                .with_detail("path", object);
        }
    }
    mark_readonly(sha1);
    // If `create_object` has renamed the copy, nothing is left under its name, and
    // `remove_file_if_exists` accepts that.
    discard_copy();
    return mode;
}

Result<Placed> ObjectStore::place(const Sha1& sha1, const fs::path& destination) const
{
    const auto object = path_of(sha1);
    const auto lock = writing_.lock(sha1.str());
    // Only the presence of the object is tested, not its bytes. A caller that needs them checked
    // has to call `verify` first.
    if (!os::is_file(object)) {
        return ErrorInfo(ErrorCode::not_found, "the store doesn't have this file")
            .with_detail("sha1", sha1.str())
            .with_detail("path", destination);
    }
    // Done before linking, because a hard link shares the permissions of the file.
    mark_readonly(sha1);
    return link_or_copy_file(object, destination);
}

Result<bool> ObjectStore::remove_unlinked(const Sha1& sha1) const
{
    const auto object = path_of(sha1);
    // Under the lock that `place` takes, so that a link made meanwhile is seen.
    const auto lock = writing_.lock(sha1.str());
    const auto info = os::link_info(object);
    // The object's own name counts as one link, so a count of 2 means that one other place uses
    // it. Copies made by `link_or_copy_file` do not show here.
    if (!info || !info->is_file() || info->link_count > 1 || claims_.lock()->contains(sha1.str())) {
        return false;
    }
    TRY(os::remove_file(object));
    return true;
}

ObjectClaims::~ObjectClaims()
{
    // `release` locks `held_` itself and erases from it, so it is given a copy of the names.
    const auto all = held_.copy();
    release(std::vector(all.begin(), all.end()));
}

void ObjectClaims::claim(const Sha1& sha1)
{
    // Waits for a `remove_unlinked` of the same hash that is under way. Whoever checks the object
    // after claiming it then sees whether it is gone.
    const auto lock = objects_.writing_.lock(sha1.str());
    // The set lets each holder count once per hash: two holders make 2, even if one of them claims
    // twice.
    if (held_.lock()->insert(sha1.str()).second) {
        ++(*objects_.claims_.lock())[sha1.str()];
    }
}

void ObjectClaims::release(std::span<const std::string> sha1s)
{
    const auto held = held_.lock();
    const auto claims = objects_.claims_.lock();
    for (const auto& sha1 : sha1s) {
        const auto found = claims->find(sha1);
        // The erasure is tested first, so a hash that this holder never claimed leaves the counts
        // alone. From a count of 2, the first release leaves 1 and the entry stays; the second
        // reaches 0 and drops it.
        if (held->erase(sha1) != 0 && found != claims->end() && --found->second == 0) {
            claims->erase(found);
        }
    }
}

Result<Placed> link_or_copy_file(const fs::path& source, const fs::path& destination)
{
    TRY(os::create_parent_dirs(destination));
    // The variable turns linking off, so that the copying below is used even where links would
    // work.
    if (!os::env_flag("Q7_TEST_NO_HARDLINK") && link_over(source, destination)) {
        return Placed::linked;
    }
    TRY(copy_naming_source(source, destination));
    return Placed::copied;
}

} // namespace q7::store
