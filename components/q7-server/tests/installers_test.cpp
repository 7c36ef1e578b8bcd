/*
 * Runs the installer and BuildTools steps with a shell script in place of Java, in a temporary
 * folder, so that nothing is downloaded or built. Each script leaves files as an installer would,
 * or exits with an error, and the tests then look at the launch arguments, the log and what
 * remains in the server folder. The last test builds small PATH folders to show which missing
 * tool, folder name or Java makes BuildTools refuse.
 */
#include "q7-os/files.hpp"
#include "q7-os/tree.hpp"
#include "q7-server/installers.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::server {
namespace {

using test::must;

/// Stands in for Java: runs the script with the arguments it was given.
fs::path fake_java(const test::TempDir& root, const std::string& script)
{
    // The file lies in bin, as in a real Java folder, so that a javac can later be put beside it.
    const auto java = test::write(root / "bin/java", "#!/bin/sh\n" + script);
    fs::permissions(java, fs::perms::owner_all);
    return java;
}

TEST(ServerInstallers, StartsWhatTheInstallerLaidOut)
{
    test::TempDir root;
    const auto dir = root / "server";
    test::write(dir / "installer.jar", "");
    // The script's relative paths land in the server folder only if the child works there. Its
    // run.sh holds a whole java line, of which the launch keeps the two @ files and drops java and
    // "$@".
    const auto java = fake_java(root, "echo \"$@\"; echo warn >&2; mkdir -p libraries; "
                                      "echo 'java @user_jvm_args.txt @libraries/x/unix_args.txt \"$@\"' > run.sh; "
                                      "touch user_jvm_args.txt");
    const auto launch = must(install_with_installer(
        {.dir = dir, .java = java, .file = "installer.jar", .args = {"--installServer"}, .logs_dir = root / "logs"},
        "quilt"));
    EXPECT_EQ(launch, (std::vector<std::string>{"@user_jvm_args.txt", "@libraries/x/unix_args.txt"}));
    EXPECT_FALSE(fs::exists(dir / "installer.jar"));
    // The first line is the echoed argument list: the quilt run had --install-dir=. added after
    // the caller's own argument. Standard error goes to the same log.
    EXPECT_EQ(test::read(dir / "q7-install.log"), "-jar installer.jar --installServer --install-dir=.\nwarn\n");
}

TEST(ServerInstallers, KeepsTheLogOfAFailedRunWhereTheFolderCannotTakeItAlong)
{
    test::TempDir root;
    const auto dir = root / "server";
    test::write(dir / "installer.jar", "");
    const auto failed = install_with_installer({.dir = dir,
                                                .java = fake_java(root, "echo broken; exit 3"),
                                                .file = "installer.jar",
                                                .logs_dir = root / "logs"},
                                               "forge");
    ASSERT_FALSE(failed);
    EXPECT_FAILS(failed, ErrorCode::process, "exit=3");
    // With the server folder gone, the log can be read only if the error names a copy outside it.
    must(os::remove_tree(dir));
    EXPECT_EQ(test::read(std::string(failed.error().detail("log"))), "broken\n");

    // Here the script succeeds but leaves a jar of another name, so a zero exit alone is not
    // enough.
    test::write(dir / "BuildTools.jar", "");
    EXPECT_FAILS(install_with_buildtools({.dir = dir,
                                          .java = fake_java(root, "touch craftbukkit-1.21.jar"),
                                          .file = "BuildTools.jar",
                                          .logs_dir = root / "logs"}),
                 ErrorCode::not_found, "did not produce a spigot jar");
}

TEST(ServerInstallers, MovesTheSpigotJarOutOfItsWorkFolder)
{
    test::TempDir root;
    const auto dir = root / "server";
    test::write(dir / "BuildTools.jar", "");
    // Given a display, BuildTools may open a window of its own and wait there unseen.
    const test::ScopedEnv displays[] = {{"DISPLAY", ":7"}, {"WAYLAND_DISPLAY", "wayland-7"}};
    // The && chain makes the jar only when both display variables are empty for the child and
    // BuildTools.jar lies in its working folder, so a returned launch proves both.
    const auto java =
        fake_java(root, "test -z \"$DISPLAY$WAYLAND_DISPLAY\" && test -f BuildTools.jar && touch spigot-1.21.1.jar");
    EXPECT_EQ(must(install_with_buildtools(
                  {.dir = dir, .java = java, .file = "BuildTools.jar", .args = {"--rev", "1.21.1"}})),
              (std::vector<std::string>{"-jar", "spigot-1.21.1.jar"}));
    EXPECT_EQ(test::files_below(dir), (std::vector<std::string>{"q7-install.log", "spigot-1.21.1.jar"}));
}

TEST(ServerInstallers, BuildToolsIsRefusedWithWhatTheMachineLacks)
{
    test::TempDir root;
    const auto tool = [&](const std::string& folder, const std::string& name, fs::perms perms = fs::perms::owner_all) {
        fs::permissions(test::write(root / folder / name, "#!/bin/sh\n"), perms);
    };
    tool("usr/bin", "sh");
    tool("opt/git/bin", "git", fs::perms::owner_read);
    tool("tools", "git");
    const auto path_of = [&](std::initializer_list<std::string> folders) {
        std::string path;
        for (const auto& folder : folders) {
            path += (path.empty() ? "" : ":") + (folder.starts_with('/') ? folder : (root / folder).native());
        }
        return os::Environment{{"PATH", path}};
    };
    const auto dir = root / "servers" / "spigot";
    EXPECT_TRUE(check_buildtools_machine(dir, path_of({"usr/bin", "tools"})));
    // A file that cannot be run is no program, nor is one found through a relative folder, though it leads from here
    // to a git: the child works elsewhere.
    EXPECT_FAILS(check_buildtools_machine(dir, path_of({"usr/bin", "opt/git/bin"})), ErrorCode::other,
                 "reason=spigotGit");
    const auto tools_from_here = fs::relative(root / "tools").native();
    // Without this check a wrong relative path would be refused too, merely because no git is
    // there.
    ASSERT_TRUE(fs::path(tools_from_here).is_relative() && fs::exists(fs::path(tools_from_here) / "git"));
    EXPECT_FAILS(check_buildtools_machine(dir, {{"PATH", tools_from_here + ":" + (root / "usr/bin").native()}}),
                 ErrorCode::other, "reason=spigotGit");
    EXPECT_FAILS(check_buildtools_machine(dir, path_of({"tools"})), ErrorCode::other, "reason=spigotShell");
    // Both programs are missing here, and git is the one reported.
    EXPECT_FAILS(check_buildtools_machine(dir, {}), ErrorCode::other, "git is not installed");
    // The PATH is the one that passed above, so only the folder name can cause these refusals.
    for (const auto* name : {"it's", "#1", "~spigot", "spigot (2)"}) {
        EXPECT_FAILS(check_buildtools_machine(root / "servers" / name, path_of({"usr/bin", "tools"})), ErrorCode::other,
                     "reason=spigotPath")
            << name;
    }

    const auto java = fake_java(root, "");
    EXPECT_FAILS(check_buildtools_java(java), ErrorCode::other, "reason=spigotJdk");
    tool("bin", "javac");
    EXPECT_TRUE(check_buildtools_java(java));
}

} // namespace
} // namespace q7::server
