/*
 * Turns numbers into big-endian bytes and back by reversing their bytes in memory, which serves
 * floating-point numbers as well as integers.
 */
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <string_view>

namespace q7::world {

// Reversing gives big-endian order only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// The 16-bit number 0x0102 lies in memory as 02 01 and comes out as 01 02.
template <class Number>
std::string to_big_endian(Number number)
{
    const auto bytes = std::bit_cast<std::array<char, sizeof(Number)>>(number);
    return {bytes.rbegin(), bytes.rend()};
}

/// Reads the first `sizeof(Number)` bytes, which must be there.
template <class Number>
Number from_big_endian(std::string_view bytes)
{
    std::array<char, sizeof(Number)> reversed{};
    std::ranges::reverse_copy(bytes.substr(0, sizeof(Number)), reversed.begin());
    return std::bit_cast<Number>(reversed);
}

} // namespace q7::world
