#pragma once

#include "q7-base/error.hpp"

#include <string_view>

namespace q7::app {

/// Checks `file` against a minisign signature made by the secret half of `public_key`. The key is the key file or its
/// last line; the signature is the signature file, as it stands or in Base64. Both kinds of signature are known: of
/// the data itself, and of its BLAKE2b-512 digest. The trusted comment must be signed too.
Result<void> verify_minisign(const fs::path& file, std::string_view signature, std::string_view public_key);

} // namespace q7::app
