#include "q7-base/encoding.hpp"

#include "q7-base/text.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace q7 {
namespace {

constexpr std::string_view hex_digits = "0123456789abcdef";

std::string base64_block(int (*convert)(unsigned char*, const unsigned char*, int), std::string_view in)
{
    // Room for either direction, and for the NUL that OpenSSL appends.
    std::string out((in.size() / 3 + 1) * 4 + 1, '\0');
    const int size = convert(reinterpret_cast<unsigned char*>(out.data()),
                             reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    out.resize(std::max(size, 0));
    return out;
}

} // namespace

std::string to_hex(std::string_view bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        hex += hex_digits[byte / 16];
        hex += hex_digits[byte % 16];
    }
    return hex;
}

std::optional<std::string> from_hex(std::string_view hex)
{
    if (!is_hex(hex, hex.size() / 2 * 2)) {
        return std::nullopt;
    }
    const auto digit = [&](std::size_t at) { return hex_digits.find(text::to_lower(hex[at])); };
    std::string bytes;
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        bytes += static_cast<char>(digit(at) * 16 + digit(at + 1));
    }
    return bytes;
}

bool is_hex(std::string_view text, std::size_t digits)
{
    return text.size() == digits && std::ranges::all_of(text, text::is_hex_digit);
}

std::string to_base64(std::string_view bytes)
{
    return base64_block(EVP_EncodeBlock, bytes);
}

std::optional<std::string> from_base64(std::string_view text)
{
    const auto digits = text::trim_end(text, "=");
    const auto padding = text.size() - digits.size();
    if (text.size() % 4 != 0 || padding > 2 || text::has_char_outside(digits, "+/")) {
        return std::nullopt;
    }
    auto bytes = base64_block(EVP_DecodeBlock, text);
    bytes.resize(text.size() / 4 * 3 - padding);
    return bytes;
}

std::string to_base64url(std::string_view bytes)
{
    auto encoded = to_base64(bytes);
    std::ranges::replace(encoded, '+', '-');
    std::ranges::replace(encoded, '/', '_');
    std::erase(encoded, '=');
    return encoded;
}

bool starts_as_png(std::string_view bytes)
{
    return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

std::string png_data_url(std::string_view png)
{
    return "data:image/png;base64," + to_base64(png);
}

} // namespace q7
