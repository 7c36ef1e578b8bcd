/*
 * Checks how the arguments of a processor are resolved, and that each kind of failure of a run
 * gives its own error. The runs start a real Java on the jars of `processor_jars`; one setting is
 * changed step by step, so the order of the checks matters.
 */
#include "q7-loader/forge/processors.hpp"
#include "q7-loader/tests/processor_jars.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::loader {
namespace {

TEST(ProcessorValue, IsALiteralALibraryOrATemplate)
{
    const auto resolve = [](std::string_view value) {
        return resolve_processor_value(value, {{"SIDE", "client"}, {"ODD", "{SIDE}"}}, "/libraries");
    };
    // Quotes keep a template as it is, and a lone quote or an empty "[]" is plain text. The dots
    // of a group become folders, and "@" sets the extension. ODD gives "{SIDE}", which is not
    // resolved a second time.
    const std::pair<const char*, const char*> cases[] = {
        {"'{SIDE}'", "{SIDE}"}, {"'", "'"}, {"[a.b:c:1:slim@txt]", "/libraries/a/b/c/1/c-1-slim.txt"},
        {"[]", "[]"},           {"", ""},   {"a}{SIDE}-{ODD}", "a}client-{SIDE}"},
    };
    for (const auto& [value, resolved] : cases) {
        EXPECT_EQ(resolve(value), resolved) << value;
    }
    EXPECT_FAILS(resolve("{SIDE"), ErrorCode::parse, "missing '}'");
    EXPECT_FAILS(resolve("{GONE}"), ErrorCode::parse, "key=GONE");
}

TEST(Processors, EachWayToFailHasItsOwnError)
{
    const test::TempDir dir;
    test::write(dir / "t/tool/1/tool-1.jar", test::processor_jars().tool);
    test::write(dir / "t/helper/1/helper-1.jar", test::processor_jars().helper);
    ProcessorSetting setting{.java = "java", .libraries_dir = dir.path(), .work_dir = dir.path()};
    // Takes `setting` by reference, so the changes below reach the later runs.
    const auto run = [&](const Processor& processor) { return run_processors({&processor, 1}, setting); };

    EXPECT_FAILS(run({.jar = "t:helper:1"}), ErrorCode::parse, "processor jar has no MANIFEST");
    // With nothing to join, the tool writes an empty file and exits with 0. Only the comparison
    // with the declared digest can fail here.
    EXPECT_FAILS(run({.jar = "t:tool:1",
                      .classpath = {"t:helper:1"},
                      .args = {"join", "[t:made:1]"},
                      .outputs = {{{"[t:made:1]", "'00'"}}}}),
                 ErrorCode::hash_mismatch, "processor output has the wrong SHA1");

    const Processor endless{.jar = "t:tool:1", .args = {"hang"}};
    setting.time_limit = 50ms;
    EXPECT_FAILS(run(endless), ErrorCode::process, "ran longer than");

    std::stop_source quit;
    // The stop is requested before the run starts. The limit of an hour keeps the time limit from
    // ending it first.
    quit.request_stop();
    setting.stop = quit.get_token();
    setting.time_limit = 1h;
    EXPECT_EQ(run(endless).error(), ErrorInfo::stopped());

    // The stop has to be taken back, or it would hide the error of the missing Java.
    setting.stop = {};
    setting.java = dir / "no-java";
    EXPECT_FAILS(run(endless), ErrorCode::process, "can't run a processor: ");
}

} // namespace
} // namespace q7::loader
