/*
 * Pins how the facts of a failure become a report: loader labels, field limits, fingerprint,
 * choice of signature, log excerpts and redaction. Most tests feed literal text to one function
 * and compare exact output or sizes. The last one runs the whole path from facts to payload and
 * preview, where these steps have to agree with each other.
 */
#include "q7-archive/gzip.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/random.hpp"
#include "q7-report/payload.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace q7::report {
namespace {

// Shared by the tests below. The memory size lies above the accepted 4096 so that the limit shows,
// and the absent fields show what the JSON leaves out.
const MachineFacts machine{.app_version = "1.0.0",
                           .os = "linux",
                           .os_version = std::nullopt,
                           .arch = "x86_64",
                           .channel = "stable",
                           .install_id = "00000000-0000-4000-8000-000000000000",
                           .ram_gb = 5000,
                           .cpu_tier = std::nullopt,
                           .gpu_tier = std::nullopt};

TEST(Payload, LoaderLabels)
{
    // Case does not matter, and versions compare by number: 1.7.10 is older than 1.13 although it
    // sorts after it as text. "b1.7.3" does not count as such an old version, and "legacyfabric"
    // is not taken for "fabric".
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{{"Forge", "1.12.2", "legacyforge"},
                                                                               {"forge", "1.7.10", "legacyforge"},
                                                                               {"forge", "1.20.1", "forge"},
                                                                               {"forge", "b1.7.3", "forge"},
                                                                               {"legacyfabric", "1.8.9", "other"},
                                                                               {"babric", "b1.7.3", "other"},
                                                                               {"", "1.20.1", "other"},
                                                                               {"NeoForge", "1.21", "neoforge"}};
    for (const auto& [loader, mc, label] : cases) {
        EXPECT_EQ(report_loader_label(loader, mc), label) << loader << " " << mc;
    }
}

TEST(Payload, SanitizeKeepsTheLimits)
{
    auto payload = new_crash_payload(machine, "game_crash");
    payload.rule = "none";
    payload.mc = "1.20.1 (modded)";
    payload.java = "\x01\x02  ";
    payload.signature = "   ";
    // "Bad" is dropped whole, while "lith" stays and loses only its version, which has a character
    // outside ASCII.
    payload.mods = {{.id = "sodium", .v = "0.5"}, {.id = "Bad", .v = std::nullopt}, {.id = "lith", .v = "1.0é"}};
    payload.suspect_mod = "iris";
    sanitize_payload(payload);
    EXPECT_FALSE(payload.rule || payload.mc || payload.java || payload.suspect_mod);
    // A blank signature is replaced by one made from the kind, not dropped like the other fields.
    EXPECT_EQ(payload.signature, "game_crash (no details)");
    ASSERT_EQ(payload.mods.size(), 2U);
    EXPECT_EQ(payload.mods[1].v, std::nullopt);
    EXPECT_EQ(payload.ram_gb, 4096U);

    payload.rule = "a.b.c.d.e";
    // Cutting after 8000 bytes would split the two bytes of "é", so the text must end before it,
    // at 7999.
    payload.signature = std::string(7999, 'x') + "é" + std::string(2000, 'y');
    payload.suspect_mod = "sodium";
    sanitize_payload(payload);
    EXPECT_FALSE(payload.rule);
    EXPECT_EQ(payload.signature->size(), 7999U);
    EXPECT_EQ(payload.suspect_mod, "sodium");

    const auto written = json::compact(payload);
    EXPECT_FALSE(written.contains("os_version") || written.contains("\"mc\""));
    // The compact form keeps the order of declaration, unlike the preview, which sorts its keys.
    EXPECT_TRUE(written.starts_with(R"({"schema":1,"app_version":"1.0.0","os":"linux","arch")"));
    // Without mods the key is omitted from the JSON, and reading it back must still succeed with
    // an empty list.
    auto bare = new_crash_payload(machine, "game_crash");
    bare.ram_gb.reset();
    const auto read = json::parse<CrashPayload>(json::compact(bare), "payload");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->mods.empty());
    EXPECT_FALSE(json::compact(bare).contains("ram_gb"));
}

TEST(Payload, FingerprintIgnoresAddressesAndLineNumbers)
{
    // A fixed value guards the text that is hashed: if it changed, known failures would no longer
    // match their earlier fingerprints.
    EXPECT_EQ(crash_fingerprint("game_crash", std::nullopt, "Game exited abnormally (exit code 1)", std::nullopt),
              "8305aed43dc2dc044d94f9d7dbdeabaa");
    const std::string trace = "java.lang.NullPointerException: x\n\tat a.b.C.run(C.java:12)\n"
                              "\tat a.b.D$$Lambda$12/0xab.accept(D.java)\n\tat a.b.E$1.lambda$go$0(E.java:20)";
    // Differs from `trace` only in the message, the line numbers, the lambda numbers and
    // addresses, and the number of the anonymous class.
    const std::string other = "java.lang.NullPointerException: y\n\tat a.b.C.run(C.java:99)\n"
                              "\tat a.b.D$$Lambda$7/0xcd.accept(D.java)\n\tat a.b.E$2.lambda$go$3(E.java:1)";
    // "a.b.D$$Lambda$12/0xab.accept" shrinks to "a.b.D.accept", and "a.b.E$1.lambda$go$0" to
    // "a.b.E." with nothing after the dot. The last "|" is followed by the suspect, empty here.
    // The fingerprint is the first half of the 64 digits.
    EXPECT_EQ(
        crash_fingerprint("game_crash", std::nullopt, trace, std::nullopt),
        digest_hex(Algorithm::sha256, "game_crash|exc:java.lang.NullPointerException|a.b.C.run>a.b.D.accept>a.b.E.|")
            .substr(0, 32));
    EXPECT_EQ(crash_fingerprint("game_crash", std::nullopt, trace, std::nullopt),
              crash_fingerprint("game_crash", std::nullopt, other, std::nullopt));
    // Once a rule is known, the trace no longer counts; kind, rule and suspect alone decide.
    EXPECT_EQ(crash_fingerprint("game_crash", "jvm.example", trace, "foo"),
              digest_hex(Algorithm::sha256, "game_crash|rule:jvm.example|foo").substr(0, 32));
}

TEST(Payload, SignatureTakesTheMostTellingLog)
{
    std::string frames;
    // Ten more frames than the 40 that a signature keeps.
    for (int i = 0; i < 50; ++i) {
        frames += fmt::format("\tat f.F{}.run(F.java)\n", i);
    }
    const std::string report = "---- Minecraft Crash Report ----\nDescription: Unexpected error\n\n"
                               "java.lang.IllegalStateException: x\n" +
                               frames;
    auto signature = crash_signature_text({{"crash-report", report}}, 1);
    EXPECT_TRUE(signature.starts_with("Description: Unexpected error\njava.lang.IllegalStateException: x\n\tat f.F0"));
    // The description, the exception and 40 frames make 42 lines, hence 41 breaks.
    EXPECT_EQ(std::ranges::count(signature, '\n'), 41);

    const std::string latest = "java.lang.RuntimeException: first\n\tat a.A.a(A.java)\n"
                               "java.lang.IllegalArgumentException: second\n\tat b.B.b(B.java)\n\t... 12 more\n"
                               "Caused by: java.io.IOException: y\n\tat c.C.c(C.java)\nnext line\n";
    // A crash report without an exception yields to latest.log. There the last exception wins,
    // since "Caused by" belongs to its block; "... 12 more" is left out and "next line" ends it.
    EXPECT_EQ(crash_signature_text({{"crash-report", "Description: no exception here\n"}, {"latest.log", latest}}, 1),
              "java.lang.IllegalArgumentException: second\n\tat b.B.b(B.java)\nCaused by: java.io.IOException: y\n"
              "\tat c.C.c(C.java)");
    // Lines with nothing but "#" are skipped, and the first line without "#" ends the header.
    EXPECT_EQ(crash_signature_text({{"hs_err", "#\n# \n# A fatal error\n#  SIGSEGV\nother\n"}}, 1),
              "# A fatal error\n#  SIGSEGV");

    std::string errors;
    for (int i = 0; i < 25; ++i) {
        errors += fmt::format("[12:00:01] [Render thread/ERROR]: e{}\n", i);
    }
    signature = crash_signature_text({{"latest.log", errors}}, 1);
    // Of 25 error lines the last 20 remain, e5 to e24, joined by 19 breaks.
    EXPECT_TRUE(signature.starts_with("[12:00:01] [Render thread/ERROR]: e5\n"));
    EXPECT_EQ(std::ranges::count(signature, '\n'), 19);
    EXPECT_EQ(crash_signature_text({}, -1), "Game exited abnormally (exit code -1)");
    EXPECT_EQ(crash_signature_text({}, std::nullopt), "Game exited abnormally (exit code unknown)");
    EXPECT_TRUE(is_error_line("Error: no such file"));
    // The level in the brackets decides, not the word in the message.
    EXPECT_FALSE(is_error_line("[main/WARN]: ERROR"));
    EXPECT_FALSE(is_error_line("error: x"));
}

TEST(Payload, BundleAndCompressedTail)
{
    // At 900,001 bytes the text is too long and loses its start. The cut must not leave the second
    // byte of "é" in front, so the excerpt begins with "l".
    const std::string launcher = "é" + std::string(899'999, 'l');
    // Given out of order and with two logs of one name: the output has its own order, takes the
    // first latest.log, and ends each text with one line break.
    const auto bundle = bundle_report_logs({{"hs_err", "h"},
                                            {"crash-report", "c\n"},
                                            {"latest.log", "one"},
                                            {"latest.log", "two"},
                                            {"launcher-log", launcher}});
    EXPECT_TRUE(bundle.starts_with("===== launcher-log =====\nl"));
    EXPECT_TRUE(bundle.ends_with("===== latest.log =====\none\n===== crash-report =====\nc\n===== hs_err =====\nh\n"));
    EXPECT_EQ(bundle.find("two"), std::string::npos);

    const auto small = compress_log_tail("short log", 256'000);
    EXPECT_EQ(small.tail, "short log");
    EXPECT_EQ(archive::gunzip(*from_base64(small.base64), 100), "short log");
    const auto noise = random_bytes(40'000);
    // Random bytes in base64 cannot shrink to 100 bytes, so the limit is never met. From 53,336
    // characters, cuts by a third lead to about 4682 and then 3121, the first below 4096, where it
    // stops. A last step from 4096 or more leaves above two thirds of that.
    const auto shrunk = compress_log_tail(to_base64(noise), 100);
    EXPECT_LT(shrunk.tail.size(), 4096U);
    EXPECT_GT(shrunk.tail.size(), 4096U * 2 / 3);

    // Each log states the version differently: up to a comma after "Java Version:", inside the
    // parentheses of the JRE line, or as a bare number after "Java".
    EXPECT_EQ(java_version_from_logs({{"latest.log", "Java Version: 21.0.3+9-LTS, x"}}), "21.0.3+9-LTS");
    EXPECT_EQ(java_version_from_logs({{"hs_err", "# JRE version: OpenJDK Runtime Environment (17.0.8+7) (build x)"}}),
              "17.0.8+7");
    EXPECT_EQ(java_version_from_logs({{"launcher-log", "[main]: Java 21 x64"}}), "21");
}

TEST(Payload, GameCrashIsRedactedAndPreviewHidesTheLog)
{
    // Knows only the home folder and the system user. The player's name must be picked up from the
    // "Setting user:" line, and the signature has to be redacted with it too.
    diag::Redactor redactor("/home/bob", "bob");
    const GameCrashFacts facts{.mc = "1.20.1",
                               .loader = "fabric",
                               .mods = {{.id = "sodium", .v = "0.5"}},
                               .logs = {{"latest.log", "Setting user: Kestrel\nloading /home/bob/world from 10.1.2.3\n"
                                                       "java.lang.NullPointerException: Kestrel at 10.1.2.3\n"}},
                               .loader_version = "0.15",
                               .rule = std::nullopt,
                               .suspect = "Sodium",
                               .exit_code = 1};
    const auto built = build_game_crash_payload(machine, facts, redactor, true);
    EXPECT_EQ(built.payload.signature, "java.lang.NullPointerException: <player> at <ip>");
    // The suspect was given as "Sodium" and is matched to the mod id in lower case.
    EXPECT_EQ(built.payload.suspect_mod, "sodium");
    EXPECT_EQ(built.payload.loader, "fabric");
    EXPECT_FALSE(built.log.contains("Kestrel") || built.log.contains("bob") || built.log.contains("10.1.2.3"));
    // The compressed log unpacks to exactly the text kept beside it, so what can be shown is what
    // is sent.
    EXPECT_EQ(archive::gunzip(*from_base64(*built.payload.log_gz_b64), 1'000'000), built.log);

    const auto preview = payload_preview_json(built.payload);
    EXPECT_TRUE(preview.contains(fmt::format("\"log_gz_b64\": \"<{} characters: the log below, gzip-compressed and "
                                             "base64-encoded>\"",
                                             built.payload.log_gz_b64->size())));
    EXPECT_LT(preview.find("\"app_version\""), preview.find("\"arch\""));
    // `consent` is declared last, so finding it before `install_id` proves the sorting.
    EXPECT_LT(preview.find("\"consent\""), preview.find("\"install_id\""));

    // "crash" is not a kind of its own here and falls back to "launcher_error"; the empty log
    // leaves the compressed field absent.
    const auto failure = build_launcher_error_payload(
        machine,
        {.label = "crash", .message = "cannot write /home/bob/x", .log = "", .mc = "1.20.1", .loader = "forge"},
        redactor);
    EXPECT_EQ(failure.payload.kind, "launcher_error");
    EXPECT_EQ(failure.payload.signature, "cannot write <home>/x");
    EXPECT_FALSE(failure.payload.log_gz_b64 || failure.payload.java || failure.payload.rule);
    EXPECT_EQ(build_launcher_error_payload(machine, {.label = "update_fail", .message = "x"}, redactor).payload.kind,
              "update_fail");
}

} // namespace
} // namespace q7::report
