#pragma once

// Randomness that is fit for keys and tokens.

#include <string>

namespace q7 {

std::string random_bytes(std::size_t count);
/// `count` random bytes, as twice as many hexadecimal digits.
std::string random_hex(std::size_t count);

} // namespace q7
