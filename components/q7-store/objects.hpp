#pragma once

#include "q7-base/digest.hpp"
#include "q7-base/guarded.hpp"
#include "q7-model/paths.hpp"
#include "q7-model/rel_path.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stop_token>

namespace q7::store {

struct ObjectCheck {
    enum class State { ok, missing, wrong };

    State state = State::missing;
    /// The size found.
    std::uint64_t size = 0;
    /// The digest found; none when the size already differed or the file cannot be read.
    std::optional<std::string> actual;

    bool ok() const { return state == State::ok; }
};

struct StoredObject {
    Sha1 sha1;
    std::uint64_t size = 0;
    /// Whether the call wrote it into the store, rather than finding it there sound.
    bool added = false;
};

/// How an object came to be right. `rewritten` also heals every instance that links to it; `replaced` does not.
/// `found`: it was sound already, and the copy was not needed.
enum class PlaceMode { created, rewritten, replaced, found };

/// Whether a good copy is the store's to move and delete.
enum class GoodCopy { keep, temporary };

enum class Placed { linked, copied };

class ObjectClaims;

/// Keeps each content file once, read-only and named by its SHA-1; instances get hard links to it. Any thread may
/// call: the writes of one object take turns.
class ObjectStore {
public:
    explicit ObjectStore(const DataPaths& paths);

    const fs::path& dir() const { return dir_; }
    /// For downloads that `place_checked` is to take.
    const fs::path& tmp_dir() const { return tmp_dir_; }
    /// "ab/ab12...", below `dir()`.
    static RelPath relative_path(const Sha1& sha1);
    fs::path path_of(const Sha1& sha1) const;

    /// Hashes the object, unless its size already differs from `size`.
    ObjectCheck verify(const Sha1& sha1, std::optional<std::uint64_t> size = {}) const;
    /// For an object that was downloaded straight to its path.
    void mark_readonly(const Sha1& sha1) const;

    /// Copies a file in, unless it is there already. A `temporary` source is the store's, to move in where it can.
    /// `claims` takes the object as soon as its digest is known, before the store is looked at.
    Result<StoredObject> add(const fs::path& source, const std::stop_token& stop = {}, GoodCopy kind = GoodCopy::keep,
                             ObjectClaims* claims = nullptr);
    /// Creates or repairs the object from `copy`, which is refused with `hash_mismatch` when it has another digest.
    Result<PlaceMode> place_checked(const Sha1& sha1, const fs::path& copy, GoodCopy kind = GoodCopy::keep);
    /// Puts the object at `destination`, as `link_or_copy_file` does.
    Result<Placed> place(const Sha1& sha1, const fs::path& destination) const;
    /// Deletes the object while no other name links to it and no `ObjectClaims` holds it. Gives whether it went.
    Result<bool> remove_unlinked(const Sha1& sha1) const;

private:
    friend class ObjectClaims;

    fs::path dir_;
    fs::path tmp_dir_;
    mutable KeyedMutex writing_;
    /// How many `ObjectClaims` hold each claimed object.
    Guarded<std::map<std::string, std::size_t, std::less<>>> claims_;
};

/// The objects that an install under way counts on, from before it looks for them in the store until it ends: the
/// store keeps them, linked or not, while any holder has them. A claim is taken under the object's write lock, so that
/// a removal either sees it or has ended before the install looks; then the install finds the object gone and fetches
/// it again.
class ObjectClaims {
public:
    explicit ObjectClaims(ObjectStore& objects) : objects_(objects) {}
    ObjectClaims(const ObjectClaims&) = delete;
    ObjectClaims& operator=(const ObjectClaims&) = delete;
    ~ObjectClaims();

    void claim(const Sha1& sha1);
    /// Lets go of those of `sha1s` that it holds, as an install must before it gives them back itself.
    void release(std::span<const std::string> sha1s);

private:
    ObjectStore& objects_;
    Guarded<std::set<std::string, std::less<>>> held_;
};

/// Makes `destination` a hard link to `source`, or a copy where that fails or `Q7_TEST_NO_HARDLINK` is "1". Creates
/// missing parents, and replaces a file that is there without ever writing into it.
Result<Placed> link_or_copy_file(const fs::path& source, const fs::path& destination);

} // namespace q7::store
