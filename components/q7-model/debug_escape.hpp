#pragma once

#include <string>
#include <string_view>

namespace q7 {

/// `text` with all that would not show, or would mislead, spelled out: `\\`, `\'`, `\"`, `\n`, `\u{200b}`.
std::string debug_escape(std::string_view text);

/// The same between double quotes, where an apostrophe needs no backslash.
std::string debug_quote(std::string_view text);

} // namespace q7
