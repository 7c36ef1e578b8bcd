#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace q7::shell {

struct SchemeResponse {
    SoupStatus status = SOUP_STATUS_OK;
    std::string content_type = "text/plain";
    std::vector<std::pair<const char*, std::string>> headers{};
    std::string body{};
};

using SchemeHandler = std::function<void(WebKitURISchemeRequest*)>;

/// Hands the requests for one of the launcher's own URL schemes to `handler`, on the GTK thread.
void register_scheme(WebKitWebContext* context, const char* scheme, SchemeHandler handler);

/// Every request is answered once, at once or later, on the GTK thread.
void respond(WebKitURISchemeRequest* request, SchemeResponse response);

} // namespace q7::shell
