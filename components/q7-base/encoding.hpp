#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace q7 {

/// Lower case.
std::string to_hex(std::string_view bytes);
std::optional<std::string> from_hex(std::string_view hex);
/// Exactly `digits` hexadecimal digits, in either case.
bool is_hex(std::string_view text, std::size_t digits);

/// The standard alphabet, padded.
std::string to_base64(std::string_view bytes);
std::optional<std::string> from_base64(std::string_view text);
/// The alphabet for URLs, without padding.
std::string to_base64url(std::string_view bytes);

/// Whether the bytes begin with the signature of a PNG file.
bool starts_as_png(std::string_view bytes);
/// "data:image/png;base64,..."
std::string png_data_url(std::string_view png);

} // namespace q7
