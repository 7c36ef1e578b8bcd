/*
 * Compares the parent that a loader's profile names with the wanted game version, and reports the
 * parent it found on a mismatch.
 */
#include "q7-loader/profile.hpp"

#include "q7-model/debug_escape.hpp"

namespace q7::loader {

Result<void> check_inherits_from(const meta::VersionJson& profile, std::string_view mc, std::string_view url)
{
    const auto& parent = profile.inherits_from;
    // An absent parent equals no text, so it is refused too.
    if (parent == mc) {
        return {};
    }
    return ErrorInfo(ErrorCode::parse, "loader profile doesn't inherit the right game version")
        .with_detail("url", url)
        .with_detail("inheritsFrom", parent ? "Some(" + debug_quote(*parent) + ")" : "None");
}

} // namespace q7::loader
