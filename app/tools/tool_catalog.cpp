/*
 * Fetches the catalog's tool list, keeps it in the app for a while, and looks up single tools.
 * `find_tool` searches the list first and falls back to a tool built from the page address, so a
 * tool can still be found when the catalog cannot be reached.
 */
#include "app/tools/tool_catalog.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "q7-base/guarded.hpp"
#include "q7-content/hub/client.hpp"
#include "q7-content/hub/sanitize.hpp"
#include "q7-content/links.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr Duration list_lifetime = 1800s;

struct CachedList {
    Clock::time_point fetched;
    std::shared_ptr<const ToolsList> list;
};

struct ToolListCache {
    Guarded<std::optional<CachedList>> slot;
};

} // namespace

ToolView tool_view(const content::Tool& tool)
{
    return {.tool = tool, .save_ready = content::status_is_available(tool.save), .embeddable = tool.frame == "ok"};
}

Result<std::shared_ptr<const ToolsList>> fetch_tool_list(AppState& app)
{
    auto& cache = app.part<ToolListCache>();
    // The slot is copied out, so its lock is not held during the request below. Two callers that
    // both find the list stale may both fetch it, and the later store stays.
    if (auto cached = cache.slot.copy(); cached && Clock::now() - cached->fetched < list_lifetime) {
        return cached->list;
    }
    const auto& hub = catalogs(app).hub;
    auto list = TRY(content::hub_get_json<ToolsList>(hub, "/tools"));
    content::sanitize_tool_items(list.tools);
    // Cleaning comes before this point because the list is shared as const from here on: callers
    // hold the same object as the cache.
    auto shared = std::make_shared<const ToolsList>(std::move(list));
    *cache.slot.lock() = CachedList{.fetched = Clock::now(), .list = shared};
    return shared;
}

content::Tool tool_from_url(std::string_view id, std::string_view url)
{
    auto host = url.substr(std::min(url.size(), std::string_view("https://").size()));
    host = host.substr(0, host.find_first_of("/?#"));
    return {.id = std::string(id),
            .sub = std::string(host.substr(0, host.find('.'))),
            .title = std::string(host),
            .url = std::string(url),
            .embed_url = std::string(url),
            .save = "planned",
            .frame = "ok"};
}

Result<content::Tool> find_tool(AppState& app, std::string_view id, const std::optional<std::string>& url)
{
    if (const auto list = fetch_tool_list(app)) {
        const auto& tools = (*list)->tools;
        if (const auto found = std::ranges::find(tools, id, &content::Tool::id); found != tools.end()) {
            return *found;
        }
    }
    // `tool_from_url` cuts the scheme off without looking at it, so it has to be checked here.
    if (url && url->starts_with("https://") && content::is_korvane_url(*url)) {
        return tool_from_url(id, *url);
    }
    return ErrorInfo(ErrorCode::not_found, "unknown tool").with_detail("id", id).with_detail("reason", "toolNotFound");
}

} // namespace q7::app
