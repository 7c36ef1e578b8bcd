#include "app/startup/splash_look.hpp"

#include "app/startup/data_dir.hpp"
#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

#include <algorithm>
#include <array>

namespace q7::app {
namespace {

constexpr auto status_by_language = std::to_array<text::Halves>({
    {"ar", "جارٍ البدء…"},
    {"de", "Wird gestartet…"},
    {"es", "Iniciando…"},
    {"fr", "Démarrage…"},
    {"id", "Memulai…"},
    {"it", "Avvio…"},
    {"ja", "起動中…"},
    {"ko", "시작하는 중…"},
    {"pl", "Uruchamianie…"},
    {"pt", "Iniciando…"},
    {"ru", "Запуск…"},
    {"th", "กำลังเริ่ม…"},
    {"tr", "Başlatılıyor…"},
    {"vi", "Đang khởi động…"},
    {"zh", "正在启动…"},
});

Result<json::Value> load_raw_settings()
{
    const auto data_dir = TRY(resolve_data_dir());
    return json::parse_tree(TRY(os::read_file(data_dir.path / "settings.json")));
}

} // namespace

json::Value read_raw_settings()
{
    return load_raw_settings().value_or(json::Value());
}

SplashLook splash_look(const json::Value& settings, std::string_view system_locale)
{
    auto language = settings["language"].text().value_or("auto");
    if (language == "auto") {
        language = system_locale.substr(0, system_locale.find_first_of("_.@"));
    }
    const auto* known = std::ranges::find(status_by_language, language, &text::Halves::first);
    return {.light = settings["theme"].text() == "light",
            .status = known == status_by_language.end() ? "Starting…" : known->second};
}

} // namespace q7::app
