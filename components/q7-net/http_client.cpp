/*
 * Sends HTTP requests and follows their redirects. A request is checked and turned into a first
 * hop; each hop is carried by a channel from a shared pool, with a gate between the channel and
 * the caller's reader. The gate decides from the reply's head whether there is a next hop, hides
 * redirects from the reader and enforces the body limit. Copies of the client share one state
 * object with the configuration, stop token, permits and channels.
 */
#include "q7-net/http_client.hpp"

#include "q7-base/text.hpp"
#include "q7-model/product.hpp"
#include "q7-net/channel.hpp"
#include "q7-net/permits.hpp"
#include "q7-os/desktop_proxy.hpp"
#include "q7-os/environment.hpp"

#include <algorithm>
#include <array>

namespace q7::net {
namespace {

using Kind = Failure::Kind;

constexpr unsigned max_doublings = 6;
/// A redirect's body is read only so that its connection can be used again.
constexpr std::uint64_t max_redirect_body = 64 * KiB;

// These turn the request into a GET without a body, while 307 and 308 repeat it with its method
// and body.
constexpr std::array redirects_to_get{301, 302, 303};
constexpr std::array redirects_as_sent{307, 308};

std::optional<std::string> env_in_either_case(std::string_view name)
{
    // The lower-case spelling is looked up only when `name` as given yields nothing.
    const auto upper = os::env_nonempty(name);
    return upper ? upper : os::env_nonempty(text::to_lower(name));
}

bool is_one_of(const auto& statuses, int status)
{
    return std::ranges::find(statuses, status) != statuses.end();
}

void remove_header(std::vector<Header>& headers, std::string_view name)
{
    std::erase_if(headers, [&](const Header& header) { return text::equals_ignore_case(header.name, name); });
}

std::unexpected<Failure> broken(std::string message)
{
    return std::unexpected(Failure{.error = {ErrorCode::network, std::move(message)}});
}

std::expected<Hop, Failure> first_hop(const Request& request, const HttpConfig& config)
{
    auto url = parse_url(request.url);
    if (!url || !url->is_web()) {
        return broken("not an http or https URL");
    }
    // `identity` asks for an unencoded body, so that sizes and digests can be checked on the bytes
    // as received.
    std::vector<Header> headers{{"User-Agent", user_agent()}, {"Accept-Encoding", "identity"}};
    for (const auto& header : request.headers) {
        // A line break would end the header and begin another. The length 3 is explicit because
        // the literal contains a NUL, at which a plain conversion would stop.
        if (header.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return broken("invalid value for the header " + header.name);
        }
        // The caller's header replaces a default of the same name, and a later duplicate replaces
        // an earlier one.
        remove_header(headers, header.name);
        headers.push_back(header);
    }
    // The deadline is a point in time, and `hop_after` copies it along, so all the redirects of a
    // request share one timeout.
    return Hop{
        .url = std::move(*url),
        .method = request.method,
        .headers = std::move(headers),
        .body = request.body,
        .connect_timeout = request.connect_timeout.value_or(config.connect_timeout),
        .read_timeout = request.read_timeout.value_or(config.timeout),
        .head_timeout = request.head_timeout,
        .deadline = request.timeout ? deadline_in(*request.timeout) : Deadline::max(),
    };
}

/// The hop that `head` sends the request on to, when it is a redirect that `rule` allows.
std::optional<Hop> hop_after(const Hop& hop, const Reply& head, const Redirects& rule)
{
    const auto location = head.header("location");
    const bool to_get = is_one_of(redirects_to_get, head.status);
    if (!location || (!to_get && !is_one_of(redirects_as_sent, head.status))) {
        return std::nullopt;
    }
    auto target = resolve_url(hop.url.to_string(), *location);
    // A redirect that is not allowed gives no hop, so the caller's reader receives the 3xx reply
    // as an ordinary one.
    if (!target || (rule.allow && !rule.allow(target->to_string()))) {
        return std::nullopt;
    }

    auto next = hop;
    next.url = std::move(*target);
    // Credentials stay with the origin they were meant for. As each hop is copied from the last,
    // the header stays gone even if a later redirect leads back.
    if (next.url.origin() != hop.url.origin()) {
        remove_header(next.headers, "authorization");
    }
    if (to_get && hop.method != Method::head) {
        next.method = Method::get;
        next.body = {};
        remove_header(next.headers, "content-type");
    }
    return next;
}

/// Stands between one hop and the caller's reader: keeps a redirect from it, and holds the body to its limit.
class Gate {
public:
    Gate(const Hop& hop, const Request& request, const ReplyReader& reader)
        : hop_(hop), rule_(request.redirects), reader_(reader), limit_(request.max_body)
    {
    }

    // The callbacks capture `this`, so the gate must outlive the exchange that uses them.
    ReplyReader reader()
    {
        return {[this](const Reply& head) { return take_head(head); },
                [this](std::string_view piece) { return take_piece(piece); }};
    }

    std::optional<Hop>& next_hop() { return next_; }
    bool overflowed() const { return overflowed_; }

private:
    Result<void> take_head(const Reply& head)
    {
        next_ = hop_after(hop_, head, rule_);
        if (next_) {
            // The caller's limit is for the final body, so a redirect's body gets its own.
            limit_ = max_redirect_body;
            return {};
        }
        // A reply to HEAD may declare a length although no body follows, so it counts as 0.
        // Otherwise a declared length over the limit fails before the reader sees the head.
        TRY(check_size(hop_.method == Method::head ? 0 : head.header_number("content-length").value_or(0)));
        return reader_.on_head ? reader_.on_head(head) : Result<void>();
    }

    Result<void> take_piece(std::string_view piece)
    {
        // Counting what arrives also catches a body with no declared length, and the piece that
        // passes the limit is not handed on.
        received_ += piece.size();
        TRY(check_size(received_));
        return reader_.on_piece && !next_ ? reader_.on_piece(piece) : Result<void>();
    }

    Result<void> check_size(std::uint64_t size)
    {
        overflowed_ = limit_ && size > *limit_;
        if (overflowed_) {
            return ErrorInfo(ErrorCode::network, "the reply is too large").with_detail("limit", *limit_);
        }
        return {};
    }

    const Hop& hop_;
    const Redirects& rule_;
    const ReplyReader& reader_;
    std::optional<std::uint64_t> limit_;
    std::optional<Hop> next_;
    std::uint64_t received_ = 0;
    bool overflowed_ = false;
};

} // namespace

struct HttpClient::Shared {
    Shared(HttpConfig given, std::stop_token stop)
        : config(std::move(given)), quit(std::move(stop)), permits(config.max_parallel)
    {
    }

    /// Carries `hop`, and those that it is redirected to. `redirects` counts the ones that led to it.
    Exchange follow(const Hop& hop, const Request& request, const ReplyReader& reader, unsigned redirects)
    {
        Gate gate(hop, request, reader);
        auto channel = channels.take(hop.url.host);
        auto exchange = channel.carry(hop, config, gate.reader(), quit);
        // Put back before the next hop is followed, so a chain of redirects holds one channel at a
        // time.
        channels.put_back(std::move(channel));

        // The next hop is known from the head alone, so a redirect is followed even when reading
        // its body failed, for instance by passing `max_redirect_body`.
        if (const auto& next = gate.next_hop()) {
            if (!next->url.is_web()) {
                // With a limit of 2, two redirects are followed and a third fails; with 0, the
                // first one fails.
                exchange = broken("redirected to a URL that is not http or https");
            } else if (redirects == request.redirects.limit) {
                exchange = broken("too many redirects");
            } else {
                exchange = follow(*next, request, reader, redirects + 1);
            }
            // The first request was already answered with a redirect, so a failure further along
            // still counts as sent.
            if (!exchange) {
                exchange.error().sent = true;
            }
        } else if (gate.overflowed()) {
            exchange.error().kind = Kind::too_large;
        }
        return exchange;
    }

    // Declared before `permits`, which is initialised from it. Being const, it can be read by
    // several threads without a lock.
    const HttpConfig config;
    const std::stop_token quit;
    Permits permits;
    ChannelPool channels;
};

HttpConfig HttpConfig::from_env()
{
    const auto any_scheme = env_in_either_case("ALL_PROXY").value_or("");
    return {
        .proxies = {.http = env_in_either_case("HTTP_PROXY").value_or(any_scheme),
                    .https = env_in_either_case("HTTPS_PROXY").value_or(any_scheme),
                    .except = env_in_either_case("NO_PROXY").value_or("")},
        .fallback_proxy = os::desktop_proxy_for,
        .ca_file = os::env("SSL_CERT_FILE").value_or(""),
    };
}

HttpClient::HttpClient(HttpConfig config, std::stop_token quit)
{
    // With no permits at all, `acquire` would wait until the stop request.
    config.max_parallel = std::max<std::size_t>(config.max_parallel, 1);
    config.segments = std::max<std::uint64_t>(config.segments, 1);
    shared_ = std::make_shared<Shared>(std::move(config), std::move(quit));
}

Exchange HttpClient::send(const Request& request) const
{
    // The copy exists to set a body limit where the caller gave none, since the whole body is
    // collected in memory.
    auto bounded = request;
    bounded.max_body = request.max_body.value_or(config().max_whole_body);
    std::string body;
    auto reply = TRY(send(bounded, {.on_piece = [&](std::string_view piece) -> Result<void> {
                              body += piece;
                              return {};
                          }}));
    reply.body = std::move(body);
    return reply;
}

Exchange HttpClient::send(const Request& request, const ReplyReader& reader) const
{
    const auto hop = first_hop(request, config());
    auto exchange = hop ? shared_->follow(*hop, request, reader, 0) : std::unexpected(hop.error());
    if (!exchange && exchange.error().kind != Kind::refused && exchange.error().kind != Kind::stopped) {
        // This is the URL the caller asked for, even when a redirect's target failed.
        exchange.error().error.context["url"] = request.url;
    }
    return exchange;
}

Result<Reply> HttpClient::fetch(const Request& request) const
{
    auto exchange = send(request);
    if (!exchange) {
        return exchange.error().error;
    }
    return std::move(*exchange);
}

const HttpConfig& HttpClient::config() const
{
    return shared_->config;
}

const std::stop_token& HttpClient::quit_token() const
{
    return shared_->quit;
}

Duration HttpClient::retry_delay(unsigned n) const
{
    // With a base of 400 ms, `n` = 0 gives 400 ms and 3 gives 3.2 s; from 6 on it stays at 25.6 s.
    // The cap also keeps the shift within the width of `unsigned`.
    return config().base_delay * (1U << std::min(n, max_doublings));
}

Permits& HttpClient::permits() const
{
    return shared_->permits;
}

} // namespace q7::net
