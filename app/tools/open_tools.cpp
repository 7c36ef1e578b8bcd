/*
 * Turns tool ids into window labels and keeps a table from label to tool. The table and the
 * listeners sit behind separate locks, so `forget` can finish with the table before it calls out.
 */
#include "app/tools/open_tools.hpp"

namespace q7::app {
namespace {

constexpr std::size_t max_label_id_chars = 60;

bool keeps_in_label(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

std::string tool_window_label(std::string_view tool_id, bool framed)
{
    std::string label(framed ? framed_tool_prefix : direct_tool_prefix);
    std::size_t chars = 0;
    for (std::size_t at = 0; at < tool_id.size() && chars < max_label_id_chars; ++chars) {
        const auto c = static_cast<unsigned char>(tool_id[at]);
        // One character of UTF-8 is one "_", however many bytes it has.
        std::size_t length = 1;
        if (c >= 0xF0) {
            length = 4;
        } else if (c >= 0xE0) {
            length = 3;
        } else if (c >= 0xC0) {
            length = 2;
        }
        label += keeps_in_label(tool_id[at]) ? tool_id[at] : '_';
        at += length;
    }
    return label;
}

bool is_tool_window_label(std::string_view label)
{
    // Neither prefix covers the other: "toolx-a" does not start with "tool-", because its fifth
    // character is "x". Both must be tested.
    return label.starts_with(framed_tool_prefix) || label.starts_with(direct_tool_prefix);
}

void OpenTools::add(const std::string& label, content::Tool tool)
{
    // Adding under a label that is already listed replaces its tool.
    tools_.lock()->insert_or_assign(label, std::move(tool));
}

std::optional<content::Tool> OpenTools::find(std::string_view label) const
{
    const auto tools = tools_.lock();
    const auto found = tools->find(label);
    return found == tools->end() ? std::nullopt : std::optional(found->second);
}

void OpenTools::forget(std::string_view label)
{
    {
        // The inner block releases the table before the listeners run, so a listener may call
        // `find` or `contains` itself.
        auto tools = tools_.lock();
        if (const auto found = tools->find(label); found != tools->end()) {
            tools->erase(found);
        }
    }
    // The loop runs over a copy, so a listener may register another one, which is first called by
    // the next `forget`. Listeners are told even when the label was not listed.
    for (const auto& listener : listeners_.copy()) {
        listener(label);
    }
}

void OpenTools::on_forget(Forget listener)
{
    listeners_.lock()->push_back(std::move(listener));
}

} // namespace q7::app
