#include "q7-base/text.hpp"
#include "q7-diag/matching.hpp"
#include "q7-diag/rules.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace q7::diag {
namespace {

using testing::ElementsAre;
using testing::Pair;

const CrashRuleSet& builtin()
{
    static const auto rules = test::must(build_crash_rules(builtin_rules_document()));
    return rules;
}

std::optional<Diagnosis> diagnose(std::string_view log, bool crashed = true)
{
    return match_crash_rules(builtin(), {{"latest.log", std::string(log)}}, crashed);
}

CrashRuleSet rules_of(std::string_view document)
{
    return test::must(build_crash_rules(document));
}

TEST(CrashRules, TheBuiltInDocumentHasEveryRuleInEnglish)
{
    EXPECT_EQ(builtin().version, 1U);
    ASSERT_EQ(builtin().rules.size(), 28U);
    for (const auto& rule : builtin().rules) {
        EXPECT_FALSE(rule.raw.explain.at("en").empty()) << rule.raw.id;
        EXPECT_FALSE(rule.raw.title) << "offered as a known crash: " << rule.raw.id;
    }
    EXPECT_EQ(builtin().rules.back().raw.fix->args.at("url"), "https://help.minecraft.net/");
}

// Condensed from real logs, with their tabs, bullets and the lines that look alike but are no crash.
struct Case {
    const char* log;
    const char* rule;
    std::map<std::string, std::string> args;
};

TEST(CrashRules, KnowTheCausesThatTheLogsGiveAway)
{
    const std::vector<Case> cases{
        {"Unrecognized VM option 'UseFastFoo'\nError: Could not create the Java Virtual Machine.",
         "jvm.unrecognized_option",
         {{"arg", "UseFastFoo"}}},
        {"Unrecognized option: --fast\n", "jvm.unrecognized_option", {{"arg", "--fast"}}},
        {"Error occurred during initialization of VM\nMultiple garbage collectors selected",
         "jvm.gc_conflict",
         {{"arg", "GC"}}},
        {"The Java thread stack size specified is too small. Specify at least 456k",
         "jvm.stack_too_small",
         {{"arg", "-Xss"}}},
        {"#\n# A fatal error has been detected by the Java Runtime Environment:\n#\n#  Native memory: OutOfMemory",
         "jvm.hs_err_oom",
         {}},
        {"Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space", "jvm.heap_oom", {}},
        {"UnsupportedClassVersionError: Foo has been compiled by a more recent version of the Java Runtime (class "
         "file version 65.0), this version of the Java Runtime only recognizes class file versions up to 61.0",
         "java.class_version",
         {{"major", "21"}}},
        {"\t - Mod 'Fabric API' (fabric-api) 0.141.3+1.21.11 requires any version between 1.21.11- (inclusive) and "
         "1.21.12- (exclusive) of 'Minecraft' (minecraft), but only the wrong version is present: 1.16.5!\n"
         "\t - Mod 'Fabric Command API (v2)' (fabric-command-api-v2) 2.4.7 requires version 1.19 or later of "
         "'Minecraft' (minecraft), but only the wrong version is present: 1.16.5!\n"
         "\tat net.fabricmc.loader.impl.FormattedException.ofLocalized(FormattedException.java:51)",
         "fabric.wrong_minecraft",
         {{"mods", "fabric-api, fabric-command-api-v2"}}},
        {"\t - Mod 'Mod A' (mod-a) 1.0.0 is incompatible with any version of mod 'Fabric API' (fabric-api), but a "
         "matching version is present: 0.80.0+1.19.4!",
         "fabric.incompatible",
         {{"mods", "fabric-api"}, {"names", "Fabric API"}}},
        {"\t - Mod 'Bewitchment' (bewitchment) 1.17-15 requires any version of patchouli, which is missing!",
         "fabric.missing_dep",
         {{"mods", "patchouli"}}},
        // Older loaders leave out the mod's version and write "of mod <id>" without quotes.
        {"net.fabricmc.loader.discovery.ModResolutionException: Errors were found!\n"
         " - Mod 'Spell Engine' (spell_engine) requires any version of mod trinkets, which is missing!\n"
         "\t - You must install any version of trinkets.\n"
         " - Mod 'Spell Engine' (spell_engine) requires version 2.1.0 or later of mod cloth-config, which is missing!",
         "fabric.missing_dep",
         {{"mods", "trinkets, cloth-config"}}},
        {"[FML]: Found a candidate zip or jar file Helicopter_Pack-2.7.0.jar\n[Server thread/FATAL] [FML]: "
         "net.minecraftforge.fml.common.MissingModsException: Mod helicopterpack (Helicopter Pack (HA/HP)) requires "
         "[mts@[19.0.0,)]\n... requires [forgelin]\n... requires [mts@[20,)]",
         "legacyforge.missing_dep",
         {{"mods", "mts"}}},
        {"[FML]: Found a duplicate mod Baubles at [/server/mods/Baubles-1.jar, /server/mods/Baubles-2.jar]",
         "legacyforge.duplicate",
         {{"mod", "Baubles"}}},
        {"Error: Could not find or load main class net.minecraft.client.main.Main", "game.corrupt_client", {}},
        {"#  C  [libnvidia-glcore.so.535.54.03+0xe2a6b0]", "gpu.driver", {{"url", "https://help.minecraft.net/"}}},
        {"GLFW error 65542: GLX: Failed to create context: GLXBadFBConfig",
         "gpu.driver",
         {{"url", "https://help.minecraft.net/"}}},
        {"#  C  [radeonsi_dri.so+0x4fe2c1]", "gpu.driver", {{"url", "https://help.minecraft.net/"}}},
    };
    for (const auto& [log, rule, args] : cases) {
        const auto found = diagnose(log);
        ASSERT_TRUE(found) << log;
        EXPECT_EQ(found->rule_id, rule) << log;
        EXPECT_EQ(found->fix->args, args) << log;
        EXPECT_THAT(found->explain, testing::Not(testing::HasSubstr("{"))) << rule;
    }
}

/// For every expression of every built-in rule, a log line that it recognises on its own.
TEST(CrashRules, NoExpressionLeavesAPlaceholderForThePlayer)
{
    const std::map<std::string, std::vector<std::string>> samples{
        {"jvm.address_space_32bit",
         {"Error occurred during initialization of VM\nCould not load image: Out of memory",
          "[error] _beginthreadex failed for thread (ENOMEM)"}},
        {"jvm.unrecognized_option", {"Unrecognized VM option 'UseFastFoo'", "Unrecognized option: --fast"}},
        {"jvm.experimental_option",
         {"VM option 'UseZGC' is experimental and must be enabled via -XX:+UnlockExperimentalVMOptions."}},
        {"jvm.improper_option", {"Improperly specified VM option 'MaxGCPauseMillis=abc'"}},
        {"jvm.gc_conflict",
         {"Conflicting collector combinations in option list; please refer to the release notes",
          "Multiple garbage collectors selected"}},
        {"jvm.initial_heap_gt_max", {"Initial heap size set to a larger value than the maximum heap size"}},
        {"jvm.stack_too_small", {"The Java thread stack size specified is too small. Specify at least 456k"}},
        {"jvm.too_small_heap", {"Error occurred during initialization of VM\nToo small maximum heap"}},
        {"jvm.heap_too_large",
         {"Invalid maximum heap size: -Xmx99999g", "Could not reserve enough space for 8388608KB object heap"}},
        {"jvm.hs_err_oom",
         {"# A fatal error has been detected by the Java Runtime Environment:\n#\n#  Out of Memory Error (os.cpp:1)",
          "OutOfMemory encountered: Java heap space"}},
        {"jvm.heap_oom", {"Exception in thread \"main\" java.lang.OutOfMemoryError: GC overhead limit exceeded"}},
        {"java.launchwrapper_needs_java8",
         {"java.lang.ClassCastException: class jdk.internal.loader.ClassLoaders$AppClassLoader cannot be cast to "
          "class java.net.URLClassLoader"}},
        {"java.module_major_minor", {"Main : Unsupported major.minor version 52.0"}},
        {"java.class_version",
         {"has been compiled by a more recent version of the Java Runtime (class file version 65.0), this version"}},
        {"fabric.loader_too_old",
         {"\t - Mod 'Sodium' (sodium) 0.5.8 requires version 0.15.0 or later of mod 'Fabric Loader' (fabricloader), "
          "but only the wrong version is present: 0.14.21!"}},
        {"fabric.wrong_minecraft",
         {"\t - Mod 'Fabric API' (fabric-api) 0.141.3 requires version 1.21.11 of 'Minecraft' (minecraft), but only "
          "the wrong version is present: 1.16.5!"}},
        {"fabric.incompatible",
         {"\t - Mod 'Mod A' (mod-a) 1.0.0 is incompatible with any version of mod 'Fabric API' (fabric-api), but a "
          "matching version is present: 0.80.0!"}},
        {"fabric.wrong_dep_version",
         {"\t - Mod 'Create' (create) 0.5.1 requires version 0.9.0 or later of mod 'Flywheel' (flywheel), but only "
          "the wrong version is present: 0.8.0!"}},
        {"fabric.missing_dep",
         {"\t - Mod 'Bewitchment' (bewitchment) 1.17-15 requires any version of mod 'Patchouli' (patchouli), which is "
          "missing!",
          "\t - Mod 'Bewitchment' (bewitchment) 1.17-15 requires any version of patchouli, which is missing!"}},
        {"fabric.corrupt_jar",
         {"Error analyzing [/home/p/mods/broken.jar]: java.util.zip.ZipException: zip END header not found"}},
        {"forge.wrong_minecraft",
         {"Mod ID: 'minecraft', Requested by: 'create', Expected range: '[1.20.1,1.20.2)', Actual version: '1.20.4'"}},
        {"forge.missing_dep",
         {"Mod ID: 'flywheel', Requested by: 'create', Expected range: '[0.6.10,0.6.11)', Actual version: "
          "'[MISSING]'"}},
        {"forge.corrupt_jar",
         {"cpw.mods.niofs.union.UnionFileSystem$NoSuchFileException: /net/minecraft/client/Main.class",
          "Error: Invalid or corrupt jarfile /home/p/mods/x.jar"}},
        {"legacyforge.duplicate", {"[FML]: Found a duplicate mod Baubles at [/mods/Baubles-1.jar, /mods/B-2.jar]"}},
        {"legacyforge.missing_dep", {"Mod helicopterpack requires [mts@[19.0.0,)]"}},
        {"game.corrupt_client",
         {"Error: Could not find or load main class net.minecraft.client.main.Main",
          "java.lang.ClassNotFoundException: net.minecraft.client.main.Main",
          "java.lang.NoClassDefFoundError: net/minecraft/client/Minecraft"}},
        {"game.corrupt_library",
         {"java.lang.NoClassDefFoundError: com/mojang/blaze3d/systems/RenderSystem",
          "java.util.zip.ZipException: invalid LOC header (bad signature)"}},
        {"gpu.driver",
         {"#  C  [atio6axx.dll+0x1a2b3c]", "#  C  [libnvidia-glcore.so.535.54.03+0xe2a6b0]",
          "WGL: The driver does not appear to support OpenGL", "GLX: Failed to create context: GLXBadFBConfig",
          "Pixel format not accelerated"}},
    };
    static const Regex placeholder(R"(\{\w+\})");
    ASSERT_EQ(samples.size(), builtin().rules.size());
    for (const auto& rule : builtin().rules) {
        const auto& logs = samples.at(rule.raw.id);
        ASSERT_EQ(logs.size(), rule.patterns.size()) << rule.raw.id;
        for (std::size_t k = 0; k < logs.size(); ++k) {
            CrashRule alone{rule.raw, {rule.patterns[k]}};
            alone.raw.match = {rule.raw.match[k]};
            const auto found = match_crash_rules({.rules = {alone}, .version = 1}, {{"latest.log", logs[k]}}, true);
            ASSERT_TRUE(found) << rule.raw.id << " #" << k;
            EXPECT_FALSE(placeholder.found_in(found->explain)) << found->explain;
            for (const auto& [key, value] : found->fix ? found->fix->args : std::map<std::string, std::string>()) {
                EXPECT_FALSE(placeholder.found_in(value)) << rule.raw.id << " #" << k << " " << key << "=" << value;
            }
        }
    }
}

TEST(CrashRules, LeaveCleanLogsAlone)
{
    for (const char* log : {
             "[main/WARN]: Configuration conflict: there is more than one oshi.properties file on the classpath",
             "[Render thread/WARN]: Missing sound for event: minecraft:item.goat_horn.play\n"
             "[Render thread/WARN]: Shader rendertype_entity could not find sampler named Sampler2",
             "[main/WARN] [ModFileParser/LOADING]: Mod file /home/p/libraries/fmlcore-1.19.2.jar is missing "
             "mods.toml file\n[main/WARN]: Error loading class: net/minecraft/class_287 "
             "(java.lang.ClassNotFoundException: net/minecraft/class_287)",
             "[FML]: Found a minecraft related file at /server/forge.jar, examining for mod candidates",
             "Stopping!\n",
         }) {
        EXPECT_FALSE(diagnose(log)) << log;
    }
}

TEST(CrashRules, AfterANormalExitOnlyLoaderChecksAreTried)
{
    EXPECT_FALSE(diagnose("java.lang.OutOfMemoryError: Java heap space", false));
    EXPECT_EQ(diagnose("Found a duplicate mod foo at x", false)->rule_id, "legacyforge.duplicate");
}

TEST(CrashRules, TheFirstMatchGivesTheEvidence)
{
    const auto found = match_crash_rules(builtin(),
                                         {{"crash-report", "x\n   java.lang.OutOfMemoryError: Java heap space  \r\ny"},
                                          {"latest.log", "java.lang.OutOfMemoryError: GC overhead limit exceeded"}},
                                         true);
    EXPECT_EQ(found->source, "crash-report");
    EXPECT_EQ(found->evidence, "java.lang.OutOfMemoryError: Java heap space");

    const auto long_line = diagnose(std::string(500, 'a') + "java.lang.OutOfMemoryError: Java heap space");
    EXPECT_EQ(text::char_count(long_line->evidence), 400U);
}

TEST(CrashRules, MatchAsTheirFlagsSay)
{
    const auto rules = rules_of(R"json({"version": 5, "rules": [
        {"id": "t.all", "all": true, "match": ["alpha", "beta"], "explain": {"en": "both"}},
        {"id": "t.collect", "collect": true, "match": ["mod=(?P<mods>[^\\n]+)"], "explain": {"de": "x"},
         "fix": {"kind": "disable_mod", "args": {"mods": "{mods}", "keep": "{missing}"}}},
        {"id": "t.class", "match": ["version (?P<classver>\\S+)"], "explain": {"en": "Java {classver_java} (of {classver_java})."}},
        {"id": "t.none", "all": true, "match": [], "explain": {"en": "always"}}
    ]})json");
    const auto sources = [](std::string text) { return std::vector<LogSource>{{"a", "alpha"}, {"b", text}}; };

    const auto both = match_crash_rules(rules, sources("beta"), true);
    EXPECT_EQ(both->rule_id, "t.all");
    EXPECT_EQ(both->source, "a");

    const auto collected = match_crash_rules(rules, sources("mod= a \nmod=b\nmod=a"), true);
    EXPECT_EQ(collected->rule_id, "t.collect");
    EXPECT_EQ(collected->explain, "");
    EXPECT_THAT(collected->fix->args, ElementsAre(Pair("mods", "a, b")));

    for (const auto& [version, java] : std::vector<std::pair<std::string, std::string>>{{"61.0", "Java 17 (of 17)."},
                                                                                        {"65", "Java 21 (of 21)."},
                                                                                        {"40", "Java 0 (of 0)."},
                                                                                        {"-52", "Java."},
                                                                                        {"abc", "Java."}}) {
        EXPECT_EQ(match_crash_rules(rules, sources("version " + version), true)->explain, java) << version;
    }

    const auto always = match_crash_rules(rules, {}, true);
    EXPECT_EQ(always->rule_id, "t.none");
    EXPECT_EQ(always->source, "");
}

TEST(CrashRules, FillPlaceholdersInTheOrderOfTheirNames)
{
    EXPECT_EQ(fill_placeholders("{need} or {have}", {{"need", "0.15"}}), "0.15 or {have}");
    EXPECT_EQ(fill_placeholders("{a}{b}", {{"a", "{b}"}, {"b", "x"}}), "xx");
    EXPECT_EQ(fill_placeholders("{a}{b}", {{"a", "y"}, {"b", "{a}"}}), "y{a}");
}

TEST(CrashRules, ANewerOverrideReplacesTheBuiltInRules)
{
    const test::TempDir home;
    const DataPaths paths(home.path());
    const auto write_override = [&](std::string_view text) { test::write(crash_rules_override_path(paths), text); };
    EXPECT_EQ(test::must(load_builtin_crash_rules(paths)).rules.size(), 28U);

    write_override(R"({"version": 2, "rules": [{"id": "a", "match": ["("], "explain": {}}]})");
    EXPECT_EQ(test::must(load_builtin_crash_rules(paths)).rules.size(), 28U);
    write_override(R"({"version": 1, "rules": []})");
    EXPECT_EQ(test::must(load_builtin_crash_rules(paths)).rules.size(), 28U);
    write_override(R"({"version": 2, "mode": null, "rules": [
        {"id": "a", "match": ["x"], "explain": {}, "later": {"n": [1]}},
        ["b", ["y"], false, false, true, {}],
        {"id": "c", "match": [], "explain": {}, "fix": {"kind": "raise_memory"}}]})");
    const auto replaced = test::must(load_builtin_crash_rules(paths));
    ASSERT_EQ(replaced.rules.size(), 3U);
    EXPECT_TRUE(replaced.rules[1].raw.exit_zero);
    EXPECT_TRUE(replaced.rules[2].raw.fix->args.empty());
}

TEST(CrashRules, ABrokenDocumentIsRefusedWhole)
{
    for (
        const char* text : {
            R"({"version": 2, "rules": [{"id": "a", "match": []}]})",
            R"({"version": 2, "rules": [{"id": "a", "match": [], "explain": {}, "exit_zero": 1}]})",
            R"({"version": -1, "rules": []})",
            R"({"version": 1.0, "rules": []})",
            R"({"version": 2, "rules": [{"id": "a", "match": [], "explain": {}, "fix": {"kind": "x", "args": {"major": 8}}}]})",
        }) {
        EXPECT_FAILS(build_crash_rules(text), ErrorCode::parse) << text;
    }
    const auto broken =
        build_crash_rules(R"({"version": 2, "rules": [{"id": "b", "match": ["(?P<x"], "explain": {}}]})");
    EXPECT_TRUE(broken.error().message.starts_with("broken regex: ")) << broken.error().message;
    EXPECT_EQ(broken.error().detail("rule"), "b");
}

TEST(CrashRules, DownloadedRulesOnlyAddAndAreBounded)
{
    for (const char* header :
         {R"("version": 2, "mode": "append")", R"("version": 1)", R"("version": 1, "mode": "Append")"}) {
        const auto refused = merge_remote_crash_rules(fmt::format(R"({{{}, "rules": []}})", header));
        EXPECT_EQ(refused.error().message, "crash rules from Korvane must be version 1, mode append");
    }
    const auto document = [](const std::string& rules) {
        return R"({"version": 1, "mode": "append", "rules": [)" + rules + "]}";
    };
    const auto rule = [](const std::string& id, const std::vector<std::string>& match) {
        return fmt::format(R"({{"id": "{}", "match": {}, "explain": {{}}}})", id, json::compact(match));
    };
    const auto skipped = rule("other.a", {"x"}) + "," + rule("crashkv.many", std::vector<std::string>(33, "x")) + "," +
                         rule("crashkv.none", {}) + "," + rule("crashkv.long", {std::string(4001, 'x')}) + "," +
                         rule("crashkv.huge", {"\\pL{500}"});
    EXPECT_EQ(merge_remote_crash_rules(document(skipped)).error().message, "no usable crash rules from Korvane");

    const auto kept = test::must(
        merge_remote_crash_rules(document(skipped + "," + rule("crashkv.ok", {std::string(4000, 'x'), "y"}))));
    ASSERT_EQ(kept.rules.size(), 1U);
    EXPECT_EQ(kept.rules[0].raw.id, "crashkv.ok");
    EXPECT_OK(build_crash_rules(R"({"version": 2, "rules": [{"id": "h", "match": ["\\pL{500}"], "explain": {}}]})"));
}

// Each rule within its own bounds, yet together far more than a crash check may cost.
TEST(CrashRules, ADownloadedDocumentPastItsBudgetIsRefusedWhole)
{
    const auto document = [](std::size_t rules, std::size_t expressions, const std::string& expression) {
        std::vector<std::string> written;
        for (std::size_t at = 0; at < rules; ++at) {
            written.push_back(fmt::format(R"({{"id": "crashkv.r{}", "match": {}, "explain": {{}}}})", at,
                                          json::compact(std::vector<std::string>(expressions, expression))));
        }
        return R"({"version": 1, "mode": "append", "rules": [)" + text::join(written, ",") + "]}";
    };
    // About a quarter of a million instructions each.
    const std::string heavy = "(?:\\pL|\\pN){200}x";
    struct Case {
        std::size_t rules;
        std::size_t expressions;
        std::string expression;
        std::optional<std::string> refused;
    };
    for (const auto& [rules, expressions, expression, refused] : std::to_array<Case>({
             {128, 2, "x", std::nullopt},
             {129, 1, "x", "rules"},
             {8, 32, "x", std::nullopt},
             {9, 29, "x", "expressions"},
             {32, 1, std::string(4000, 'x'), std::nullopt},
             {33, 1, std::string(4000, 'x'), "text"},
             {7, 1, heavy, std::nullopt},
             {8, 1, heavy, "compiled"},
         })) {
        const auto built = merge_remote_crash_rules(document(rules, expressions, expression));
        if (refused) {
            EXPECT_FAILS(built, ErrorCode::parse, "crash rules from Korvane are too large") << *refused;
            EXPECT_EQ(built ? "" : built.error().detail("limit"), *refused);
        } else {
            EXPECT_EQ(built ? built->rules.size() : 0, rules) << rules << " of " << expressions;
        }
    }
}

} // namespace
} // namespace q7::diag
