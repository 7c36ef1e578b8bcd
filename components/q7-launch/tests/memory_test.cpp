/*
 * Checks how the heap and other JVM arguments follow from the machine's memory, the player's
 * choice and the Java in use, and which warnings result. Most tests run a table of inputs through
 * one function; the processor count can be simulated through an environment variable.
 */
#include "q7-launch/memory.hpp"
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

namespace q7::launch {
namespace {

using Args = std::vector<std::string>;

TEST(Memory, AutomaticHeapGrowsWithTheMachine)
{
    // Small machines give half their memory (2048 gives 1024), larger ones a quarter (8196 gives
    // 2049). 65536 would give 16384 but is held at 8192, and 0 falls back to 2048.
    const std::pair<Megabytes, const char*> cases[] = {
        {0, "-Xmx2048m"},    {1024, "-Xmx512m"},   {2048, "-Xmx1024m"},  {8192, "-Xmx2048m"},
        {8196, "-Xmx2049m"}, {16384, "-Xmx4096m"}, {65536, "-Xmx8192m"},
    };
    for (const auto& [ram, arg] : cases) {
        EXPECT_EQ(heap_and_default_jvm_args({.ram_mb = ram}, {}, 17), Args{arg}) << ram;
    }
}

TEST(Memory, RecommendedArgumentsAreFittedToMachineAndJava)
{
    const Args all{"-Xms2G", "-Xmx2G", "-XX:+UseZGC", "-XX:+UseCompactObjectHeaders", "-XX:+AlwaysPreTouch"};
    EXPECT_EQ(heap_and_default_jvm_args({.ram_mb = 4097}, all, 25), all);
    // Half of 2048 MB is 1024, so both 2G sizes are lowered to it. Java 21 doesn't know compact
    // object headers, and the pre-touch is dropped here too.
    EXPECT_EQ(heap_and_default_jvm_args({.ram_mb = 2048}, all, 21), (Args{"-Xms1024m", "-Xmx1024m", "-XX:+UseZGC"}));
    // A size chosen by the player replaces both recommended ones, and Java 14 is too old for ZGC
    // without unlocking it. A 32-bit Java, as in the next case, is held at 768 MB and gets none of
    // the rest.
    EXPECT_EQ(heap_and_default_jvm_args({.memory = 6000}, all, 14), (Args{"-Xmx6000m", "-XX:+AlwaysPreTouch"}));
    EXPECT_EQ(heap_and_default_jvm_args({.memory = 3000, .ram_mb = 4096, .java32 = true}, all, 25), Args{"-Xmx768m"});
    EXPECT_EQ(heap_and_default_jvm_args({.ram_mb = 2048}, {"-Xms3g"}, 17), Args{"-Xms1024m"});
}

TEST(Memory, ReadsJvmSizes)
{
    // Without a unit the number is in bytes: 3221225472 is 3072 MB. 512K rounds down to 0, and a
    // value that overflows gives nothing instead of wrapping round.
    const std::pair<const char*, std::optional<Megabytes>> cases[] = {
        {"2G", 2048}, {" +2048m", 2048}, {"512K", 0}, {"3221225472", 3072},
        {"2T", {}},   {"g", {}},         {"", {}},    {"18446744073709551615g", {}},
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(parse_jvm_size_mb(text), size) << text;
    }
}

TEST(Memory, ProcessorLimitNeedsAJavaThatKnowsIt)
{
    // For Java 8 the limit lies at update 191, which must be read from several spellings of the
    // version.
    for (const char* version : {"1.8.0_191", "8u202", "1.8.0_402-b06", "8.0.392"}) {
        EXPECT_TRUE(supports_active_processor_count(8, version)) << version;
    }
    for (const char* version : {"1.8.0_181", "1.8.0", "8u51"}) {
        EXPECT_FALSE(supports_active_processor_count(8, version)) << version;
    }
    EXPECT_FALSE(supports_active_processor_count(9, "9.0.4"));
    // Four processors need no limit; from five on the game is told of four.
    EXPECT_EQ(thirty_two_bit_jvm_args(4, true), Args{});
    EXPECT_EQ(thirty_two_bit_jvm_args(5, true), (Args{"-Dmax.bg.threads=3", "-XX:ActiveProcessorCount=4"}));

    // Zero is no usable count, so it leaves the simulation off.
    const test::ScopedEnv none("Q7_SIM_CPUS", "0");
    EXPECT_FALSE(simulated_cpu_count());
    const test::ScopedEnv twelve("Q7_SIM_CPUS", "12");
    EXPECT_EQ(logical_cpu_count(), 12U);
}

TEST(Memory, Warnings)
{
    // Each warning has its own condition, so one machine can get both. At 8000 MB even 200 mods
    // bring none, but 4096 MB is above the safe half of 4000.
    EXPECT_EQ(json::compact(memory_warnings({.ram_mb = 3000}, 80)),
              R"([{"code":"lowRam","totalMb":3000},{"code":"manyMods","mods":80,"totalMb":3000}])");
    EXPECT_EQ(json::compact(memory_warnings({.memory = 4096, .ram_mb = 8000}, 200)),
              R"([{"code":"requestedTooHigh","requestedMb":4096,"totalMb":8000,"safeMb":4000}])");
    EXPECT_EQ(json::compact(memory_warnings({.memory = 4096, .java32 = true}, 200)),
              R"([{"code":"jvm32Cap","requestedMb":4096,"capMb":768}])");
}

} // namespace
} // namespace q7::launch
