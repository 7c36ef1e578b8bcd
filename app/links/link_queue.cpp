/*
 * Holds deep links between the start that brought them and the front end that asks for them. Each
 * candidate is parsed, logged and queued, refused or not, and one event then announces the whole
 * batch. The queue is a part of the app state behind a lock.
 */
#include "app/links/link_queue.hpp"

#include "app/core/app_state.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::size_t max_raw_chars = 200;

struct PendingLinks {
    Guarded<std::vector<LinkResult>> links;
};

// The whole link is parsed; just the copy kept for display is cut to 200 characters.
LinkResult examine(std::string_view url)
{
    LinkResult result{.raw = std::string(text::first_chars(url, max_raw_chars))};
    if (auto link = parse_deep_link(url)) {
        result.ok = true;
        result.link = std::move(*link);
    } else {
        result.reason = link.error();
    }
    return result;
}

void log_link(const LinkResult& link)
{
    // A link comes from anyone: its line breaks and terminal codes stay out of the log.
    auto shown = link.raw;
    // Compared as unsigned bytes, so that the bytes of non-ASCII characters are not taken for
    // control codes.
    std::ranges::replace_if(shown, [](unsigned char byte) { return byte < ' '; }, '?');
    const auto reason = link.reason ? fmt::format("Some(\"{}\")", enum_name(*link.reason)) : "None";
    log::line("[q7] link q7mc: ok={} lý do={} {}", link.ok, reason, shown);
}

} // namespace

void queue_deep_links(AppState& app, std::span<const std::string> arguments)
{
    bool queued = false;
    for (const auto& argument : arguments) {
        if (is_link_candidate(argument)) {
            auto link = examine(argument);
            log_link(link);
            app.part<PendingLinks>().links.lock()->push_back(std::move(link));
            queued = true;
        }
    }
    if (queued) {
        // Sent after the last push and with the lock released, so a listener can take the links at
        // once.
        app.emit(deep_link_event);
    }
}

std::vector<LinkResult> take_links(AppState& app)
{
    // The lock is held until the statement ends, so no link can slip in between reading and
    // emptying.
    return std::exchange(*app.part<PendingLinks>().links.lock(), {});
}

} // namespace q7::app
