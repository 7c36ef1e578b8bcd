#pragma once

#include "q7-base/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// How much heap the game gets, and which of its recommended JVM flags suit this machine and this Java.

namespace q7::launch {

using Megabytes = std::uint64_t;

struct HeapRequest {
    /// What the player asked for; none leaves it to the rule.
    std::optional<std::uint32_t> memory;
    /// The machine's memory; 0 when it is unknown.
    Megabytes ram_mb = 0;
    bool java32 = false;
};

/// The heap argument, and what this Java and machine can bear of the arguments that the version recommends.
std::vector<std::string> heap_and_default_jvm_args(const HeapRequest& request, std::vector<std::string> recommended,
                                                   std::uint32_t java_major);

/// Each thread's stack takes from a 32-bit address space, so the game is kept from starting one for every processor.
std::vector<std::string> thirty_two_bit_jvm_args(std::uint64_t cpu_count, bool active_processor_count_supported);

/// The size after "-Xmx": "2G" is 2048.
std::optional<Megabytes> parse_jvm_size_mb(std::string_view size);

/// Whether this Java knows `-XX:ActiveProcessorCount`; one that does not refuses to start with it.
bool supports_active_processor_count(std::uint32_t java_major, std::string_view java_version);
std::string active_processor_count_arg(std::uint64_t count);

/// The count that `Q7_SIM_CPUS` feigns.
std::optional<std::uint64_t> simulated_cpu_count();
std::uint64_t logical_cpu_count();

struct LowRam {
    Megabytes total_mb = 0;
};
Q7_RECORD(LowRam, total_mb);

struct RequestedTooHigh {
    Megabytes requested_mb = 0;
    Megabytes total_mb = 0;
    Megabytes safe_mb = 0;
};
Q7_RECORD(RequestedTooHigh, requested_mb, total_mb, safe_mb);

struct ManyMods {
    std::uint32_t mods = 0;
    Megabytes total_mb = 0;
};
Q7_RECORD(ManyMods, mods, total_mb);

struct Jvm32Cap {
    Megabytes requested_mb = 0;
    Megabytes cap_mb = 0;
};
Q7_RECORD(Jvm32Cap, requested_mb, cap_mb);

using MemoryWarning = std::variant<LowRam, RequestedTooHigh, ManyMods, Jvm32Cap>;
Q7_VARIANT(MemoryWarning, "code", "lowRam", "requestedTooHigh", "manyMods", "jvm32Cap");

/// What a player should hear before playing with `mods` enabled mods.
std::vector<MemoryWarning> memory_warnings(const HeapRequest& request, std::uint32_t mods);

} // namespace q7::launch
