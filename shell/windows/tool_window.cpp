/*
 * Opens a web window for one tool, taking its background and page rule from the tool's light and
 * framed flags, then loads the tool's address and shows the window.
 */
#include "shell/windows/tool_window.hpp"

#include "app/links/openers.hpp"
#include "q7-base/log.hpp"

namespace q7::shell {

ToolWindow::ToolWindow(WebKitWebContext* context, const app::ToolWindow& tool, std::function<void()> on_close_requested)
    : web_(context,
           {.label = tool.label,
            .title = tool.title,
            .size = tool_window_size,
            .min_size = tool_window_min_size,
            .background = (tool.light ? light_palette : dark_palette).background,
            .on_page_started = [] {},
            .on_close_requested = std::move(on_close_requested),
            .rule = tool.framed ? app::PageRule::framed_tool : app::PageRule::direct_tool,
            .on_outside_link =
                [](const std::string& url) { log::if_failed(app::open_https_url(url), "could not open the browser"); }})
{
    web_.load(tool.url);
    gtk_widget_show(GTK_WIDGET(web_.window()));
}

void ToolWindow::present() const
{
    // Undoes a minimize first, so that the window raised and focused next is one the user can see.
    gtk_window_deiconify(web_.window());
    gtk_window_present(web_.window());
}

} // namespace q7::shell
