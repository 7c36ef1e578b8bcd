/*
 * Checks which language the tray's texts come in for a given setting and desktop, and that the
 * product's name is filled in.
 */
#include "shell/tray_texts.hpp"
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

namespace q7::shell {
namespace {

TEST(TrayTexts, FollowTheSettingElseTheDesktopsFirstKnownLanguageElseEnglish)
{
    struct Case {
        const char* setting;
        const char* desktop;
        const char* quit;
    };
    // In the second case xx_YY has no wording, so pt_BR.UTF-8 wins as the next in the list, ahead
    // of fr. The third shows that upper and lower case are alike.
    for (const auto& [setting, desktop, quit] : {
             Case{"de", "fr_FR.UTF-8", "Launcher beenden (das Spiel läuft weiter)"},
             Case{"auto", "xx_YY:pt_BR.UTF-8:fr", "Sair do launcher (o jogo continua rodando)"},
             Case{"auto", "ZH_cn", "退出启动器（游戏继续运行）"},
             Case{"klingon", "xx", "Quit launcher (the game keeps running)"},
         }) {
        const test::ScopedEnv languages("LANGUAGE", desktop);
        const test::ScopedEnv all("LC_ALL", std::nullopt);
        EXPECT_EQ(tray_texts(setting).quit, quit) << setting << " on " << desktop;
    }
    EXPECT_EQ(tray_texts("ja").show, "Korvane Launcherを表示");
    EXPECT_EQ(tray_texts("en").tooltip, "Korvane Launcher — Minecraft is running");
}

} // namespace
} // namespace q7::shell
