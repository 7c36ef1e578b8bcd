#pragma once

// What servers answer to a ping. Each reader fills in what it finds, and leaves the rest of the status alone.

#include "q7-world/ping.hpp"

namespace q7::world {

/// Marks the packets that a Bedrock server takes from strangers.
inline constexpr std::string_view raknet_magic{"\x00\xFF\xFF\x00\xFE\xFE\xFE\xFE\xFD\xFD\xFD\xFD\x12\x34\x56\x78", 16};

Result<void> read_java_status(std::string_view json_text, PingStatus& status);
Result<void> read_bedrock_pong(std::string_view datagram, PingStatus& status);

} // namespace q7::world
