#pragma once

#include "q7-base/error.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/time.hpp"
#include "q7-net/hash.hpp"

namespace q7::app {

/// The SHA-1s of the player's own files. A file is read again only when its size or time has changed.
class FileHashes {
public:
    /// None for a file that cannot be read.
    std::optional<std::string> sha1_of(const fs::path& path, std::uint64_t size, Timestamp modified)
    {
        if (const auto known = known_.lock(); known->contains(path.native())) {
            const auto& entry = known->at(path.native());
            if (entry.size == size && entry.modified == modified) {
                return entry.sha1;
            }
        }
        const auto hashed = net::hash_file(path);
        if (!hashed) {
            return std::nullopt;
        }
        known_.lock()->insert_or_assign(path.native(), Entry{size, modified, *hashed->hashes.sha1});
        return hashed->hashes.sha1;
    }

private:
    struct Entry {
        std::uint64_t size;
        Timestamp modified;
        std::string sha1;
    };

    Guarded<std::map<std::string, Entry>> known_;
};

} // namespace q7::app
