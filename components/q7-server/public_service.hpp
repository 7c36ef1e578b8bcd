#pragma once

// What the clients of the software's public services share. Their answers are in shapes that others decide, so an
// answer that cannot be read is an error that names the service, and the answer itself goes to the log.

#include "q7-base/record.hpp"
#include "q7-net/get.hpp"
#include "q7-server/source.hpp"

#include <functional>

namespace q7::server {

/// The error for an answer that does not have the shape the launcher knows; `why` is the reader's. Logs the answer.
ErrorInfo unknown_answer(std::string_view service, const std::string& url, std::string_view answer,
                         const ErrorInfo& why);

template <class T>
Result<T> read_answer(std::string_view service, const std::string& url, std::string_view answer)
{
    auto read = json::parse<T>(answer, url);
    if (!read) {
        return unknown_answer(service, url, answer, read.error());
    }
    return read;
}

template <class T>
Result<T> get_answer(const SourceContext& context, std::string_view service, const std::string& url)
{
    return read_answer<T>(service, url, TRY(net::get_with_retry(context.http, {url})));
}

/// The refusal of a file that comes without any digest: the launcher runs no code that it cannot check.
ErrorInfo no_checksum(std::string_view url);

/// The game's releases, newest first, that `supported` lets through.
Result<std::vector<std::string>> releases_where(const meta::MetaClient& meta,
                                                const std::function<bool(std::string_view)>& supported);

/// A SHA-256 as services give one, alone or in a `.sha256` file beside a download: the text's first word, in lower
/// case, when that is 64 hexadecimal digits.
std::optional<std::string> published_sha256(std::string_view body);

} // namespace q7::server
