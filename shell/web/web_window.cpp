/*
 * Shows a web page in a GTK window and holds it to the rule given in its options. The constructor
 * builds the window and the view and connects the signals, load brings in a page, and emit sends
 * it events. Navigations and answers are put to the page policy, and addresses that do not belong
 * in the window may go to the owner's hook for outside links. The owner is also told when a page
 * starts and when the user wants to close, and decides itself what closing means.
 */
#include "shell/web/web_window.hpp"

#include "app/pages/page_policy.hpp"

#include <array>
#include <utility>

namespace q7::shell {
namespace {

constexpr const char* label_key = "q7-window-label";

Ref<WebKitUserContentManager> prototype_freezer()
{
    const std::string own_pages = std::string(app::app_origin) + "/*";
    // WebKit reads the list up to the null pointer.
    const std::array<const char*, 2> allowed{own_pages.c_str(), nullptr};
    // Runs before the page's own scripts, so none of them can add or replace what all objects
    // inherit from Object.prototype. Frames and foreign pages are left as they are.
    const Handle<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new("Object.freeze(Object.prototype)", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed.data(), nullptr));
    Ref<WebKitUserContentManager> content(webkit_user_content_manager_new());
    webkit_user_content_manager_add_script(content.get(), script.get());
    return content;
}

std::string request_url(WebKitURIRequest* request)
{
    return std::string(text_or_empty(webkit_uri_request_get_uri(request)));
}

/// Cut, copy and paste belong in an application; "Back", "Reload" and "Open Link" do not.
gboolean refuse_browser_menu(WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/, GdkEvent* /*event*/,
                             WebKitHitTestResult* target)
{
    const bool on_text =
        webkit_hit_test_result_context_is_editable(target) || webkit_hit_test_result_context_is_selection(target);
    // TRUE tells WebKit that the menu has been dealt with, so none appears.
    return on_text ? FALSE : TRUE;
}

WebKitWebView* new_view(WebKitWebContext* context)
{
    // These properties can only be given while the view is being made, hence the general
    // constructor. The view keeps its own reference to the content manager, so the temporary one
    // may go.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              prototype_freezer().get(), "is-controlled-by-automation",
                                              webkit_web_context_is_automation_allowed(context), nullptr));
    g_signal_connect(view, "context-menu", G_CALLBACK(refuse_browser_menu), nullptr);
    return view;
}

/// Until the page's first frame, and while it is resized, the window itself shows.
void set_background(GtkWidget* window, const GdkRGBA& colour)
{
    const OwnedText value(gdk_rgba_to_string(&colour));
    // The colour is written out as CSS, for example window { background: rgb(20,20,30); }.
    const std::string rule = std::string("window { background: ") + value.get() + "; }";
    const Ref<GtkCssProvider> style(gtk_css_provider_new());
    gtk_css_provider_load_from_data(style.get(), rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(style.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace

WebWindow::WebWindow(WebKitWebContext* context, Options options)
    : options_(std::move(options)), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), view_(new_view(context))
{
    // The view owns this copy of the label and frees it when it goes. That way a request that
    // knows only its view can still be traced to a window.
    g_object_set_data_full(G_OBJECT(view_), label_key, g_strdup(options_.label.c_str()), g_free);
    webkit_web_view_set_background_color(view_, &options_.background);
    // A window cannot shrink below what its child asks for, so this sets the smallest size of the
    // window too.
    gtk_widget_set_size_request(GTK_WIDGET(view_), options_.min_size.width, options_.min_size.height);
    // The new view has a floating reference, which the container takes over, so from here on the
    // window keeps the view alive.
    gtk_container_add(GTK_CONTAINER(window()), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));

    gtk_window_set_title(window(), options_.title.c_str());
    gtk_window_set_role(window(), options_.label.c_str());
    gtk_window_set_default_size(window(), options_.size.width, options_.size.height);
    gtk_window_set_position(window(), GTK_WIN_POS_CENTER);
    set_background(window_.get(), options_.background);

    // Connected before a page is loaded, so the first navigation already goes through the policy.
    signals_.connect<&WebWindow::on_decide_policy>(view_, "decide-policy", this);
    signals_.connect<&WebWindow::on_load_changed>(view_, "load-changed", this);
    signals_.connect<&WebWindow::on_web_process_ended>(view_, "web-process-terminated", this);
    signals_.connect<&WebWindow::on_delete>(window(), "delete-event", this);
}

// Gives an empty label for a null view. The text belongs to the view, so a caller that needs it
// for longer must copy it.
std::string_view WebWindow::label_of(WebKitWebView* view)
{
    return view == nullptr ? "" : text_or_empty(static_cast<const char*>(g_object_get_data(G_OBJECT(view), label_key)));
}

void WebWindow::load(const std::string& url) const
{
    webkit_web_view_load_uri(view_, url.c_str());
}

void WebWindow::emit(const std::string& event, const std::string& json) const
{
    // The event's name and data travel as arguments and not as part of the script, so quotes in
    // them need no escaping. The data must be valid JSON, or JSON.parse throws in the page and no
    // event is sent.
    webkit_web_view_call_async_javascript_function(
        view_, "window.dispatchEvent(new CustomEvent(event, { detail: JSON.parse(json) }))", -1,
        g_variant_new_parsed("{'event': <%s>, 'json': <%s>}", event.c_str(), json.c_str()), nullptr, nullptr, nullptr,
        nullptr, nullptr);
}

/// The engine asks about every frame's navigation before it begins, without saying which frame, and about every
/// frame's page once its answer has come, saying whether that is the top frame.
gboolean WebWindow::on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    bool allowed = false;
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const auto url = request_url(webkit_navigation_action_get_request(action));
        // As the frame is unknown here, the rule has to let through what a framed page may load.
        // The top frame is held to its own limits when the answer comes.
        allowed = app::may_navigate(options_.rule, url);
        break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        auto* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        // No second window is opened: allowed stays false, so the request is ignored after the
        // hand-over.
        hand_to_browser(request_url(webkit_navigation_action_get_request(action)));
        break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const auto url = request_url(webkit_response_policy_decision_get_request(response));
        const bool top = webkit_response_policy_decision_is_main_frame_main_resource(response) != FALSE;
        if (app::may_show(options_.rule, url, top)) {
            // Leaves the decision to WebKit, which still looks at whether it can display the
            // content.
            return FALSE;
        }
        // Only a refused top page goes to the browser. A refused frame is dropped, so embedded
        // content cannot open pages outside the launcher.
        if (top) {
            hand_to_browser(url);
        }
        break;
    }
    default:
        return FALSE;
    }
    // TRUE below means that the decision has been made here, so one of these two calls has to come
    // first.
    if (allowed) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

void WebWindow::hand_to_browser(const std::string& url) const
{
    // The hook may be left unset. Addresses of other kinds, such as http or mailto, are dropped.
    if (options_.on_outside_link && url.starts_with("https://")) {
        options_.on_outside_link(url);
    }
}

void WebWindow::on_load_changed(WebKitLoadEvent event)
{
    // True only from the end of a load until the next one begins, since each earlier stage of a
    // load sets it back to false.
    page_loaded_ = event == WEBKIT_LOAD_FINISHED;
    if (event == WEBKIT_LOAD_COMMITTED) {
        // Unlike the hook for outside links, this one is called unchecked and must be set, as must
        // on_close_requested.
        options_.on_page_started();
    }
}

/// The page draws the window's buttons, so a dead page would leave a window that cannot even be closed. One that dies
/// while it loads would only die again.
void WebWindow::on_web_process_ended(WebKitWebProcessTerminationReason /*reason*/)
{
    // Reading the flag also clears it, so one finished load is good for one reload. If the
    // reloaded page dies before it finishes, the flag is still false and nothing more is tried.
    if (std::exchange(page_loaded_, false)) {
        webkit_web_view_reload(view_);
    }
}

gboolean WebWindow::on_delete(GdkEvent* /*event*/)
{
    options_.on_close_requested();
    // Keeps GTK from destroying the window by itself.
    return GDK_EVENT_STOP;
}

} // namespace q7::shell
