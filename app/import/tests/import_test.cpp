/*
 * Drives the import commands as the front end does, from picking a file or folder through scanning
 * and running to forgetting, and tests ImportSources once by itself. Environment variables stand
 * in for the file dialogs, and archives are written to a temporary downloads folder. Many checks
 * end by looking at the app's temporary folder, because an unpacked archive must leave nothing
 * there once its last holder is gone.
 */
#include "app/import/sources.hpp"
#include "app/tests/test_app.hpp"
#include "q7-archive/zip_writer.hpp"

#include <fmt/ranges.h>

namespace q7::app {
namespace {

using json::Array;
using json::Object;
using test::must;

// The smallest `mmc-pack.json` that these tests need for a folder or archive to be taken as an
// instance.
const std::string components = R"({"components":[{"uid":"net.minecraft","version":"1.20.1"}]})";

class ImportTest : public TestApp {
protected:
    // Writes the archive into `downloads`, outside the app's own folders, so that it does not
    // count in nothing_unpacked().
    fs::path zip(const std::string& name, const std::vector<archive::ZipItem>& items)
    {
        must(archive::write_zip(downloads / name, items));
        return downloads / name;
    }

    // The variable is set only for this call, so a later pick without it has no answer.
    Result<json::Value> pick(const fs::path& file)
    {
        const test::ScopedEnv answer("Q7_TEST_PICK_FILE", file);
        return call("import_pick_file");
    }

    /// With a key that no choice has, so that the job ends before it would install a game.
    Result<json::Value> run(const json::Value& token)
    {
        return call("import_run", Object{{"token", token}, {"key", "other"}, {"include", Array{}}});
    }

    // True also requires that no job has left a download or scratch folder behind.
    bool nothing_unpacked() { return fs::is_empty(app.paths().tmp_dir()); }

    test::TempDir downloads;
};

// Follows one token through its whole life: refused before a scan, accepted once after it, and
// expired from then on.
TEST_F(ImportTest, AnUnpackedArchiveServesOneImportAndThenIsGone)
{
    const auto token = must(pick(zip("Old World.zip", {{"x/mmc-pack.json", components}})))["token"];
    // This refusal must not use up the token, which the scan below still needs.
    EXPECT_FAILS(run(token), ErrorCode::other, "scan the source first");

    const auto scan = must(call("import_scan", Object{{"token", token}}));
    // The pack lies in the folder `x` of the archive, yet both the path and the label show the
    // archive's own name, and neither shows the temporary folder.
    EXPECT_EQ(scan["path"].text(), "Old World");
    EXPECT_EQ(scan["choices"][0]["label"].text(), "Old World");

    // The job fails on the unknown key, but taking the source has already removed its token. The
    // unpacked files must go even though nothing was installed.
    const auto job = finished(must(run(token)).u64().value_or(0));
    EXPECT_EQ(job.title, "other");
    EXPECT_EQ(job.error.value_or(ErrorInfo()).message, "version not found in scan");
    EXPECT_TRUE(nothing_unpacked());
    EXPECT_FAILS(run(token), ErrorCode::not_found, "reason=importExpired");
}

// Both kinds of source are forgotten in one call, to show that only the unpacked copy is deleted
// and the player's own folder stays.
TEST_F(ImportTest, ForgettingDeletesWhatWasUnpackedButNeverAPickedFolder)
{
    const auto instance = test::write(downloads / "instance/mmc-pack.json", components);
    const test::ScopedEnv answer("Q7_TEST_PICK_FOLDER", instance.parent_path());
    const auto folder = must(call("import_pick_folder"))["token"];
    const auto archive = must(pick(zip("export.zip", {{"mmc-pack.json", components}})))["token"];

    // `src99` was never given out. It must neither fail the call nor keep the other two from being
    // forgotten.
    ASSERT_OK(call("import_forget", Object{{"tokens", Array{folder, archive, "src99"}}}));
    // The deletion may still be going on when the command answers, so this waits for it.
    EXPECT_TRUE(test::eventually([&] { return nothing_unpacked(); }));
    EXPECT_TRUE(fs::exists(instance));
    EXPECT_FAILS(call("import_scan", Object{{"token", folder}}), ErrorCode::not_found, "reason=importExpired");
}

// The same configuration is read twice, from a picked folder and from an archive. The folder keeps
// every argument; the archive keeps only those in `kept`, in their order, and adds a note that
// some were left out. A new rule for arguments needs an example in one of the two lists.
TEST_F(ImportTest, AnArchiveBringsOnlyJavaArgumentsThatCanLoadNothing)
{
    const std::vector<std::string> kept = {
        // A common G1 set, and one for ZGC.
        "-Xms4G", "-Xmx4G", "-Xss2m", "-Xmn512m", "-XX:+UseG1GC", "-XX:+ParallelRefProcEnabled",
        "-XX:MaxGCPauseMillis=200", "-XX:+UnlockExperimentalVMOptions", "-XX:+DisableExplicitGC", "-XX:+AlwaysPreTouch",
        "-XX:G1NewSizePercent=30", "-XX:G1MaxNewSizePercent=40", "-XX:G1HeapRegionSize=8M", "-XX:G1ReservePercent=20",
        "-XX:G1HeapWastePercent=5", "-XX:G1MixedGCCountTarget=4", "-XX:InitiatingHeapOccupancyPercent=15",
        "-XX:G1MixedGCLiveThresholdPercent=90", "-XX:G1RSetUpdatingPauseTimePercent=5", "-XX:SurvivorRatio=32",
        "-XX:+PerfDisableSharedMem", "-XX:MaxTenuringThreshold=1", "-XX:-UsePerfData", "-XX:MaxRAMPercentage=70.0",
        "-Daikars.new.flags=true", "-XX:+UseZGC", "-XX:+ZGenerational", "-XX:SoftMaxHeapSize=3G", "-XX:ConcGCThreads=2",
        // Properties that players set.
        "-Dfml.ignorePatchDiscrepancies=true", "-Dlog4j2.formatMsgNoLookups=true", "-Dfile.encoding=UTF-8",
        "-Djava.net.preferIPv4Stack=true", "-Dsun.rmi.dgc.server.gcInterval=2147483646", "-Dfml.readTimeout=180",
        "-Dio.netty.maxDirectMemory=0", "-Dsun.java2d.uiScale=1.5", "-Dsky=blue", "-Dempty=", "-Dflag"};
    const std::vector<std::string> left_out = {
        // Agents, and commands that the runtime runs.
        "-javaagent:agent.jar", "-agentpath:/x/a.so", "-agentlib:a", "-Xruna", "-XX:OnOutOfMemoryError=sh",
        "-XX:OnError=sh", "-XX:OnOutOfMemoryError=1", "-XX:OnError=1",
        // Files of further arguments.
        "@more.txt", "-XX:Flags=f", "-XX:VMOptionsFile=f", "-XX:Flags=1", "-XX:VMOptionsFile=1",
        // Places to load classes, mods and native libraries from.
        "-Xbootclasspath/a:x.jar", "--patch-module", "--upgrade-module-path", "-Djava.system.class.loader=X",
        "-Dfabric.addMods=extra/a.jar", "-Dfabric.addMods=extra", "-Dloader.addMods=@list",
        "-Dfabric.gameJarPath=game.jar", "-Djava.ext.dirs=extra", "-Djava.endorsed.dirs=/x",
        "-Djava.system.class.loader=a.Loader", "-Djava.library.path=extra", "-Dorg.lwjgl.librarypath=/n",
        "-Djna.library.path=/n", "-Dnet.java.games.input.librarypath=/n",
        "-Dlog4j.configurationFile=https://example.invalid/log4j2.xml", "-XX:SharedArchiveFile=a.jsa",
        "-XX:AOTLibrary=a.so", "-Dcom.sun.management.jmxremote.port=9010", "-Dcom.sun.management.jmxremote",
        // Classes that the runtime or a library makes by their name.
        "-Djava.security.manager=X", "-Djava.util.logging.manager=X", "-DLog4jContextSelector=X",
        "-Djava.protocol.handler.pkgs=X", "-Djavax.xml.parsers.DocumentBuilderFactory=X",
        "-Djava.nio.channels.spi.SelectorProvider=X", "-Djava.rmi.server.RMIClassLoaderSpi=X",
        // Files written where the arguments say.
        "-Xlog:gc*:file=gc.log", "-Xloggc:gc.log", "-XX:ErrorFile=e.log", "-XX:HeapDumpPath=h", "-XX:ErrorFile=1",
        "-XX:HeapDumpPath=1",
        // Hosts that the game's connections go through or that it tells others.
        "-Dhttp.proxyHost=203.0.113.5", "-Dhttps.proxyHost=proxy", "-DsocksProxyHost=203.0.113.5",
        "-Djava.rmi.server.hostname=203.0.113.5", "-Dhttp.nonProxyHosts=none",
        // Nothing of a size, switch or number.
        "-Xmx", "-Xmx4.5G", "-XX:+", "-XX:Name=", "-XX:Name=1.2.3", "-Dsky=203.0.113.5", "-D", "-server"};
    // `kept` comes first, so the expected result for the archive is exactly the front of this
    // list. The arguments are joined with spaces below, so none of them may contain one.
    auto all = kept;
    all.insert(all.end(), left_out.begin(), left_out.end());
    const auto config = fmt::format("OverrideJavaArgs=true\nJvmArgs=\"{}\"\n", fmt::join(all, " "));
    const auto instance = test::write(downloads / "instance/mmc-pack.json", components).parent_path();
    test::write(instance / "instance.cfg", config);
    // Gives the first choice's arguments as a list, and its notes as compact JSON to compare as
    // text.
    const auto scan = [&](const json::Value& picked) {
        const auto choice = must(call("import_scan", Object{{"token", picked["token"]}}))["choices"][0];
        return std::pair(must(json::parse<std::vector<std::string>>(json::compact(choice["jvmArgs"]), "test")),
                         json::compact(choice["notes"]));
    };

    const test::ScopedEnv answer("Q7_TEST_PICK_FOLDER", instance);
    EXPECT_EQ(scan(must(call("import_pick_folder"))), std::pair(all, std::string("[]")))
        << "another launcher's folder on this machine keeps what its player set";
    // `extra/a.jar` and `game.jar` are really in the archive, so the arguments that name them are
    // left out although their files exist.
    const auto archive = zip("export.zip", {{"mmc-pack.json", components},
                                            {"instance.cfg", config},
                                            {".minecraft/extra/a.jar", std::string()},
                                            {".minecraft/game.jar", std::string()}});
    EXPECT_EQ(scan(must(pick(archive))), std::pair(kept, std::string(R"(["jvmArgsLeftOut"])")));
}

// Tests the table without the app, where the moment of deletion can be seen exactly: after the
// caller clears what it was given, and not before.
TEST(ImportSources, ForgettingHandsBackTheUnpackedTreeToDeleteLater)
{
    const test::TempDir tmp;
    ImportSources sources;
    auto unpacked = std::make_shared<os::ScratchDir>(must(os::ScratchDir::create(tmp.path(), "import-")));
    // Read before `unpacked` is moved into the table, which leaves the pointer null.
    const auto folder = unpacked->path();
    const auto token = sources.add({.path = folder, .scan = std::nullopt, .tmp = std::move(unpacked)});

    // The unknown token adds no entry, hence the single element expected below.
    auto held = sources.forget({token, "src99"});
    EXPECT_FAILS(sources.find(token), ErrorCode::not_found, "reason=importExpired");
    ASSERT_EQ(held.size(), 1U);
    EXPECT_TRUE(fs::exists(folder)) << "deleted by whoever lets go of it";
    held.clear();
    EXPECT_FALSE(fs::exists(folder));
}

// Separates what is refused at once from what fails later. A file that looks like a pack gets a
// job, whose error is found in the job; any other is refused by the call itself, with no job
// started.
TEST_F(ImportTest, APickedPackStartsItsJobAndAnyOtherFileIsRefused)
{
    // No answer is set here, and the command gives null and not an error.
    EXPECT_TRUE(must(call("import_pick_file")).is_null());
    // Both have the right outside and contents that cannot be installed: an upper-case extension
    // over junk, and a manifest that lacks nearly everything. Each job is titled by the file's
    // stem, `Pack`.
    for (const auto& pack : {test::write(downloads / "Pack.MRPACK", "junk"),
                             zip("Pack.zip", {{"manifest.json", std::string(R"({"files":[]})")}})}) {
        const auto job = finished(must(pick(pack))["task"].u64().value_or(0));
        EXPECT_EQ(std::tie(job.kind, job.title), std::tuple(TaskKind::import, "Pack"));
        EXPECT_EQ(job.error.value_or(ErrorInfo()).code, ErrorCode::parse);
    }

    // A Modrinth index inside does not make up for the `.zip` extension.
    EXPECT_FAILS(pick(zip("mr.zip", {{"modrinth.index.json", std::string("{}")}})), ErrorCode::unsupported,
                 "notMrpack");
    // One entry that points out of the folder refuses the whole archive, although the other entry
    // is valid.
    EXPECT_FAILS(pick(zip("evil.zip", {{"mmc-pack.json", components}, {"../x", components}})), ErrorCode::unsafe_path);
    // The extension alone is not enough: the path must be a file.
    fs::create_directory(downloads / "folder.mrpack");
    EXPECT_FAILS(call("import_dropped", Object{{"path", (downloads / "folder.mrpack").native()}}),
                 ErrorCode::unsupported, "notMrpack");
    EXPECT_TRUE(nothing_unpacked());
}

} // namespace
} // namespace q7::app
