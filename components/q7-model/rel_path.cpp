#include "q7-model/rel_path.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/panic.hpp"
#include "q7-base/text.hpp"
#include "q7-model/debug_escape.hpp"

#include <optional>

namespace q7 {
namespace {

constexpr std::string_view separators = "/\\";

/// Why a path is refused; nothing when it is not.
using Objection = std::optional<std::string_view>;

bool is_device_name(std::string_view component)
{
    const auto stem = text::to_upper(component.substr(0, component.find('.')));
    if (stem.starts_with("COM") || stem.starts_with("LPT")) {
        return stem.size() == 4 && stem.back() >= '1' && stem.back() <= '9';
    }
    return stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL";
}

Objection objection_to_component(std::string_view component)
{
    if (component == ".") {
        return "có '.'";
    }
    if (component == "..") {
        return "có '..'";
    }
    if (component.ends_with('.') || component.ends_with(' ')) {
        return "thành phần kết thúc bằng dấu chấm hoặc khoảng trắng";
    }
    if (component.find_first_of("\"*<>?|") != std::string_view::npos) {
        return "ký tự cấm trên Windows";
    }
    if (is_device_name(component)) {
        return "tên thiết bị Windows";
    }
    return std::nullopt;
}

Objection objection_to(std::string_view path, const std::vector<std::string_view>& components)
{
    if (path.empty()) {
        return "rỗng";
    }
    if (text::has_control_chars(path)) {
        return "có ký tự điều khiển";
    }
    if (separators.contains(path.front())) {
        return "đường dẫn tuyệt đối";
    }
    if (path.contains(':')) {
        return "có ổ đĩa hoặc dấu ':'";
    }
    for (const auto component : components) {
        if (const auto objection = objection_to_component(component)) {
            return objection;
        }
    }
    return std::nullopt;
}

} // namespace

Result<RelPath> RelPath::parse(std::string_view text)
{
    const auto components = text::split_any(text, separators);
    if (const auto objection = objection_to(text, components)) {
        return ErrorInfo(ErrorCode::unsafe_path, "unsafe path: " + std::string(*objection))
            .with_detail("path", debug_escape(text));
    }
    return RelPath(text::join(components, "/"));
}

RelPath RelPath::trusted(std::string_view text)
{
    auto path = parse(text);
    if (!path) {
        throw Bug(path.error().to_string());
    }
    return std::move(*path);
}

std::string_view RelPath::file_name() const
{
    const auto halves = text::rsplit_once(text_, "/");
    return halves ? halves->second : text_;
}

RelPath RelPath::operator/(const RelPath& below) const
{
    return empty() ? below : RelPath(text_ + '/' + below.text_);
}

fs::path join_rel_path(const fs::path& base, const RelPath& relative)
{
    return base / relative.str();
}

} // namespace q7
