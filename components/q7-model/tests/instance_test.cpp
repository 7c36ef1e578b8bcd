/*
 * Checks the JSON form of an instance record in both directions, and the names used in support
 * texts. One full record serves twice: it must survive reading and writing unchanged, and it is
 * the base from which the broken records are made by replacing a piece of text. A second, sparse
 * record shows the defaults and the normal form.
 */
#include "q7-base/text.hpp"
#include "q7-model/instance.hpp"
#include "tests/support/expect.hpp"

namespace q7 {
namespace {

// Compact and in the writer's key order, because the round trip compares text. A new key has to be
// put at the place where it is written.
constexpr std::string_view full = R"({"id":"a","name":"A","mc":"1.20.1","loader":{"loader":"neoforge","version":"1"},)"
                                  R"("loaderProfileId":"p","java":{"kind":"major","value":17},"memoryMb":2048,)"
                                  R"("jvmArgs":["-Xss1m"],"window":[1280,720],"content":[{"source":"curseForge",)"
                                  R"("projectId":"1","versionId":null,"contentType":"resourcePack","file":"x/a.zip",)"
                                  R"("sha1":"ab","locked":false,"fromPack":true,"enabled":true,"managed":"perf"}],)"
                                  R"("pack":{"project":{"source":"hubkvn","id":"7"},"versionId":null,"name":"P"},)"
                                  R"("prereleaseUpdates":true,"perf":{"level":null,"savedOptions":{"a":null,"b":"1"},)"
                                  R"("suggested":false},"shared":{"resourcepacks":false,"shaderpacks":false,)"
                                  R"("screenshots":true,"options":false,"servers":false},)"
                                  R"("created":"2025-03-01T17:04:05.250Z","lastPlayed":null,"playSeconds":9})";

TEST(InstanceJson, IsWrittenAsItWasRead)
{
    EXPECT_EQ(json::compact(test::must(json::parse<Instance>(full, "test"))), full);
}

TEST(InstanceJson, AMinimalRecordGainsOnlyTheKeysThatAreAlwaysWritten)
{
    // Differs from the written form on purpose: the java keys are swapped, x is unknown, and the
    // time has an offset, so 11:30 at +02:00 must come out as 09:30Z.
    const auto instance = test::must(json::parse<Instance>(
        R"({"id":"a","name":"A","mc":"1","loader":{"loader":"vanilla"},"java":{"value":null,"kind":"auto"},"x":[1],)"
        R"("jvmArgs":[],"content":[],"shared":{},"created":"2025-03-01T11:30:00+02:00","playSeconds":0})",
        "test"));

    // An empty shared object and an absent perf leave no key, whereas memoryMb, window and pack
    // are written as null or their default.
    EXPECT_EQ(json::compact(instance),
              R"({"id":"a","name":"A","mc":"1","loader":{"loader":"vanilla","version":null},"java":{"kind":"auto"},)"
              R"("memoryMb":null,"jvmArgs":[],"window":null,"content":[],"pack":null,"prereleaseUpdates":false,)"
              R"("created":"2025-03-01T09:30:00Z","lastPlayed":null,"playSeconds":0})");
}

TEST(InstanceJson, OneBadValueFailsTheRecord)
{
    // Rows hold the text to find, its replacement and a part of the expected message. 4294967296
    // is 2^32, one more than 32 unsigned bits can hold.
    const std::vector<std::array<std::string_view, 3>> cases{
        {R"(,"playSeconds":9)", "", "missing field `playSeconds`"},
        {R"(,"value":17)", "", "missing field `value`"},
        {R"("major")", R"("auto")", "invalid type"},
        {"17}", "4294967296}", "invalid value"},
        {"[1280,720]", "[1280]", "invalid length"},
        {"curseForge", "curseforge", "unknown variant"},
        {"x/a.zip", "../a.zip", "[UnsafePath] unsafe path: có '..'"},
        {R"("prereleaseUpdates":true)", R"("prereleaseUpdates":null)", "invalid type"},
    };
    // The text to find must match the full record exactly, or the record stays valid and the row
    // fails.
    for (const auto& [from, to, message] : cases) {
        EXPECT_FAILS(json::parse<Instance>(text::replace_all(full, from, to), "test"), ErrorCode::parse, message);
    }
}

TEST(InstanceDebugText, IsWhatSupportTextsShow)
{
    EXPECT_EQ(debug_text(LoaderKind::legacyfabric), "LegacyFabric");
    EXPECT_EQ(debug_text(ContentSource::curse_forge), "CurseForge");
    // Double quotes are escaped, the apostrophe is not.
    EXPECT_EQ(debug_text(JavaPath{"/it's \"java\""}), R"(Path("/it's \"java\""))");
}

} // namespace
} // namespace q7
