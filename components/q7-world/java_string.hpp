#pragma once

// Java's view of text: UTF-16 code units, stored as Modified UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace q7::world {

std::u16string to_utf16(std::string_view text);

/// Also takes plain UTF-8, as other tools write it. A lone surrogate becomes U+FFFD.
std::optional<std::string> decode_mutf8(std::string_view bytes);

/// As many whole characters as fit in `limit` bytes.
std::string encode_mutf8(std::string_view text, std::size_t limit);

} // namespace q7::world
