#include "q7-server/software.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::server {
namespace {

using test::must;

TEST(ServerSoftware, ChoosesJavaByKindAndVersion)
{
    const std::vector<std::tuple<std::string, std::string, std::uint32_t>> cases{
        {"paper", "1.21.4", 21}, {"paper", "1.20.5", 21}, {"paper", "1.20.4", 17}, {"paper", "1.20", 17},
        {"paper", "1.18.2", 17}, {"paper", "1.17.1", 16}, {"paper", "1.16.5", 8},  {"paper", "26.1", 25},
        {"paper", "24w14a", 8},  {"velocity", "1.8", 21},
    };
    for (const auto& [software, mc, major] : cases) {
        EXPECT_EQ(default_java_major(software, mc), major) << software << " " << mc;
    }
    EXPECT_FAILS(find_software("Paper"), ErrorCode::other, "software=Paper");
    EXPECT_EQ(software_source("youer"), "mohist");
    EXPECT_TRUE(software_has_plugins("velocity"));
    EXPECT_FALSE(software_has_plugins("forge"));
}

TEST(ServerSoftware, ReadsAndSetsTheOnlineModeLineByLine)
{
    const std::vector<std::pair<std::string, std::optional<bool>>> reads{
        {"online-mode=FALSE\n", false},
        {"online-mode=no", true},
        {"online-mode=", true},
        {"  online-mode=false", false},
        {"online-mode = false", std::nullopt},
        {"motd=x\n", std::nullopt},
    };
    for (const auto& [text, online] : reads) {
        EXPECT_EQ(read_online_mode(text), online) << text;
    }
    EXPECT_EQ(set_online_mode_text("a=1\r\nb=2", true), "a=1\nb=2\nonline-mode=false\n");
    EXPECT_EQ(set_online_mode_text("online-mode=true\n x\n  online-mode=x\n", true),
              "online-mode=false\n x\nonline-mode=false\n");
}

TEST(ServerSoftware, KeepsSettingsThatAreNoUtf8WhenTheOnlineModeChanges)
{
    test::TempDir dir;
    test::write(dir / "server.properties", "motd=caf\xe9\nonline-mode=true\n");
    must(write_online_mode(dir.path(), true));
    EXPECT_EQ(test::read(dir / "server.properties"), "motd=caf\xe9\nonline-mode=false\n");
    EXPECT_TRUE(server_is_offline(dir.path()));
}

TEST(ServerSoftware, SetsTheOfflineChoiceInWhatAnInstallerWroteOrFails)
{
    test::TempDir dir;
    test::write(dir / "server.properties", "level-name=w\nonline-mode=true\n");
    must(write_server_files(dir.path(), "forge", true, true));
    EXPECT_EQ(test::read(dir / "server.properties"), "level-name=w\nonline-mode=false\n");
    EXPECT_NE(test::read(dir / "eula.txt").find("https://aka.ms/MinecraftEULA"), std::string::npos);
    EXPECT_NE(test::read(dir / "eula.txt").find("\neula=true\n"), std::string::npos);

    test::TempDir proxy;
    must(write_server_files(proxy.path(), "velocity", false, true));
    EXPECT_EQ(test::files_below(proxy.path()), std::vector<std::string>{"eula.txt"});

    test::TempDir blocked;
    fs::create_directory(blocked / "server.properties");
    EXPECT_FALSE(write_server_files(blocked.path(), "paper", true, true));
}

TEST(ServerSoftware, FindsWhatAnInstallerLeftToStart)
{
    test::TempDir dir;
    test::write(dir / "run.sh", "#!/usr/bin/env sh\njava @user_jvm_args.txt "
                                "@libraries/net/neoforged/neoforge/21.1.1/unix_args.txt \"$@\"\n");
    test::write(dir / "run.bat", "java @libraries/net/other/win_args.txt %*\n");
    EXPECT_EQ(must(installer_launch_args(dir.path())),
              (std::vector<std::string>{"@libraries/net/neoforged/neoforge/21.1.1/unix_args.txt"}));
    test::write(dir / "user_jvm_args.txt", "");
    EXPECT_EQ(must(installer_launch_args(dir.path())).front(), "@user_jvm_args.txt");

    test::TempDir old;
    test::write(old / "forge-1.12.2-14.23.5.2860-installer.jar", "");
    test::write(old / "forge-1.12.2-14.23.5.2860.jar", "");
    EXPECT_EQ(must(installer_launch_args(old.path())),
              (std::vector<std::string>{"-jar", "forge-1.12.2-14.23.5.2860.jar"}));
    test::TempDir empty;
    EXPECT_FAILS(installer_launch_args(empty.path()), ErrorCode::not_found, "no server launcher");
}

} // namespace
} // namespace q7::server
