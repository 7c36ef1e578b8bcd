#pragma once

#include "q7-base/error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace q7::app {

/// Checks `file` against a minisign signature made by the secret half of `public_key`. The key is the key file or its
/// last line; the signature is the signature file, as it stands or in Base64. Both kinds of signature are known: of
/// the data itself, and of its BLAKE2b-512 digest. The trusted comment must be signed too; it is the answer.
Result<std::string> verify_minisign(const fs::path& file, std::string_view signature, std::string_view public_key);

/// The version that a trusted comment says the package was signed as: its field "version:<version>", or else the
/// package's name in the field "file:korvane-launcher-<version>" that the signing tool writes by default. Fields are
/// separated by tabs or spaces.
std::optional<std::string> signed_version(std::string_view comment);

} // namespace q7::app
