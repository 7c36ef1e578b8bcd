/*
 * Ties URL schemes to handlers in WebKit and answers their requests from strings. Handlers and
 * bodies both pass into C code as heap objects, each with a function that deletes it once its
 * holder is done.
 */
#include "shell/web/scheme.hpp"

#include "shell/glib/handles.hpp"

namespace q7::shell {
namespace {

Ref<GInputStream> stream_of(std::string bytes)
{
    // On the heap, the string can feed the stream without a copy of its bytes. The stream keeps a
    // reference to the GBytes, and the last one to go deletes the string.
    auto* owned = new std::string(std::move(bytes));
    const Handle<GBytes, g_bytes_unref> view(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, owned));
    return Ref<GInputStream>(g_memory_input_stream_new_from_bytes(view.get()));
}

} // namespace

void register_scheme(WebKitWebContext* context, const char* scheme, SchemeHandler handler)
{
    webkit_web_context_register_uri_scheme(
        context, scheme,
        [](WebKitURISchemeRequest* request, gpointer own) { (*static_cast<SchemeHandler*>(own))(request); },
        new SchemeHandler(std::move(handler)), [](gpointer own) { delete static_cast<SchemeHandler*>(own); });
    // Lets secure pages load from the scheme without it counting as mixed content.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), scheme);
}

void respond(WebKitURISchemeRequest* request, SchemeResponse response)
{
    // Read before the body is moved away in the next step.
    const auto length = static_cast<gint64>(response.body.size());
    const auto body = stream_of(std::move(response.body));
    const Ref<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(body.get(), length));
    webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name, value.c_str());
    }
    // The response takes ownership of the headers, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

} // namespace q7::shell
