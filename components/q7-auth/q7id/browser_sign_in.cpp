/*
 * Runs a small HTTP exchange on a loopback port to receive the code that ends a browser sign-in.
 * `listen` opens the port and draws a fresh verifier and state, `url` puts the port, the state and
 * a hash of the verifier into the page's address, and `wait_for_code` answers connections one
 * after another until a code or a denial arrives. A connection goes through `serve`, which reads
 * the head, has `parse_login_callback` classify it and writes the matching page. Call `url` before
 * `wait_for_code`, because the latter moves the listener, and with it the port, out of the object.
 */
#include "q7-auth/q7id/browser_sign_in.hpp"

#include "q7-base/digest.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/log.hpp"
#include "q7-base/random.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-net/request.hpp"
#include "q7-net/url.hpp"

namespace q7::auth {
namespace {

// 48 bytes become 64 base64url characters, within the 43 to 128 that PKCE allows for a verifier.
constexpr std::size_t verifier_bytes = 48;
constexpr std::size_t state_bytes = 16;
constexpr std::size_t longest_head = 8192;
constexpr std::size_t longest_code = 256;
// Connections are served one at a time, so a silent one holds up the browser's real callback for
// at most this long.
constexpr Duration connection_patience = 10s;
constexpr Duration pause_after_failed_accept = 100ms;
constexpr std::string_view callback_path = "/cb";

Result<std::string> read_loopback_request(os::Stream& browser, const os::Wait& wait)
{
    std::string head;
    // The limit is tested before a read, so the head can pass it by up to one piece. If the peer
    // stops early, what has arrived so far is returned and left to the parser to judge.
    while (head.size() < longest_head && !head.contains("\r\n\r\n")) {
        const auto piece = TRY(browser.read_some(wait));
        if (piece.empty()) {
            break;
        }
        head += piece;
    }
    return head;
}

} // namespace

LoginCallback parse_login_callback(std::string_view head, std::string_view expected_state)
{
    using enum LoginCallback::Kind;
    // Without a line break `find` gives `npos`, and the whole head is taken as the request line.
    const auto words = text::split_whitespace(head.substr(0, head.find('\n')));
    if (words.size() < 2 || words[0] != "GET") {
        return {unrelated};
    }
    // A target without "?" gets an empty query, so a bare "/cb" goes on to the state check and
    // ends as `invalid`, not `unrelated`.
    const auto [path, query] = text::split_once(words[1], "?").value_or(text::Halves(words[1], ""));
    if (path != callback_path) {
        return {unrelated};
    }

    std::map<std::string, std::string> values;
    for (auto& [name, value] : net::parse_query(query)) {
        values[name] = std::move(value);
    }
    // The state is checked before the error and the code are looked at, so a request that doesn't
    // know it can neither cancel the sign-in nor supply a code.
    if (!secrets_equal(values["state"], expected_state)) {
        return {invalid};
    }
    if (values.contains("error")) {
        return {denied};
    }
    const auto& given = values["code"];
    const bool well_formed = !given.empty() && given.size() <= longest_code && net::is_unreserved_text(given);
    return well_formed ? LoginCallback{code, given} : LoginCallback{invalid};
}

namespace {

// Both texts go into the HTML without escaping, so the callers pass fixed wording and nothing
// taken from the request.
std::string page(std::string_view heading, std::string_view paragraph)
{
    return fmt::format("<!doctype html><meta charset=utf-8><title>Korvane Launcher</title>"
                       R"(<body style="font:16px system-ui;margin:3em;max-width:34em">)"
                       R"(<h1 style="font-size:22px">{}</h1><p>{}</p>)",
                       heading, paragraph);
}

// `no-store` keeps the page out of caches, and `no-referrer` keeps its address, which carries the
// code and the state, out of later requests.
std::string http_reply(int status, std::string_view html)
{
    return fmt::format("HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\n"
                       "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n{}",
                       net::status_text(status), html.size(), html);
}

std::string reply_to(LoginCallback::Kind kind)
{
    switch (kind) {
    case LoginCallback::Kind::code:
        return http_reply(net::status::ok,
                          page("You're signed in", "You can close this tab and go back to Korvane Launcher."));
    case LoginCallback::Kind::denied:
        return http_reply(net::status::ok, page("Sign-in cancelled",
                                                "Nothing was shared with Korvane Launcher. You can close this tab."));
    case LoginCallback::Kind::invalid:
        return http_reply(net::status::bad_request,
                          page("This sign-in link is not valid", "Start again from Korvane Launcher."));
    case LoginCallback::Kind::unrelated:
        break;
    }
    return http_reply(net::status::not_found, "");
}

LoginCallback serve(os::Stream browser, std::string_view state, const std::stop_token& cancel)
{
    const auto wait = os::Wait::at_most(connection_patience, cancel);
    const auto head = read_loopback_request(browser, wait);
    // A failed read counts as `unrelated`, so one broken connection doesn't end the wait.
    if (!head) {
        return {LoginCallback::Kind::unrelated};
    }
    auto callback = parse_login_callback(*head, state);
    // A failed write leaves the result alone: a code that has arrived counts even if the browser
    // never gets its page.
    if (browser.write(reply_to(callback.kind), wait)) {
        browser.finish_writing();
    }
    return callback;
}

} // namespace

BrowserSignIn::BrowserSignIn(os::TcpListener listener)
    : listener_(std::move(listener)),
      verifier_(to_base64url(random_bytes(verifier_bytes))),
      state_(to_base64url(random_bytes(state_bytes)))
{
}

Result<BrowserSignIn> BrowserSignIn::listen()
{
    auto listener = os::TcpListener::on_loopback();
    if (!listener) {
        return ErrorInfo(ErrorCode::io, "can't open the sign-in port: " + listener.error().message);
    }
    return BrowserSignIn(std::move(*listener));
}

std::string BrowserSignIn::url(std::string_view web_base_url) const
{
    return net::Query()
        .add("app", "launcher")
        .add("challenge", to_base64url(digest(Algorithm::sha256, verifier_)))
        .add("challenge_method", "S256")
        .add("state", state_)
        .add("port", listener_.port())
        .add("redirect_uri", fmt::format("http://127.0.0.1:{}{}", listener_.port(), callback_path))
        .after(fmt::format("{}/login", web_base_url));
}

Result<std::string> BrowserSignIn::wait_for_code(const std::stop_token& cancel, Duration patience)
{
    // The local listener closes the port on every way out, which also means that one object can
    // wait only once.
    auto listener = std::move(listener_);
    const auto wait = os::Wait::at_most(patience, cancel);
    while (wait.check()) {
        auto browser = listener.accept(wait);
        if (!browser) {
            // Without the pause, an `accept` that keeps failing at once would spin this loop until
            // the patience runs out.
            sleep_for(cancel, pause_after_failed_accept);
            continue;
        }
        // The connection gets its own time limit, not what is left of `patience`. After an
        // `invalid` or `unrelated` request the loop takes the next connection.
        const auto callback = serve(std::move(*browser), state_, cancel);
        if (callback.kind == LoginCallback::Kind::code) {
            return callback.code;
        }
        if (callback.kind == LoginCallback::Kind::denied) {
            return ErrorInfo::refusal("loginDenied", "sign-in was cancelled in the browser");
        }
    }
    if (cancel.stop_requested()) {
        return ErrorInfo::refusal("loginCancelled", "sign-in cancelled");
    }
    return ErrorInfo::refusal("loginTimeout", "sign-in timed out — nothing came back from the browser in 5 minutes");
}

} // namespace q7::auth
