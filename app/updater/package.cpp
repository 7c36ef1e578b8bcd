#include "app/updater/package.hpp"

namespace q7::app {

Result<os::PartFile> download_package(const net::HttpClient& http, const std::string& url, const fs::path& executable,
                                      const ProgressReporter& progress, std::uint64_t limit)
{
    auto part = os::PartFile::create(executable, os::mode_executable);
    if (!part) {
        return std::move(part.error())
            .with_detail("reason", "updateInstall")
            .with_detail("path", executable.parent_path());
    }
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    const net::Request request{.url = url, .headers = {{"Accept", "application/octet-stream"}}, .max_body = limit};
    const auto reply = http.send(request, {
                                              .on_head = [&](const net::Reply& head) -> Result<void> {
                                                  total = head.header_number("Content-Length").value_or(0);
                                                  return {};
                                              },
                                              .on_piece = [&](std::string_view piece) -> Result<void> {
                                                  TRY(part->file().write(piece));
                                                  received += piece.size();
                                                  progress.bytes(received, total);
                                                  return {};
                                              },
                                          });
    if (!reply && reply.error().kind == net::Failure::Kind::too_large) {
        return ErrorInfo(ErrorCode::size_mismatch, "the update package is larger than any release")
            .with_detail("url", url)
            .with_detail("limit", limit);
    }
    if (!reply) {
        return reply.error().error;
    }
    if (!reply->ok()) {
        return net::status_error(reply->status, url);
    }
    return part;
}

} // namespace q7::app
