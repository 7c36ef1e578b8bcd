#pragma once

#include <string>
#include <string_view>

namespace q7::shell {

/// What the tray says, in one language.
struct TrayTexts {
    std::string show;
    std::string quit;
    std::string tooltip;
};

/// The tray's texts in the language that the setting names, else in the first of the desktop's that they exist in,
/// else in English: the same choice as the page's.
[[nodiscard]] TrayTexts tray_texts(std::string_view language_setting);

} // namespace q7::shell
