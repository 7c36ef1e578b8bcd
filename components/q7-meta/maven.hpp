#pragma once

// Maven coordinates, "group:artifact:version[:classifier][@extension]", and the files they stand for.

#include "q7-base/digest.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/http_client.hpp"

#include <vector>

namespace q7::meta {

/// The pieces of a coordinate, unchecked: one that is missing is empty. They point into the text.
struct Coordinate {
    explicit Coordinate(std::string_view text);

    std::string_view group;
    std::string_view artifact;
    std::string_view version;
    std::string_view classifier;
    std::string_view extension = "jar";
    /// Whether it has at least three pieces, none of them empty.
    bool well_formed = false;
};

/// Where the file lies in a repository: "org/ow2/asm/asm/9.6/asm-9.6.jar".
Result<RelPath> maven_path(std::string_view coordinate);

/// The coordinate without version and extension, and so the same for all versions of one library.
std::string library_key(std::string_view coordinate);

/// The digest that a repository publishes beside the file at `url`.
Result<Sha1> fetch_published_sha1(const net::HttpClient& http, const std::string& url);

} // namespace q7::meta
