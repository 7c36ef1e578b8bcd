#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace q7::shell {

/// A file that the build has put inside the executable.
struct EmbeddedFile {
    std::string_view path; ///< Begins with "/".
    std::size_t size = 0;
    std::string_view script_hash; ///< The SHA-256 of a script, in Base64; empty for other files.
    std::string_view brotli;
};

/// Both are written by cmake/embed-files.mjs.
std::span<const EmbeddedFile> frontend_files();
std::span<const EmbeddedFile> icon_files();

/// The bytes of the file with exactly this path.
std::optional<std::string> read_embedded(std::span<const EmbeddedFile> files, std::string_view path);

} // namespace q7::shell
