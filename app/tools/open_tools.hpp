#pragma once

// Which tool each tool window shows. A window's label is its identity, and the only thing about a caller that a tool
// command may trust: it comes from the web view, never from the page.

#include "q7-base/guarded.hpp"
#include "q7-content/hub/lookup_records.hpp"

#include <functional>
#include <map>
#include <optional>

namespace q7::app {

/// Framed tools are shown by the launcher's tool page, which alone may save; direct ones load the tool's own page.
inline constexpr std::string_view framed_tool_prefix = "tool-";
inline constexpr std::string_view direct_tool_prefix = "toolx-";

/// The prefix, then the first 60 characters of the id with all but ASCII letters, digits and "-" made "_".
std::string tool_window_label(std::string_view tool_id, bool framed);

/// Whether a window of this label shows a tool, framed or directly.
bool is_tool_window_label(std::string_view label);

/// The tool of each open tool window, from just before the window is made until it is destroyed.
class OpenTools {
public:
    using Forget = std::function<void(std::string_view label)>;

    void add(const std::string& label, content::Tool tool);
    std::optional<content::Tool> find(std::string_view label) const;
    bool contains(std::string_view label) const { return find(label).has_value(); }

    /// Takes the window's entry out, and then tells each listener, which drops what belongs to that window.
    void forget(std::string_view label);
    /// Called with the label of each window that `forget` has taken out; for what a window leaves unfinished.
    void on_forget(Forget listener);

private:
    Guarded<std::map<std::string, content::Tool, std::less<>>> tools_;
    Guarded<std::vector<Forget>> listeners_;
};

} // namespace q7::app
