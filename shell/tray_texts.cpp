/*
 * Makes the tray's texts from a table with one wording per language. The language setting is tried
 * first, then the desktop's languages in their order, and the table's first entry is the last
 * resort. The product's name is then put into the two texts that have a place for it.
 */
#include "shell/tray_texts.hpp"

#include "q7-model/product.hpp"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <optional>

namespace q7::shell {
namespace {

/// `{}` stands for the product's name.
struct Wording {
    // In lower case, because the comparison lowers only the tag it is given.
    std::string_view code;
    std::string_view show;
    std::string_view quit;
    std::string_view tooltip;
};

// English has to stay first, as the choice falls back to the front entry. The show and tooltip
// texts are used as format strings, so a brace other than the placeholder would have to be
// doubled.
constexpr std::array wordings{
    Wording{"en", "Show {}", "Quit launcher (the game keeps running)", "{} — Minecraft is running"},
    Wording{"vi", "Hiện {}", "Thoát trình khởi chạy (trò chơi vẫn chạy)", "{} — Minecraft đang chạy"},
    Wording{"es", "Mostrar {}", "Salir del launcher (el juego sigue abierto)", "{} — Minecraft está en marcha"},
    Wording{"pt", "Mostrar {}", "Sair do launcher (o jogo continua rodando)", "{} — Minecraft está rodando"},
    Wording{"ru", "Показать {}", "Выйти из лаунчера (игра продолжит работу)", "{} — Minecraft запущен"},
    Wording{"id", "Tampilkan {}", "Keluar dari peluncur (game tetap berjalan)", "{} — Minecraft sedang berjalan"},
    Wording{"th", "แสดง {}", "ออกจากลันเชอร์ (เกมยังทำงานต่อ)", "{} — Minecraft กำลังทำงาน"},
    Wording{"zh", "显示 {}", "退出启动器（游戏继续运行）", "{} — Minecraft 正在运行"},
    Wording{"ja", "{}を表示", "ランチャーを終了（ゲームは続きます）", "{} — Minecraft を実行中"},
    Wording{"ko", "{} 보기", "런처 종료 (게임은 계속 실행됨)", "{} — Minecraft 실행 중"},
    Wording{"fr", "Afficher {}", "Quitter le lanceur (le jeu continue)", "{} — Minecraft est lancé"},
    Wording{"de", "{} anzeigen", "Launcher beenden (das Spiel läuft weiter)", "{} — Minecraft läuft"},
    Wording{"tr", "{} uygulamasını göster", "Başlatıcıdan çık (oyun açık kalır)", "{} — Minecraft çalışıyor"},
    Wording{"pl", "Pokaż {}", "Zamknij launcher (gra działa dalej)", "{} — Minecraft jest uruchomiony"},
    Wording{"it", "Mostra {}", "Esci dal launcher (il gioco continua)", "{} — Minecraft è in esecuzione"},
    Wording{"ar", "إظهار {}", "إنهاء المشغّل (تستمر اللعبة في العمل)", "{} — Minecraft قيد التشغيل"},
};

std::optional<Wording> wording_of(std::string_view tag)
{
    // Keeps what stands before the first separator: pt_BR.UTF-8 gives pt, and a tag without one is
    // taken whole. The full code must match, so an empty tag finds nothing.
    const auto code = tag.substr(0, tag.find_first_of("-_.@"));
    const auto* found = std::ranges::find_if(wordings, [&](const Wording& wording) {
        return std::ranges::equal(wording.code, code, [](char a, char b) { return a == g_ascii_tolower(b); });
    });
    return found == wordings.end() ? std::nullopt : std::optional(*found);
}

Wording choose(std::string_view setting)
{
    // A setting of "auto" needs no case of its own: it matches no code and so leads on to the
    // desktop's languages, as an unknown language does.
    if (const auto named = wording_of(setting)) {
        return *named;
    }
    for (const char* const* tag = g_get_language_names(); *tag != nullptr; ++tag) {
        if (const auto desktop = wording_of(*tag)) {
            return *desktop;
        }
    }
    return wordings.front();
}

std::string with_name(std::string_view text)
{
    return fmt::format(fmt::runtime(text), product_name);
}

} // namespace

TrayTexts tray_texts(std::string_view language_setting)
{
    const auto wording = choose(language_setting);
    // The quit text has no placeholder and is copied as it stands.
    return {.show = with_name(wording.show), .quit = std::string(wording.quit), .tooltip = with_name(wording.tooltip)};
}

} // namespace q7::shell
