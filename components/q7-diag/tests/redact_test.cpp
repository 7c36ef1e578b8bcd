#include "q7-diag/redact.hpp"

#include <gtest/gtest.h>

namespace q7::diag {
namespace {

TEST(Redact, TakesWhatGivesAPersonAway)
{
    Redactor redactor("/home/bob", "bob");
    redactor.set_data_dir("/home/bob/.local/share/korvane/").add_literal("Hidden Cove", "<server>");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/home/bob/.local/share/korvane/instances/a", "<data>/instances/a"},
        {"saved in /home/BOB/x and C:\\Users\\alice\\AppData, later alice",
         "saved in <home>/x and C:\\Users\\<user>\\AppData, later <user>"},
        {"C:\\Users\\Public\\Documents", "C:\\Users\\Public\\Documents"},
        {"USERNAME=carol COMPUTERNAME: PC-7", "USERNAME=<user> COMPUTERNAME: <host>"},
        {"username=dave", "username=<player>"},
        {"TEMP=D:\\tmp HOME=<home>", "TEMP=<home> HOME=<home>"},
        {"https://eve:secret@example.com/x", "https://<cred>@example.com/x"},
        {"--accessToken abc.def --uuid 1234", "--accessToken <token> --uuid <token>"},
        {"key " + std::string(40, 'a'), "key " + std::string(40, 'a')},
        {"key " + std::string(41, 'a'), "key <token>"},
        {"10.0.0.1,10.0.0.2 127.0.0.1 0.0.0.0 999.1.1.1", "<ip>,<ip> 127.0.0.1 0.0.0.0 999.1.1.1"},
        {"fe80::1 ::1 12::34", "<ip6> ::1 12::34"},
        {"mail frank@example.org", "mail <email>"},
        {"[CHAT] <Steve> hi, <ab> and <Grace> yo (Grace) Grace_ Gracefully",
         "[CHAT] <Steve> hi, <ab> and <<player>> yo (<player>) Grace_ Gracefully"},
        {"Connecting to play.hypixel.net, 25565 and later play.hypixel.net",
         "Connecting to <server>, 25565 and later <server>"},
        {"Connecting to mc.minecraft.net, 25565", "Connecting to mc.minecraft.net, 25565"},
        {"ServerLevel[ My World ] saved; My World again", "ServerLevel[ <world> ] saved; <world> again"},
        {"We met at Hidden Cove.", "We met at <server>."},
        // Names fold case as the expressions that find them do, beyond ASCII too.
        {"ServerLevel[Île Été] saved; île été, ÎLE ÉTÉ and Île Étés",
         "ServerLevel[<world>] saved; <world>, <world> and Île Étés"},
        {"[CHAT] <Kira> hi from \u212Aira", "[CHAT] <<player>> hi from <player>"},
        {"", ""},
    };
    for (const auto& [text, redacted] : cases) {
        EXPECT_EQ(redactor.redact_log(text), redacted) << text;
    }
}

TEST(Redact, LongerNamesGoFirst)
{
    const Redactor redactor(std::nullopt, std::nullopt);
    EXPECT_EQ(redactor.redact("bob-x and bob", {{"bob", "<player>"}, {"bob-x", "<server>"}}), "<server> and <player>");
}

TEST(Redact, CollectsEachNameOnce)
{
    PrivateNames names;
    for (const char* value : {"ab", "<x>", "STEVE", "Home", "token", "steve2", "Steve2", "bob"}) {
        add_private_name(names, value, "<player>");
    }
    EXPECT_EQ(names, (PrivateNames{{"steve2", "<player>"}, {"bob", "<player>"}}));
}

} // namespace
} // namespace q7::diag
