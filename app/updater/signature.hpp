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

/// Whether a trusted comment binds the package to `version`: its field "version:<version>" must name it; else the
/// package's name in the field "file:korvane-launcher-<name>", which the signing tool writes by default, must be the
/// version, followed by nothing but a platform or the type of a release's file ("1.2.3-linux-x86_64", "1.2.3.tar.gz"),
/// never by a pre-release tag, a further number or any other word. A comment that names neither binds to any. Fields
/// are separated by tabs or spaces.
bool signed_for(std::string_view comment, std::string_view version);

} // namespace q7::app
