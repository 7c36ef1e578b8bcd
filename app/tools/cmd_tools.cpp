#include "app/tools/cmd_tools.hpp"

#include "app/accounts/accounts.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/settings.hpp"
#include "app/pages/page_policy.hpp"
#include "app/tools/heads.hpp"
#include "app/tools/tool_catalog.hpp"
#include "app/tools/tool_labels.hpp"
#include "app/toolsave/open_tools.hpp"
#include "app/toolsave/save_kinds.hpp"
#include "app/toolsave/tool_download.hpp"
#include "q7-auth/manager.hpp"
#include "q7-base/log.hpp"
#include "q7-content/links.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/product.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

/// What a tool page learns of the launcher. The domains are those that its origin and link checks take.
struct ToolSession {
    content::Tool tool;
    SaveProtocol protocol;
    std::string theme;
    std::string language;
    std::string domain;
    std::string files_domain;
};
Q7_RECORD_WITH(ToolSession, (snake_case), tool, protocol, theme, language, domain, files_domain);

/// `ok` is false with the reason "no_account", or true with the ticket.
struct WebTicket {
    bool ok = false;
    std::optional<std::string> reason;
    std::optional<json::Value> ve;
    std::optional<json::Value> ttl;
    std::optional<json::Value> toi;
};
Q7_RECORD(WebTicket, ok, (reason, omit_absent), (ve, omit_absent), (ttl, omit_absent), (toi, omit_absent));

constexpr std::uint32_t default_ticket_ttl = 900;

/// Only the label counts here: a page that it names is the launcher's tool page.
bool is_framed_tool_window(std::string_view label)
{
    return label.size() > tool_window_prefix.size() && label.starts_with(tool_window_prefix);
}

Result<std::vector<ToolView>> list_tools(AppState& app)
{
    const auto list = TRY(fetch_tool_list(app));
    std::vector<ToolView> views;
    for (const auto& tool : list->tools) {
        views.push_back(tool_view(tool));
    }
    return views;
}

Result<ToolWindow> window_for(AppState& app, const content::Tool& tool, const std::string& label)
{
    const bool framed = tool.frame == "ok";
    auto page = framed ? std::string(app_origin) + "/tool.html" : tool.embed_url;
    if (!framed && !content::is_korvane_url(page)) {
        return ErrorInfo(ErrorCode::other, "bad tool url").with_detail("reason", "toolWindow");
    }
    return ToolWindow{.label = label,
                      .title = fmt::format("{} \u2014 {}", tool.title, product_name),
                      .url = std::move(page),
                      .framed = framed,
                      .light = app.settings().current().theme == "light"};
}

Result<std::string> tool_open(AppState& app, std::string_view id, const std::optional<std::string>& url)
{
    const auto tool = TRY(find_tool(app, id, url));
    const bool framed = tool.frame == "ok";
    auto label = tool_window_label(tool.id, framed);
    if (app.desktop().focus_window(label)) {
        return label;
    }
    const auto window = TRY(window_for(app, tool, label));
    auto& open = app.part<OpenTools>();
    open.add(label, tool);
    if (const auto made = app.desktop().open_tool_window(window); !made) {
        // No window will be destroyed to take the entry out again.
        forget_tool_window(app, label);
        return ErrorInfo(ErrorCode::other, made.error().message).with_detail("reason", "toolWindow");
    }
    log::line("[q7] mở công cụ {} ({}) trong cửa sổ {}", tool.id,
              framed ? "khung launcher + iframe" : "trang trực tiếp", label);
    return label;
}

Result<ToolSession> tool_session(AppState& app, const Invocation& caller)
{
    auto tool = app.part<OpenTools>().find(caller.window);
    if (!tool) {
        return ErrorInfo(ErrorCode::not_found, "not a tool window");
    }
    const auto list = fetch_tool_list(app);
    const auto settings = app.settings().current();
    return ToolSession{.tool = std::move(*tool),
                       .protocol = list ? (*list)->protocol : SaveProtocol{},
                       .theme = settings.theme,
                       .language = settings.language,
                       .domain = std::string(endpoints::maker_domain()),
                       .files_domain = endpoints::maker_cdn_domain()};
}

std::optional<auth::Uid> ticket_account(AppState& app)
{
    const auto accounts = load_accounts(app);
    const auto usable = [](const auth::Entry* entry) {
        return entry != nullptr && entry->q7id_uid() && !entry->signed_out;
    };
    if (const auto* active = accounts.active_account(); usable(active)) {
        return active->uid;
    }
    for (const auto& entry : accounts.accounts) {
        if (usable(&entry)) {
            return entry.uid;
        }
    }
    return std::nullopt;
}

Result<WebTicket> tool_web_ticket(AppState& app, const Invocation& caller, bool login)
{
    if (!is_framed_tool_window(caller.window)) {
        return save_error("rejected", "not a tool window");
    }
    auto uid = ticket_account(app);
    if (!uid && login) {
        TRY(sign_in_with_browser(app));
        uid = ticket_account(app);
    }
    if (!uid) {
        return WebTicket{.ok = false, .reason = "no_account"};
    }
    const auto answer = TRY(account_manager(app).web_ticket(*uid));
    const auto member = [&](std::string_view key) {
        const auto* value = answer.is_object() ? answer.find(key) : nullptr;
        return value != nullptr ? *value : json::Value(nullptr);
    };
    const auto* ttl = answer.is_object() ? answer.find("ttl") : nullptr;
    return WebTicket{.ok = true,
                     .ve = member("ve"),
                     .ttl = ttl != nullptr ? *ttl : json::Value(default_ticket_ttl),
                     .toi = member("toi")};
}

Result<std::optional<std::uint64_t>> tool_probe_size(AppState& app, const Invocation& caller, const std::string& url)
{
    if (!is_framed_tool_window(caller.window)) {
        return save_error("rejected", "not a tool window");
    }
    if (!content::is_korvane_download_url(url)) {
        return save_error("rejected", "download link is not on Korvane");
    }
    return probe_download_size(app.http(), url);
}

} // namespace

void register_tool_commands(Commands& commands)
{
    commands.async("tools_list", list_tools);
    commands.async("tool_open", tool_open, {"id", "url"});
    commands.async("tool_session", tool_session).open_to_tools();
    commands.async("tool_web_ticket", tool_web_ticket, {"login"}).open_to_tools();
    commands.async("tool_probe_size", tool_probe_size, {"url"}).open_to_tools();
    register_head_commands(commands);
}

} // namespace q7::app
