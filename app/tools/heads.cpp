#include "app/tools/heads.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/commands.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/sanitize.hpp"
#include "q7-content/identifiers.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::size_t max_query_chars = 80;
constexpr std::uint32_t max_page = 50;
constexpr std::uint32_t heads_per_page = 24;
constexpr std::size_t max_label_bytes = 20;
constexpr std::size_t max_mc_bytes = 20;
/// The form that the game has taken since 1.20.5.
constexpr std::string_view current_form = "1.20.5+";
constexpr std::string_view heads_prefix = "heads:";

bool is_version_text(std::string_view mc)
{
    return !mc.empty() && mc.size() <= max_mc_bytes && std::ranges::all_of(mc, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

Result<std::vector<HubCard>> heads_search(AppState& app, std::string_view q, std::optional<std::uint32_t> page)
{
    auto query = content::HubQuery{
        .q = content::clean_text(q, max_query_chars),
        .sub = {"heads"},
        .page = std::clamp(page.value_or(1), 1U, max_page),
        .limit = heads_per_page,
    };
    query.sort = text::trim(query.q).empty() ? "popular" : "relevance";
    auto found = TRY(content::hub_search(catalogs(app).hub, query));
    std::vector<HubCard> cards;
    for (auto& item : found.hits) {
        content::normalize_hub_item(item);
        cards.push_back(hub_item_view(item));
    }
    return cards;
}

Result<std::string> heads_give(AppState& app, std::string_view id, const std::optional<std::string>& mc)
{
    TRY(content::check_hub_id(id));
    if (!id.starts_with(heads_prefix)) {
        return ErrorInfo(ErrorCode::other, "not a heads item").with_detail("id", id);
    }
    auto path = fmt::format("/heads/{}/give", content::encode_hub_id(id));
    if (mc && is_version_text(*mc)) {
        path += "?mc=" + *mc;
    }
    return head_command(TRY(content::hub_get_json<HeadGive>(catalogs(app).hub, path)));
}

} // namespace

Result<std::string> head_command(HeadGive give)
{
    std::erase_if(give.commands, [](const auto& form) {
        return form.first.size() > max_label_bytes || !content::is_give_command(form.second);
    });
    if (give.command && content::is_give_command(*give.command)) {
        return *give.command;
    }
    if (const auto current = give.commands.find(std::string(current_form)); current != give.commands.end()) {
        return current->second;
    }
    return ErrorInfo(ErrorCode::not_found, "no command for this head").with_detail("reason", "hubNotFound");
}

void register_head_commands(Commands& commands)
{
    commands.async("heads_search", heads_search, {"q", "page"});
    commands.async("heads_give", heads_give, {"id", "mc"});
}

} // namespace q7::app
