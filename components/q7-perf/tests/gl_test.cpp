/*
 * Pins down how a driver's version text is read, which game versions need more than the machine's
 * GL offers, and what a probe script run as its own process may answer. Results are mostly
 * compared as compact JSON, where an absent value shows as null.
 */
#include "q7-perf/gl.hpp"
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

namespace q7::perf {
namespace {

TEST(Gl, AVersionIsTheFirstTwoNumbersOfTheDriversText)
{
    // A missing second number counts as 0, and a number too large to hold makes the whole text
    // unreadable.
    const std::vector<std::pair<std::string, std::optional<GlVersion>>> cases{
        {"4.6.0 NVIDIA 551.86", {{4, 6}}},
        {"OpenGL ES 3.2", {{3, 2}}},
        {"4", {{4, 0}}},
        {"2..1", {{2, 0}}},
        {"none", std::nullopt},
        {"99999999999.1", std::nullopt},
    };
    for (const auto& [text, version] : cases) {
        EXPECT_EQ(parse_gl_version(text), version) << text;
    }
}

TEST(Gl, AWarningComesOnlyWhenTheMachineIsKnownToFallShort)
{
    for (const auto* mc : {"1.17", " 1.21.4", "21w37a", "26.1"}) {
        EXPECT_EQ(json::compact(check_gl_requirement(GlInfo{3, 1, "", "old"}, mc)),
                  R"({"have":"3.1","need":"3.2","renderer":"old","suggest":"1.16"})");
        EXPECT_FALSE(check_gl_requirement(GlInfo{4, 0}, mc) || check_gl_requirement(std::nullopt, mc));
    }
    for (const auto* mc : {"1.16.5", "20w45a", "19.5", "b1.7.3", " "}) {
        // 2.0 is exactly what these versions need, so the bound itself gives no warning.
        EXPECT_FALSE(check_gl_requirement(GlInfo{2, 0}, mc)) << mc;
        EXPECT_EQ(json::compact(check_gl_requirement(GlInfo{1, 1}, mc)),
                  R"({"have":"1.1","need":"2.0","renderer":"","suggest":null})");
    }
}

TEST(Gl, AProbeThatFailsOrHangsTellsNothing)
{
    const test::TempDir dir;
    const auto probe = [&](const std::string& script, Duration limit = 1min) {
        const auto file = test::write(dir / "probe", "#!/bin/sh\n" + script);
        fs::permissions(file, fs::perms::owner_all);
        return json::compact(run_gl_probe(file, {}, limit));
    };
    const std::string answer = R"({"major":4,"minor":5,"version":"v","renderer":"r","vendor":"m","source":"glx"})";

    // A complete answer counts even though the script ends with status 3.
    EXPECT_EQ(probe("echo '" + answer + "'; exit 3"), answer);
    EXPECT_EQ(probe("echo null"), "null");
    EXPECT_EQ(probe("echo '{\"major\":4}'"), "null");
    // With exec, sleep takes the shell's place, so the process that was started is the one that
    // hangs.
    EXPECT_EQ(probe("exec sleep 600", 50ms), "null");
    EXPECT_FALSE(run_gl_probe(dir / "missing", {}));
}

} // namespace
} // namespace q7::perf
