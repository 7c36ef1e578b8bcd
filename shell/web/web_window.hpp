#pragma once

#include "app/pages/page_policy.hpp"
#include "shell/glib/signals.hpp"
#include "shell/windows/look.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace q7::shell {

/// A window filled by one web view, whose pages keep to its `rule`. It starts hidden and without a page.
class WebWindow {
public:
    struct Options {
        /// The name by which commands know their caller.
        std::string label;
        std::string title;
        Size size;
        Size min_size;
        GdkRGBA background;
        /// The first bytes of a page have arrived.
        std::function<void()> on_page_started;
        /// The window stays until its owner destroys it.
        std::function<void()> on_close_requested;
        app::PageRule rule = app::PageRule::own_pages;
        /// An https address that a tool wanted in another window, or on top of its own: the browser's, if any.
        std::function<void(const std::string& url)> on_outside_link{};
    };

    WebWindow(WebKitWebContext* context, Options options);

    /// The label of the window that holds `view`; empty once that window is gone.
    static std::string_view label_of(WebKitWebView* view);

    void load(const std::string& url) const;

    /// Raises a `CustomEvent` on the page's `window`, with the value of the text `json` as its `detail`.
    void emit(const std::string& event, const std::string& json) const;

    [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(window_.get()); }
    [[nodiscard]] WebKitWebView* view() const { return view_; }

private:
    gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void hand_to_browser(const std::string& url) const;
    void on_load_changed(WebKitLoadEvent event);
    void on_web_process_ended(WebKitWebProcessTerminationReason reason);
    gboolean on_delete(GdkEvent* event);

    Options options_;
    Handle<GtkWidget, gtk_widget_destroy> window_;
    WebKitWebView* view_;
    bool page_loaded_ = false;
    Signals signals_;
};

} // namespace q7::shell
