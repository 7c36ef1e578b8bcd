/*
 * Byte sizes as 64-bit constants, each 1024 times the one before.
 */
#pragma once

#include <cstdint>

namespace q7 {

inline constexpr std::uint64_t KiB = 1024;
inline constexpr std::uint64_t MiB = 1024 * KiB;
inline constexpr std::uint64_t GiB = 1024 * MiB;

} // namespace q7
