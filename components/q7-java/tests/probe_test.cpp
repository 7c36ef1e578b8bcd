/*
 * Probes shell scripts that pose as java, to check how version and architecture are read from the
 * output and how failures are told. The last test then takes a real runtime through both download
 * sources and probes the result.
 */
#include "q7-java/probe.hpp"
#include "q7-java/tests/java_hosts.hpp"
#include "q7-os/files.hpp"
#include "q7-os/tree.hpp"

namespace q7::java {
namespace {

Result<InstalledJava> probe_script(const std::string& script, Duration limit = 1min)
{
    const test::TempDir dir;
    test::must(os::set_mode(test::write(dir / "java", "#!/bin/sh\n" + script), os::mode_executable));
    return probe_java(dir / "java", {}, limit);
}

TEST(Probe, ReadsVersionAndArchitecture)
{
    // The version goes to standard error, the architecture to standard output, and the exit code
    // is 1: both streams are read, and the code does not spoil a readable answer. In the old
    // scheme "1.8.0_392" means Java 8.
    const auto old =
        test::must(probe_script(R"(echo 'java version "1.8.0_392"' >&2; echo '  os.arch = i386'; exit 1)"));
    EXPECT_EQ(old.major, 8U);
    EXPECT_TRUE(old.is_32_bit());

    // A suffix such as "-ea" does not hide the major, and an unfamiliar architecture is kept as
    // printed.
    const auto odd = test::must(probe_script(R"(echo 'openjdk version "22-ea"'; echo 'os.arch = ppc64le')"));
    EXPECT_EQ(odd.major, 22U);
    EXPECT_EQ(odd.arch, "ppc64le");
}

TEST(Probe, RefusesWhatIsNoJava)
{
    EXPECT_FAILS(probe_java("/nowhere/java", {}), ErrorCode::process, "can't run java: ");
    EXPECT_FAILS(probe_script("echo hello"), ErrorCode::parse, "output=hello");
    // The output has the quoted version but no number in it, which is an error and not a major of
    // zero.
    EXPECT_FAILS(probe_script(R"(echo 'version "ea"')"), ErrorCode::parse, "unknown java version");
    EXPECT_FAILS(probe_script("sleep 600", 50ms), ErrorCode::process, "can't run java: timed out");
}

using RealRuntime = JavaHosts;

TEST_F(RealRuntime, InstallsFromBothSourcesAndRunsUnderANonAsciiFolder)
{
    // This needs jlink on the machine, from a JDK of 17 or later, as the probed major is checked
    // below.
    run_tool(scratch.path(), "jlink", {"--add-modules", "java.base,java.logging", "--output", "jre"});
    json::Object files;
    ASSERT_OK(os::walk_tree(scratch / "jre", [&](const os::TreeEntry& entry) {
        // The helper counts as executable whatever its mode here, because the installed copy is
        // expected to be so from either source.
        const bool executable = (entry.info.mode & 0111U) != 0 || entry.name == "jspawnhelper";
        if (entry.info.is_symlink()) {
            files.push_back({entry.relative, link(fs::read_symlink(entry.path))});
        } else if (entry.info.is_file()) {
            const auto content = test::read(entry.path);
            files.push_back({entry.relative, executable ? lzma_file(content, true) : raw_file(content)});
        }
        return os::Walk::onward;
    }));
    run_tool(scratch.path(), "sh", {"-c", "tar -c jre | gzip -1 > jre.tgz"});
    publish_adoptium(test::read(scratch / "jre.tgz"));

    // The data folder has a non-ASCII name, and the C locale makes sure that running Java from it
    // does not depend on a UTF-8 one.
    const test::ScopedEnv locale("LC_ALL", "C");
    // The order of the two sources matters. In the first round no Mojang index is served, so
    // Adoptium's build is used; the end of the loop body publishes Mojang's list, which then wins
    // the second round.
    for (const auto source : {JavaSource::adoptium, JavaSource::mojang}) {
        const auto java = test::must(install());
        EXPECT_EQ(java.source, source);
        EXPECT_EQ(os::file_info(java.home / "lib/jspawnhelper")->mode, os::mode_executable);
        const auto probed = test::must(select_java(context, index, JavaPath{java.java}, {}, std::nullopt, {}));
        EXPECT_GE(probed.major, 17U);
        EXPECT_EQ(probed.arch, enum_name(host_platform().game_arch));
        publish_mojang(files);
    }
}

} // namespace
} // namespace q7::java
