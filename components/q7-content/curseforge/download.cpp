/*
 * Downloads one CurseForge file through the gateway, or hands back the address it redirects to.
 * Each attempt sends a request whose reply flows through a `Receiver`: a 200 goes to a part file
 * that is committed at the end, a redirect is checked and returned, and another status becomes an
 * error with its body. `cf_download` repeats an attempt only when its error names a time to wait.
 */
#include "q7-content/curseforge/download.hpp"

#include "q7-base/log.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/links.hpp"
#include "q7-os/atomic_write.hpp"

namespace q7::content {
namespace {

constexpr int max_retries = 3;
constexpr std::uint64_t max_wait_seconds = 65;
constexpr Duration stall_timeout = 30s;
constexpr std::uint64_t size_tolerance = 1 * KiB;
constexpr std::uint64_t max_refusal_bytes = 64 * KiB;

/// Writes the body of a 200 to a file, and keeps that of any other answer.
class Receiver {
public:
    Receiver(std::uint32_t file_id, std::uint64_t announced_size, fs::path target)
        : file_id_(file_id), announced_size_(announced_size), target_(std::move(target))
    {
    }

    net::ReplyReader reader()
    {
        // Both callbacks hold `this`, so the receiver must stay in place until the request has
        // ended.
        return {.on_head = [this](const net::Reply& head) { return begin(head); },
                .on_piece = [this](std::string_view piece) { return take(piece); }};
    }

    // Call only after a 200, since only then does `part_` hold a file.
    Result<void> commit() { return part_->commit(); }
    std::string refusal() const { return refusal_; }

private:
    Result<void> begin(const net::Reply& head)
    {
        if (head.status == net::status::ok) {
            // Created only now, so that a refusal or a redirect opens no part file.
            part_.emplace(TRY(os::PartFile::create(target_)));
        }
        return {};
    }

    Result<void> take(std::string_view piece)
    {
        if (!part_) {
            // `refusal_` does not grow past the limit, so the subtraction cannot wrap. Once it is
            // full, further pieces are read and dropped.
            refusal_ += piece.substr(0, max_refusal_bytes - refusal_.size());
            return {};
        }
        received_ += piece.size();
        // An announced size of 0 turns the check off. Otherwise 1,000,000 bytes allow up to
        // 1,001,024, and the piece that goes beyond is not written.
        if (announced_size_ != 0 && received_ > announced_size_ + size_tolerance) {
            return ErrorInfo(ErrorCode::size_mismatch, "CurseForge file is larger than announced")
                .with_detail("file_id", file_id_);
        }
        return part_->file().write(piece);
    }

    std::uint32_t file_id_;
    std::uint64_t announced_size_;
    fs::path target_;
    std::optional<os::PartFile> part_;
    std::uint64_t received_ = 0;
    std::string refusal_;
};

ErrorInfo download_error(const net::Failure& failure, std::string_view url)
{
    using Kind = net::Failure::Kind;
    // These two keep their own error; the other kinds are reworded as network errors.
    if (failure.kind == Kind::refused || failure.kind == Kind::stopped) {
        return failure.error;
    }
    const bool silent = failure.kind == Kind::timed_out;
    const auto* before_body = silent ? "did not start in time" : "failed";
    const auto* in_body = silent ? "stalled" : "was interrupted";
    // Whether a head arrived chooses the wording: a timeout after it reads "stalled", one before
    // it "did not start in time".
    return ErrorInfo(ErrorCode::network, fmt::format("CurseForge download {}", failure.head ? in_body : before_body))
        .with_detail("reason", "cfDown")
        .with_detail("url", url)
        .with_detail("detail", failure.error.message);
}

Result<CfDownloadResult> redirect_of(const net::Reply& reply)
{
    std::string location(reply.header("location").value_or(""));
    // The address comes from the reply, so it is checked before the caller gets it. A missing
    // header goes through the same test.
    if (!is_allowed_cf_download_url(location)) {
        return ErrorInfo(ErrorCode::unsupported, "CurseForge gateway sent an unexpected download address")
            .with_detail("reason", "cfBadRedirect")
            .with_detail("location", location);
    }
    return CfRedirect{std::move(location)};
}

Result<CfDownloadResult> download_once(const CfClient& client, std::uint32_t file_id, std::uint64_t announced_size,
                                       const fs::path& target)
{
    TRY(check_cf_enabled(client));
    auto request = begin_cf_request(client, fmt::format("dl/{}", file_id), std::nullopt);
    request.head_timeout = client.patience;
    request.read_timeout = stall_timeout;

    // New for each attempt, so the byte count and the refusal text start empty on a retry.
    Receiver receiver(file_id, announced_size, target);
    auto reply = client.http.send(request, receiver.reader());
    if (!reply) {
        return download_error(reply.error(), request.url);
    }
    if (reply->status == net::status::ok) {
        TRY(receiver.commit());
        return CfSaved();
    }
    // Integer division takes in the whole class: 302 / 100 is 3.
    if (reply->status / 100 == 3) {
        return redirect_of(*reply);
    }
    // The receiver took the body as it came in, so it is put back for the error to be made from.
    reply->body = receiver.refusal();
    return cf_error_from_status(client, request.url, *reply);
}

} // namespace

Result<CfDownloadResult> cf_download(const CfClient& client, std::uint32_t file_id, std::uint64_t announced_size,
                                     const fs::path& target)
{
    for (int retries = 0;; ++retries) {
        auto result = download_once(client, file_id, announced_size, target);
        const auto asked = result ? std::nullopt : cf_retry_after(result.error());
        // `retries` starts at 0, so a limit of 3 allows four attempts. After the last one its own
        // error is returned.
        if (!asked || retries == max_retries) {
            return result;
        }
        // A request to wait 600 is cut to 65, after which the next attempt may be refused again
        // and use up a retry.
        const auto seconds = std::min(*asked, max_wait_seconds);
        log::line("[q7] CF dl {}: hạn mức thiết bị — chờ {} s theo retry_after", file_id, seconds);
        // Quitting ends the wait early, and the caller then gets a stop instead of the gateway's
        // error.
        if (!sleep_for(client.http.quit_token(), client.retry_unit * seconds)) {
            return ErrorInfo::stopped();
        }
    }
}

} // namespace q7::content
