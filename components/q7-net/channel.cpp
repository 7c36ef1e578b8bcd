/*
 * Carries single HTTP requests over libcurl and keeps the connections for later ones. A channel is
 * taken from the pool, configured for one hop and handed to a transfer, which drives the multi
 * handle on the calling thread; libcurl calls back into the transfer from there with the header
 * lines and body pieces that go on to the reader. What the callbacks learn is kept in the transfer
 * and turned into a reply or a failure at the end. The options are wiped after each hop, but the
 * open connections live on in the multi handle.
 */
#include "q7-net/channel.hpp"

#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <exception>
#include <new>

namespace q7::net {
namespace {

using Kind = Failure::Kind;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

constexpr std::size_t max_idle_channels = 32;
constexpr long connections_per_channel = 4;
constexpr long receive_buffer_size = 256 * KiB;
// Also bounds how long upload progress can go unnoticed.
constexpr Duration longest_poll = 1s;

HeaderList header_list(const std::vector<Header>& headers)
{
    // A name without a value keeps libcurl from adding that header of its own accord.
    curl_slist* list = curl_slist_append(curl_slist_append(nullptr, "Expect:"), "Content-Type:");
    for (const auto& [name, value] : headers) {
        // In libcurl's notation a name with a semicolon sends an empty header, while a name with a
        // bare colon would remove it.
        list = curl_slist_append(list, (name + (value.empty() ? ";" : ": " + value)).c_str());
    }
    return {list, curl_slist_free_all};
}

// Text options are copied by libcurl, so the temporary strings here may end with their statements.
void set_route(CURL* easy, const Hop& hop, const HttpConfig& config)
{
    curl_easy_setopt(easy, CURLOPT_URL, hop.url.to_string().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(hop.connect_timeout.count()));
    // libcurl counts whole seconds and takes 0 as no check at all. A period of 1.5 s becomes 2,
    // and zero becomes 1.
    const auto slow_seconds = std::max(std::chrono::ceil<std::chrono::seconds>(config.slow_period).count(), 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(config.min_rate));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(slow_seconds));

    // Set even when empty, or libcurl would read the environment by its own rules.
    auto proxy = hop.url.scheme == "https" ? config.proxies.https : config.proxies.http;
    // The fallback is asked per URL, and just when the settings name no proxy for this scheme.
    if (proxy.empty() && config.fallback_proxy) {
        proxy = config.fallback_proxy(hop.url.to_string()).value_or("");
    }
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, config.proxies.except.c_str());
    // Otherwise the proxy's answer to CONNECT would reach the header callback and could pass for
    // the server's own head.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // The given file replaces the default authorities instead of adding to them, so the default
    // folders are cleared as well, for the server and for an HTTPS proxy.
    if (!config.ca_file.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, config.ca_file.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, config.ca_file.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, nullptr);
    }
}

// libcurl keeps pointers to the header list and the body instead of copies, so both must outlive
// the transfer.
void set_message(CURL* easy, const Hop& hop, const HeaderList& headers)
{
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(method_name(hop.method)).c_str());
    // Renaming the method is not enough: without this, libcurl would wait for a body that a HEAD
    // reply never has.
    if (hop.method == Method::head) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (hop.method == Method::post || hop.method == Method::put || !hop.body.empty()) {
        // POST and PUT take this branch even with an empty body, so that a length of zero is sent.
        // An empty view may hold a null pointer, hence the literal.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, hop.body.empty() ? "" : hop.body.data());
    }
}

/// The state of one hop while libcurl works on it.
class Transfer {
public:
    // Registers its own address with libcurl, which is why it can be neither copied nor moved. The
    // handle must be reset before this object goes away.
    Transfer(CURL* easy, const Hop& hop, const ReplyReader& reader) : easy_(easy), hop_(hop), reader_(reader)
    {
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Giving up a transfer must not wait for a name lookup that hangs.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, receive_buffer_size);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text_.data());
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, on_connected);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_data<&Transfer::take_header_line>);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_data<&Transfer::take_piece>);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    }

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Loops over perform and poll until the transfer ends, a time limit passes or a stop is
    // requested. The callbacks run inside perform, on this thread, so the members need no lock.
    Exchange run(CURLM* multi, const std::stop_token& stop)
    {
        curl_multi_add_handle(multi, easy_);
        const ScopeExit removal([&] { curl_multi_remove_handle(multi, easy_); });
        // Waking a poll is the one multi call that another thread may make. Declared after the
        // removal, it is unregistered first.
        const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });

        while (!stop.stop_requested()) {
            int remaining = 0;
            if (const auto code = curl_multi_perform(multi, &remaining); code != CURLM_OK) {
                return failure(Kind::broken, {ErrorCode::network, curl_multi_strerror(code)});
            }
            // The multi handle holds just this one transfer, so a message can be about no other.
            if (const auto* const ended = curl_multi_info_read(multi, &remaining)) {
                return outcome(ended->data.result);
            }
            // Sending a body triggers none of the callbacks, so a long upload would look like
            // silence.
            note_upload_progress();
            // The nearer of the two limits counts. Rounding up makes 0.4 ms left into 1 ms, not
            // into a timeout that comes too early.
            const auto left = std::chrono::ceil<Duration>(std::min(hop_.deadline, silence_ends_) - Clock::now());
            if (left <= 0ms) {
                return failure(Kind::timed_out, {ErrorCode::offline, "operation timed out"});
            }
            // The cap also keeps the value within an int when no deadline is set.
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min(left, longest_poll).count()), nullptr);
        }
        return failure(Kind::stopped, ErrorInfo::stopped());
    }

private:
    // libcurl calls this once a connection is ready, new or reused, and before the request goes
    // out. The wait for the head is timed from here.
    static int on_connected(void* self, char*, char*, int, int)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        transfer.connected_ = true;
        transfer.note_activity();
        return CURL_PREREQFUNC_OK;
    }

    /// An exception must not unwind through libcurl: it is thrown again once the transfer has ended.
    template <Result<void> (Transfer::*take)(std::string_view)>
    static std::size_t on_data(char* data, std::size_t, std::size_t size, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        try {
            transfer.verdict_ = (transfer.*take)({data, size});
        } catch (...) {
            transfer.panic_ = std::current_exception();
        }
        // Comes after the handler, so that the piece which completes the head already switches the
        // clock to the read timeout.
        transfer.note_activity();
        // The error value makes libcurl abort with a generic code; outcome finds the real cause in
        // the members.
        return transfer.verdict_ && !transfer.panic_ ? size : CURL_WRITEFUNC_ERROR;
    }

    Result<void> take_header_line(std::string_view line)
    {
        constexpr std::string_view blanks = " \t\r\n";
        // Lines that come after the final head are trailers and are dropped.
        if (head_) {
            return {};
        }
        // The status line may have a colon in its reason phrase, so it is excluded by its prefix.
        // Splitting at the first colon keeps those in a value, as in a Location.
        if (const auto field = text::split_once(line, ":"); field && !line.starts_with("HTTP/")) {
            headers_.push_back({std::string(field->first), std::string(text::trim(field->second, blanks))});
        }
        // A blank line closes a block of headers.
        return text::trim(line, blanks).empty() ? end_head() : Result<void>();
    }

    Result<void> end_head()
    {
        long code = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
        auto headers = std::exchange(headers_, {});
        // An interim reply such as 103 has its own header block. Its headers are thrown away and
        // the next block is awaited.
        if (code < status::ok) {
            return {};
        }
        head_ = Reply{.status = static_cast<int>(code), .headers = std::move(headers)};
        return reader_.on_head(*head_);
    }

    Result<void> take_piece(std::string_view piece) { return reader_.on_piece(piece); }

    // Until the head is in, the head timeout applies if the hop has one; otherwise the read
    // timeout does.
    void note_activity()
    {
        silence_ends_ = deadline_in(!head_ && hop_.head_timeout ? *hop_.head_timeout : hop_.read_timeout);
    }

    void note_upload_progress()
    {
        curl_off_t uploaded = 0;
        curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        if (std::exchange(uploaded_, uploaded) != uploaded) {
            note_activity();
        }
    }

    // The order matters: an exception or a refusal by the reader also shows up as a libcurl error,
    // so both are looked at before the code.
    Exchange outcome(CURLcode code)
    {
        if (panic_) {
            std::rethrow_exception(panic_);
        }
        if (!verdict_) {
            return failure(Kind::refused, verdict_.error());
        }
        // Success without a final head falls through and is reported as an empty answer.
        if (code == CURLE_OK && head_) {
            return std::move(*head_);
        }
        const auto kind = kind_of(code);
        return failure(kind, {kind == Kind::broken ? ErrorCode::network : ErrorCode::offline, describe(code)});
    }

    Kind kind_of(CURLcode code) const
    {
        if (code == CURLE_COULDNT_RESOLVE_HOST) {
            return Kind::unresolved;
        }
        // A timeout before the connection stood counts as unconnected too, not as timed out.
        if (!connected_ || code == CURLE_COULDNT_CONNECT) {
            return Kind::unconnected;
        }
        return code == CURLE_OPERATION_TIMEDOUT ? Kind::timed_out : Kind::broken;
    }

    std::string describe(CURLcode code) const
    {
        const std::string summary = curl_easy_strerror(code == CURLE_OK ? CURLE_GOT_NOTHING : code);
        const std::string cause = error_text_.data();
        return cause.empty() || cause == summary ? summary : summary + ": " + cause;
    }

    // Moves the head out, so it may be called once per transfer. A body that broke off thus still
    // tells its status.
    Exchange failure(Kind kind, ErrorInfo error)
    {
        return std::unexpected(Failure{kind, std::move(error), connected_, std::move(head_)});
    }

    CURL* easy_;
    const Hop& hop_;
    const ReplyReader& reader_;
    std::array<char, CURL_ERROR_SIZE> error_text_{};
    bool connected_ = false;
    /// Connecting has a limit of its own, so this one starts with the connection.
    Deadline silence_ends_ = Deadline::max();
    curl_off_t uploaded_ = 0;
    std::vector<Header> headers_;
    std::optional<Reply> head_;
    Result<void> verdict_;
    std::exception_ptr panic_;
};

CURLM* new_multi()
{
    // A static local runs once even with several threads. The constructor makes the multi handle
    // first, so this precedes the first easy handle too.
    [[maybe_unused]] static const auto initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    return curl_multi_init();
}

} // namespace

Channel::Channel()
    : multi_(new_multi(), [](void* multi) { curl_multi_cleanup(multi); }), easy_(curl_easy_init(), curl_easy_cleanup)
{
    if (!multi_ || !easy_) {
        throw std::bad_alloc();
    }
    curl_multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, connections_per_channel);
}

Exchange Channel::carry(const Hop& hop, const HttpConfig& config, const ReplyReader& reader,
                        const std::stop_token& stop)
{
    last_host_ = hop.url.host;
    const auto headers = header_list(hop.headers);
    Transfer transfer(easy_.get(), hop, reader);
    // Runs before the transfer and the header list are destroyed, so the handle never keeps
    // pointers to dead objects. A reset leaves connections open.
    const ScopeExit forget_options([&] { curl_easy_reset(easy_.get()); });
    set_route(easy_.get(), hop, config);
    set_message(easy_.get(), hop, headers);
    return transfer.run(multi_.get(), stop);
}

Channel ChannelPool::take(std::string_view host)
{
    const auto idle = idle_.lock();
    if (idle->empty()) {
        return {};
    }
    // Searched from the back, where channels are returned, to get the most recently used match.
    // Without a match the oldest one is given up for the new host.
    const auto connected = std::ranges::find(idle->rbegin(), idle->rend(), host, &Channel::last_host);
    // The base of a reverse iterator lies one past its element: a match at index 2 has base 3, and
    // one step back gives 2.
    const auto chosen = connected == idle->rend() ? idle->begin() : std::prev(connected.base());
    auto channel = std::move(*chosen);
    idle->erase(chosen);
    return channel;
}

// When the pool is full the channel is dropped, and its connections close with it.
void ChannelPool::put_back(Channel channel)
{
    if (const auto idle = idle_.lock(); idle->size() < max_idle_channels) {
        idle->push_back(std::move(channel));
    }
}

} // namespace q7::net
