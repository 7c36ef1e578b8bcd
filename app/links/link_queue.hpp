#pragma once

#include "app/core/event.hpp"
#include "app/links/deep_link.hpp"

#include <span>

namespace q7::app {

class AppState;

/// A link as it arrived. A refused one is kept too, so that the front end can say why.
struct LinkResult {
    bool ok = false;
    std::optional<DeepLink> link;
    std::optional<LinkRefusal> reason;
    std::string raw;
};
Q7_RECORD(LinkResult, ok, link, reason, raw);

/// Links are waiting for `take_links`.
inline constexpr Event<> deep_link_event{"q7-deeplink"};

/// Queues the links among the arguments of a start, this process's own or a later one's.
void queue_deep_links(AppState& app, std::span<const std::string> arguments);

/// The queued links, oldest first; none is given twice.
std::vector<LinkResult> take_links(AppState& app);

} // namespace q7::app
