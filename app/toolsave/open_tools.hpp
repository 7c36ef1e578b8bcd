#pragma once

#include "q7-base/guarded.hpp"
#include "q7-content/hub/lookup_records.hpp"

#include <map>

namespace q7::app {

class AppState;

/// Which tool each open tool window shows, by window label. A window is listed just before it is made and forgotten
/// when it is destroyed, so a page whose window is gone is nobody.
class OpenTools {
public:
    void add(std::string label, content::Tool tool)
    {
        windows_.lock()->insert_or_assign(std::move(label), std::move(tool));
    }
    void remove(std::string_view label)
    {
        const auto windows = windows_.lock();
        if (const auto found = windows->find(label); found != windows->end()) {
            windows->erase(found);
        }
    }
    std::optional<content::Tool> find(std::string_view label) const
    {
        const auto windows = windows_.lock();
        const auto found = windows->find(label);
        return found == windows->end() ? std::nullopt : std::optional(found->second);
    }

private:
    Guarded<std::map<std::string, content::Tool, std::less<>>> windows_;
};

/// When a tool window is destroyed: it is no longer a tool window, and its unfinished saves are dropped.
void forget_tool_window(AppState& app, std::string_view label);

} // namespace q7::app
