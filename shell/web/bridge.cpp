/*
 * Carries calls from the launcher's pages to a dispatch function, and the replies back. A request
 * is first checked by its method and origin, then turned into an invocation and handed over
 * together with a responder. The responder may be called on another thread, so it posts the answer
 * to the GTK thread, where the request is both answered and released.
 */
#include "shell/web/bridge.hpp"

#include "app/pages/page_policy.hpp"
#include "q7-base/text.hpp"
#include "shell/glib/main_thread.hpp"
#include "shell/web/scheme.hpp"
#include "shell/web/web_window.hpp"

#include <memory>

namespace q7::shell {
namespace {

using Headers = decltype(app::Invocation::headers);

Headers headers_of(WebKitURISchemeRequest* request)
{
    Headers headers;
    if (SoupMessageHeaders* sent = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            sent,
            [](const char* name, const char* value, gpointer all) {
                // HTTP header names ignore case, so they are stored in lower case and must be
                // looked up that way.
                static_cast<Headers*>(all)->emplace(text::to_lower(name), value);
            },
            &headers);
    }
    return headers;
}

// A missing header looks the same as an empty one. The view points into the map, so it must not be
// used once the map is gone.
std::string_view header(const Headers& headers, const std::string& name)
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string_view() : found->second;
}

/// The body has arrived with the request, so this never waits. It is read straight into the one string that the
/// command gets: a tool's world may be half a gigabyte, and every copy on the way is held at once.
std::string body_of(WebKitURISchemeRequest* request)
{
    // One mebibyte, reused for each read, is all that is held besides the growing string.
    constexpr std::size_t piece_size = 1 << 20;
    const Ref<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    std::string bytes;
    const std::unique_ptr<char[]> piece(new char[piece_size]);
    for (gssize got = 0;
         body && (got = g_input_stream_read(body.get(), piece.get(), piece_size, nullptr, nullptr)) > 0;) {
        bytes.append(piece.get(), static_cast<std::size_t>(got));
    }
    return bytes;
}

std::string command_of(WebKitURISchemeRequest* request)
{
    const auto path = text_or_empty(webkit_uri_scheme_request_get_path(request));
    return std::string(text::strip_prefix(path, "/").value_or(path));
}

/// Replies come from any thread, while a request may only be touched, even released, on the GTK thread.
app::Responder responder_for(WebKitURISchemeRequest* request)
{
    // The captured reference keeps the request alive until its answer. It is moved into the posted
    // task so that its release happens there too, which makes a responder good for one call.
    return [request = retain(request)](app::Reply reply) mutable {
        post([request = std::move(request), reply = std::move(reply)]() mutable {
            respond(request.get(), {.status = reply.ok ? SOUP_STATUS_OK : SOUP_STATUS_BAD_REQUEST,
                                    .content_type = "application/json",
                                    .headers = {{"Access-Control-Allow-Origin", std::string(app::app_origin)}},
                                    .body = std::move(reply.json)});
        });
    };
}

void handle(WebKitURISchemeRequest* request, const Dispatch& dispatch)
{
    auto headers = headers_of(request);
    const auto method = text_or_empty(webkit_uri_scheme_request_get_http_method(request));
    // Decided before the body is read, so a refused page does not cost a copy of it.
    if (!app::may_call_commands(method, header(headers, "origin"))) {
        respond(request, {.status = SOUP_STATUS_FORBIDDEN});
        return;
    }
    // Comparing the start lets a parameter such as a charset follow. A body without a content type
    // counts as raw. This has to be settled before the headers are moved into the invocation.
    const bool raw = !header(headers, "content-type").starts_with("application/json");
    dispatch({.command = command_of(request),
              .window = std::string(WebWindow::label_of(webkit_uri_scheme_request_get_web_view(request))),
              .body = body_of(request),
              .raw = raw,
              .headers = std::move(headers)},
             responder_for(request));
}

} // namespace

void open_bridge(WebKitWebContext* context, Dispatch dispatch)
{
    register_scheme(context, "ipc", [dispatch = std::move(dispatch)](auto* request) { handle(request, dispatch); });
    // The pages come from another scheme, so their calls cross origins, which WebKit permits only
    // for schemes marked like this.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                                "ipc");
}

} // namespace q7::shell
