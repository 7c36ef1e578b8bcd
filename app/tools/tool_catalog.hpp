#pragma once

// The catalog's web tools: the list, as the catalog publishes it and as the Tools screen shows it, and the save
// protocol that the catalog announces for them.

#include "q7-content/hub/lookup_records.hpp"

#include <map>
#include <memory>

namespace q7::app {

class AppState;

/// What the catalog says of saving from its tools. The launcher hands it to the tool page and reads none of it.
struct SaveProtocol {
    std::string name;
    std::uint32_t version = 0;
    /// Per kind, the file-name endings that it takes; an empty list takes any name.
    std::optional<std::map<std::string, std::vector<std::string>>> kinds;
    /// Per kind, the most bytes that the tool page accepts.
    std::optional<std::map<std::string, std::uint64_t>> max_bytes;
    std::vector<std::string> trusted_origins;
    std::string embed_param;
};
Q7_RECORD_WITH(SaveProtocol, (snake_case, defaulted), name, version, kinds, max_bytes, trusted_origins, embed_param);

struct ToolsList {
    std::uint32_t version = 0;
    std::vector<content::Tool> tools;
    SaveProtocol protocol;
};
Q7_RECORD_WITH(ToolsList, (snake_case, defaulted), version, tools, protocol);

/// A tool as the Tools screen lists it.
struct ToolView {
    content::Tool tool;
    bool save_ready = false;
    /// Shown by the launcher's tool page, in a frame; otherwise its own page fills the window.
    bool embeddable = false;
};
Q7_RECORD(ToolView, (tool, flattened), save_ready, embeddable);

ToolView tool_view(const content::Tool& tool);

/// The list, cleaned. A list fetched less than half an hour ago is used again; a failed fetch is not kept, so the next
/// call asks again.
Result<std::shared_ptr<const ToolsList>> fetch_tool_list(AppState& app);

/// The catalog's tool of that id, or one made from `url` when that is a page of the maker's site.
Result<content::Tool> find_tool(AppState& app, std::string_view id, const std::optional<std::string>& url);

/// A framed tool's window with a page of the maker's own that the catalog does not list.
content::Tool tool_from_url(std::string_view id, std::string_view url);

} // namespace q7::app
