#pragma once

// Where a library's jar is kept and fetched from.

#include "q7-meta/version_json.hpp"
#include "q7-net/download.hpp"

namespace q7::meta {

/// Below the libraries folder, as in a Maven repository: the download's own `path`, else that of `coordinate`.
Result<RelPath> download_path(const Download& download, std::string_view coordinate);

/// The download's file below the shared folder. An empty URL gives none. A jar without a digest is code that nothing
/// but the connection vouches for, so it is never fetched over plain http, except from this machine.
Result<net::FileSpec> library_file_spec(const Download& download, std::string_view coordinate);

} // namespace q7::meta
