#pragma once

#include "q7-net/hash.hpp"

namespace q7::net {

/// None for a file that cannot be read.
inline std::optional<std::string> file_sha1(const fs::path& path)
{
    const auto hashed = hash_file(path);
    return hashed ? hashed->hashes.sha1 : std::nullopt;
}

} // namespace q7::net
