/*
 * Sets up the WebKit context that the web views share: its storage, its processes and the two
 * schemes that serve pages and wallpapers. Both schemes answer at once, with a whole file from
 * memory or with status 404. An embedded page also carries a content security policy built from
 * the script hashes of the embedded files.
 */
#include "shell/web/web_context.hpp"

#include "app/pages/page_policy.hpp"
#include "app/pages/wallpaper_file.hpp"
#include "shell/embedded.hpp"
#include "shell/web/scheme.hpp"

namespace q7::shell {
namespace {

std::string security_policy()
{
    std::vector<std::string_view> script_hashes;
    for (const auto& file : frontend_files()) {
        if (!file.script_hash.empty()) {
            script_hashes.push_back(file.script_hash);
        }
    }
    return app::content_security_policy(std::move(script_hashes));
}

SchemeResponse page_response(WebKitURISchemeRequest* request)
{
    const auto path = text_or_empty(webkit_uri_scheme_request_get_path(request));
    auto bytes = read_embedded(frontend_files(), path);
    // The path does not contain the host, so the full URL has to pass as well.
    if (!bytes || !app::is_app_url(webkit_uri_scheme_request_get_uri(request))) {
        return {.status = SOUP_STATUS_NOT_FOUND};
    }
    // Put together for the first page served and then kept, since the embedded files stay the same
    // while the launcher runs.
    static const std::string policy = security_policy();
    return {.content_type = std::string(app::content_type_of(path)),
            .headers = {{"Content-Security-Policy", policy}},
            .body = std::move(*bytes)};
}

SchemeResponse wallpaper_response(const std::filesystem::path& home, WebKitURISchemeRequest* request)
{
    auto image = app::read_wallpaper_file(home, text_or_empty(webkit_uri_scheme_request_get_path(request)));
    if (!image) {
        return {.status = SOUP_STATUS_NOT_FOUND};
    }
    // WebKit may reuse an image for a day, 86400 seconds, so a file replaced under the same URL
    // can go on showing as it was.
    return {.content_type = std::string(image->content_type),
            .headers = {{"Cache-Control", "max-age=86400"}},
            .body = std::move(image->bytes)};
}

} // namespace

Ref<WebKitWebContext> make_web_context(const WebFolders& folders)
{
    const Ref<WebKitWebsiteDataManager> storage(webkit_website_data_manager_new(
        "base-data-directory", folders.storage.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr));
    Ref<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(storage.get()));
    // WebKit wants this set before the context starts its first web process.
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    // Unlike a browser's model, this one keeps no spare web processes: a closed window gives its memory back.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // Without this the cookies would stay in memory and be lost when the launcher ends.
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(storage.get()),
                                                 (folders.storage / "cookies.db").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    register_scheme(context.get(), "app", [](auto* request) { respond(request, page_response(request)); });
    register_scheme(context.get(), "q7bg",
                    [home = folders.home](auto* request) { respond(request, wallpaper_response(home, request)); });
    return context;
}

} // namespace q7::shell
