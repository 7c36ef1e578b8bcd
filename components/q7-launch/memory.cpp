/*
 * Settles the game's heap size, filters the recommended JVM flags and collects memory warnings. A
 * heap comes from the player's wish, from the version's recommended arguments or from the
 * automatic rule, and limits for the machine and for 32-bit Java are applied as minimums. Unknown
 * memory is 0 and sets no limit. The functions keep no state; only `simulated_cpu_count` reads the
 * environment.
 */
#include "q7-launch/memory.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-base/units.hpp"
#include "q7-os/environment.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

namespace q7::launch {

namespace {

// Stands for "no limit": taking the minimum with it changes nothing, and no request exceeds it.
constexpr Megabytes unlimited = std::numeric_limits<Megabytes>::max();
constexpr Megabytes smallest_safe_heap = 512;
constexpr Megabytes java32_heap_cap = 768;
constexpr Megabytes modest_heap = 2048;
constexpr Megabytes largest_automatic_heap = 8192;
/// From this much memory on, the automatic heap is a quarter of it.
constexpr Megabytes roomy_machine = 8196;
constexpr Megabytes small_machine = 4096;
constexpr Megabytes medium_machine = 6144;
constexpr std::uint32_t most_mods_on_small_machine = 60;
constexpr std::uint32_t most_mods_on_medium_machine = 100;

constexpr std::string_view max_heap_flag = "-Xmx";
constexpr std::string_view initial_heap_flag = "-Xms";

// Unknown memory never counts as small, so it neither drops a flag nor raises a warning.
bool has_at_most(const HeapRequest& request, Megabytes limit)
{
    return request.ram_mb != 0 && request.ram_mb <= limit;
}

// Half of the memory, but at least 512: 4096 gives 2048, and 600 gives 512 rather than 300.
Megabytes safe_heap(const HeapRequest& request)
{
    return request.ram_mb == 0 ? unlimited : std::max(request.ram_mb / 2, smallest_safe_heap);
}

Megabytes addressable_heap(const HeapRequest& request)
{
    return request.java32 ? java32_heap_cap : unlimited;
}

// With 16384 MB the heap is 4096, and with 40000 MB the quarter of 10000 is cut to 8192. With 3000
// MB half the memory is less than the modest heap, which leaves 1500. Unknown memory gives 2048,
// or 768 on 32-bit Java.
Megabytes automatic_heap(const HeapRequest& request)
{
    const Megabytes wanted = request.ram_mb < roomy_machine ? modest_heap : request.ram_mb / 4;
    return std::min({wanted, largest_automatic_heap, safe_heap(request), addressable_heap(request)});
}

std::string size_arg(std::string_view flag, Megabytes size)
{
    return fmt::format("{}{}m", flag, size);
}

// Empty both for another flag and for a size that cannot be read.
std::optional<Megabytes> size_in(std::string_view arg, std::string_view flag)
{
    return arg.starts_with(flag) ? parse_jvm_size_mb(arg.substr(flag.size())) : std::nullopt;
}

// `-Xms` goes too, because Java refuses to start when the initial heap is larger than the maximum.
void set_heap(std::vector<std::string>& args, Megabytes heap)
{
    std::erase_if(args,
                  [](const auto& arg) { return arg.starts_with(max_heap_flag) || arg.starts_with(initial_heap_flag); });
    args.insert(args.begin(), size_arg(max_heap_flag, heap));
}

// Lowers sizes but never raises or adds one. With a cap of 2048, "-Xmx4G" and "-Xms3G" both become
// 2048m; with a cap of 4096, "-Xmx2G" stays and "-Xms3G" falls to 2048m to fit below it. Without a
// readable `-Xmx`, the cap itself bounds `-Xms`.
void cap_heap(std::vector<std::string>& args, Megabytes cap)
{
    const auto first = std::ranges::find_if(args, [](const auto& arg) { return arg.starts_with(max_heap_flag); });
    const Megabytes asked = first == args.end() ? cap : size_in(*first, max_heap_flag).value_or(cap);
    const Megabytes heap = std::min(asked, cap);
    // An empty optional compares as less than any number, so arguments other than a too large
    // `-Xms` fall through unchanged.
    for (auto& arg : args) {
        if (asked > cap && arg.starts_with(max_heap_flag)) {
            arg = size_arg(max_heap_flag, heap);
        } else if (size_in(arg, initial_heap_flag) > heap) {
            arg = size_arg(initial_heap_flag, heap);
        }
    }
}

// Java refuses to start with a flag it does not know or has not unlocked. ZGC needs no unlocking
// from 15 on and compact headers from 25 on, both on 64-bit only. Pre-touching claims the whole
// heap at the start, which a small machine can ill afford.
bool keep_jvm_flag(std::string_view arg, std::uint32_t java_major, const HeapRequest& request)
{
    constexpr std::uint32_t first_with_zgc = 15;
    constexpr std::uint32_t first_with_compact_headers = 25;
    if (arg == "-XX:+UseZGC") {
        return !request.java32 && java_major >= first_with_zgc;
    }
    if (arg == "-XX:+UseCompactObjectHeaders") {
        return !request.java32 && java_major >= first_with_compact_headers;
    }
    return arg != "-XX:+AlwaysPreTouch" || !has_at_most(request, small_machine);
}

std::optional<std::uint64_t> parse_count(std::string_view count)
{
    return text::to_number<std::uint64_t>(text::strip_prefix(count, "+").value_or(count));
}

} // namespace

std::vector<std::string> heap_and_default_jvm_args(const HeapRequest& request, std::vector<std::string> recommended,
                                                   std::uint32_t java_major)
{
    // The player's size replaces any recommended one and is cut only to what 32-bit Java can
    // address. Beyond the safe heap it still stands, and `memory_warnings` reports it.
    if (request.memory) {
        set_heap(recommended, std::min<Megabytes>(*request.memory, addressable_heap(request)));
    } else if (recommended.empty()) {
        set_heap(recommended, automatic_heap(request));
    } else {
        cap_heap(recommended, std::min(safe_heap(request), addressable_heap(request)));
    }
    std::erase_if(recommended, [&](const auto& arg) { return !keep_jvm_flag(arg, java_major, request); });
    return recommended;
}

std::vector<std::string> thirty_two_bit_jvm_args(std::uint64_t cpu_count, bool active_processor_count_supported)
{
    constexpr std::uint64_t most_processors = 4;
    if (cpu_count <= most_processors) {
        return {};
    }
    // With 16 processors this gives 3 background threads and, where Java knows the flag, 4 active
    // processors.
    std::vector args{fmt::format("-Dmax.bg.threads={}", most_processors - 1)};
    if (active_processor_count_supported) {
        args.push_back(active_processor_count_arg(most_processors));
    }
    return args;
}

std::optional<Megabytes> parse_jvm_size_mb(std::string_view size)
{
    size = text::trim(size);
    const char suffix = size.empty() ? '\0' : text::to_lower(size.back());
    // A size without a suffix is in bytes, as Java reads it.
    const std::uint64_t unit = suffix == 'g' ? GiB : suffix == 'm' ? MiB : suffix == 'k' ? KiB : 1;
    const auto count = parse_count(unit == 1 ? size : size.substr(0, size.size() - 1));
    // Dividing the limit first keeps the multiplication below from overflowing.
    if (!count || *count > unlimited / unit) {
        return std::nullopt;
    }
    // Rounds down to whole megabytes: "1536k" is 1 and "512k" is 0.
    return *count * unit / MiB;
}

bool supports_active_processor_count(std::uint32_t java_major, std::string_view java_version)
{
    constexpr std::uint32_t first_major = 10;
    constexpr std::uint32_t backported_to_major = 8;
    constexpr std::uint32_t backported_in_update = 191;
    // Java 8 got the flag in an update, so there the version text decides: "1.8.0_191" and "8u202"
    // pass, "8u181" does not. Java 9 lacks it.
    if (java_major != backported_to_major) {
        return java_major >= first_major;
    }
    static const Regex update(R"((?:8u|^1\.8\.0_|^8\.0\.)(\d*))");
    const auto found = update.search(text::trim(java_version));
    // An update number that cannot be read is an empty optional, which compares as less than 191
    // and so means no.
    return found && text::to_number<std::uint32_t>((*found)[1]) >= backported_in_update;
}

std::string active_processor_count_arg(std::uint64_t count)
{
    return fmt::format("-XX:ActiveProcessorCount={}", count);
}

std::optional<std::uint64_t> simulated_cpu_count()
{
    const auto count = parse_count(os::env("Q7_SIM_CPUS").value_or(""));
    // Zero processors make no sense to Java, so 0 counts as not set.
    return count == 0U ? std::nullopt : count;
}

std::uint64_t logical_cpu_count()
{
    return simulated_cpu_count().value_or(processor_count());
}

std::vector<MemoryWarning> memory_warnings(const HeapRequest& request, std::uint32_t mods)
{
    // Without a request this is 0, which exceeds no limit, so the automatic heap raises neither of
    // the two warnings about size.
    const Megabytes requested = request.memory.value_or(0);
    std::vector<MemoryWarning> warnings;
    if (has_at_most(request, small_machine)) {
        warnings.emplace_back(LowRam{request.ram_mb});
    }
    if (requested > safe_heap(request)) {
        warnings.emplace_back(RequestedTooHigh{requested, request.ram_mb, safe_heap(request)});
    }
    if (requested > addressable_heap(request)) {
        warnings.emplace_back(Jvm32Cap{requested, java32_heap_cap});
    }
    // The limits are inclusive and the mod counts are not: at 4096 MB, 60 mods pass and 61 warn;
    // at 6144 MB, 101 do.
    if ((has_at_most(request, small_machine) && mods > most_mods_on_small_machine) ||
        (has_at_most(request, medium_machine) && mods > most_mods_on_medium_machine)) {
        warnings.emplace_back(ManyMods{mods, request.ram_mb});
    }
    return warnings;
}

} // namespace q7::launch
