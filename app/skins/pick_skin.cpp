#include "app/skins/pick_skin.hpp"

#include "app/window/pickers.hpp"
#include "q7-base/text.hpp"
#include "q7-os/files.hpp"
#include "q7-skin/png.hpp"

namespace q7::app {
namespace {

constexpr std::size_t max_label_chars = 32;
constexpr std::string_view unnamed = "Skin";

} // namespace

Result<std::optional<PickedPng>> pick_skin_png(Desktop& desktop)
{
    const auto file = pick_png(desktop);
    if (!file) {
        return std::nullopt;
    }
    // One byte past the limit is enough for the check to call a larger file too big.
    auto bytes = TRY(os::read_file_head(*file, skin::max_texture_bytes + 1));
    return PickedPng{std::move(bytes), label_of_file(*file)};
}

std::string label_of_file(const fs::path& file)
{
    std::string label;
    auto name = text::to_valid_utf8(file.stem().native());
    std::string_view rest = name;
    while (!rest.empty() && text::char_count(label) < max_label_chars) {
        if (const auto c = text::pop_char(rest); !text::is_control(c)) {
            text::append_char(label, c);
        }
    }
    return text::trim(label).empty() ? std::string(unnamed) : label;
}

} // namespace q7::app
