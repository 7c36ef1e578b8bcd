#pragma once

#include "q7-base/error.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace q7::archive {

/// Whether `bytes` begin as a gzip stream does.
bool is_gzip(std::string_view bytes);

/// At zlib's default level, in a header without a name, time or system, so that the same bytes pack the same.
std::string gzip(std::string_view bytes);

/// Unpacks the first member. Damage, and more than `limit` bytes of content, are parse errors with a bare text.
Result<std::string> gunzip(std::string_view packed, std::uint64_t limit);

} // namespace q7::archive
