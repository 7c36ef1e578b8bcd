/*
 * Turns what public services send back into values or errors that callers can use. An answer that
 * `read_answer` cannot parse ends in `unknown_answer`, which logs it and hands back a short error.
 * The version manifest and checksum texts are reduced to the part the callers need, and no state
 * is kept between calls.
 */
#include "q7-server/public_service.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-meta/meta_client.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::server {

namespace {

/// An answer is logged up to this size: enough to see what changed, not a page of HTML in full.
constexpr std::size_t logged_answer_bytes = 16 * 1024;
constexpr std::size_t sha256_digits = 64;

} // namespace

ErrorInfo unknown_answer(std::string_view service, const std::string& url, std::string_view answer,
                         const ErrorInfo& why)
{
    // Only the log receives the answer's text; the returned error carries the reader's message
    // instead, so a large body does not travel with it.
    log::line("[q7-server] {} answered {} in a shape the launcher does not know ({}):\n{}", service, url, why.message,
              answer.substr(0, logged_answer_bytes));
    return ErrorInfo(ErrorCode::parse, fmt::format("{} answered in a shape the launcher does not know", service))
        .with_detail("reason", "unknownAnswer")
        .with_detail("service", service)
        .with_detail("source", url)
        .with_detail("error", why.message);
}

ErrorInfo no_checksum(std::string_view url)
{
    return ErrorInfo(ErrorCode::other, "server file has no checksum — refusing to install").with_detail("url", url);
}

Result<std::vector<std::string>> releases_where(const meta::MetaClient& meta,
                                                const std::function<bool(std::string_view)>& supported)
{
    const auto fetched = TRY(meta.fetch_version_manifest());
    std::vector<std::string> releases;
    for (const auto& entry : fetched.manifest->versions) {
        // Nothing is sorted here: the result keeps the order of the manifest's entries.
        if (entry.type == "release" && supported(entry.id)) {
            releases.push_back(entry.id);
        }
    }
    return releases;
}

std::optional<std::string> published_sha256(std::string_view body)
{
    const auto words = text::split_whitespace(body);
    // The empty check comes first because `front` needs a word. A digest followed by a file name
    // passes, while 63 digits give no value.
    if (words.empty() || words.front().size() != sha256_digits ||
        !std::ranges::all_of(words.front(), text::is_hex_digit)) {
        return std::nullopt;
    }
    return text::to_lower(words.front());
}

} // namespace q7::server
