/*
 * Fetches the release manifest and the update package over https, and checks that a package can
 * run on this processor. download_package streams the reply into a part file and returns it to the
 * caller, who decides what happens next. The processor check is a separate call that the download
 * does not make. It reads only the start of the ELF header, so it does not show that the package
 * is complete or genuine.
 */
#include "app/updater/package.hpp"

#include "q7-model/platform.hpp"
#include "q7-net/get.hpp"
#include "q7-net/url.hpp"
#include "q7-os/file.hpp"

#include <array>
#include <span>

namespace q7::app {

namespace {

/// The fields of an ELF header that say what runs it.
constexpr std::size_t elf_header_size = 20;
// Split in two because a hex escape takes in as many hex digits as follow: in one piece, the E
// would become part of the escape.
constexpr std::string_view elf_magic = "\x7f"
                                       "ELF";
constexpr std::size_t elf_class = 4;
constexpr std::size_t elf_data = 5;
constexpr std::size_t elf_type = 16;
constexpr std::size_t elf_machine = 18;
constexpr unsigned char little_endian = 1;
constexpr std::uint16_t executable_file = 2;
// Executables built to load at any address carry this type, which they share with shared
// libraries, so both types have to be accepted.
constexpr std::uint16_t position_independent = 3;

// The two header fields that must match: the processor's number, and the class byte that is 1 for
// 32-bit and 2 for 64-bit files.
struct ElfMachine {
    std::uint16_t machine;
    unsigned char width_class;
};

/// How a program for this build's processor is marked: 64-bit ones for 64-bit builds. Nothing for a build whose
/// processor no `Arch` stands for, which takes no update.
std::optional<ElfMachine> this_builds_machine()
{
    constexpr unsigned char narrow = 1;
    constexpr unsigned char wide = 2;
    const auto arch = build_arch();
    if (!arch) {
        return std::nullopt;
    }
    switch (*arch) {
    case Arch::x64:
        return ElfMachine{62, wide};
    case Arch::x86:
        return ElfMachine{3, narrow};
    case Arch::arm64:
        return ElfMachine{183, wide};
    case Arch::arm32:
        return ElfMachine{40, narrow};
    }
    // Reaching this is undefined behaviour, so a new Arch value needs its own case above.
    std::unreachable();
}

// The casts matter where char is signed: the bytes B7 00 must give 183, but B7 taken as a signed
// char would be negative and spoil the result. The caller makes sure that at + 1 lies inside
// bytes.
std::uint16_t little_half(std::string_view bytes, std::size_t at)
{
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint16_t>(low | high << 8);
}

bool runs_here(std::string_view head)
{
    const auto wanted = this_builds_machine();
    // The length test has to stay ahead of the indexing, since head may be shorter than the
    // header, or empty. The byte order is settled here too, before little_half reads the two-byte
    // fields.
    if (!wanted || head.size() < elf_header_size || !head.starts_with(elf_magic) ||
        static_cast<unsigned char>(head[elf_data]) != little_endian ||
        static_cast<unsigned char>(head[elf_class]) != wanted->width_class) {
        return false;
    }
    const auto type = little_half(head, elf_type);
    return (type == executable_file || type == position_independent) &&
           little_half(head, elf_machine) == wanted->machine;
}

/// Only https leads to the manifest and to the package, as only https URLs name them.
net::Redirects https_redirects()
{
    return {.allow = is_https_url};
}

} // namespace

bool is_https_url(const std::string& text)
{
    const auto url = net::parse_url(text);
    return url && url->scheme == "https" && !url->host.empty();
}

Result<void> check_runs_here(const fs::path& path)
{
    auto file = TRY(os::File::open(path));
    std::array<char, elf_header_size> head{};
    std::size_t filled = 0;
    // One read may give fewer bytes than asked for, so it goes on until the header is full or the
    // file ends. For a file of 12 bytes, filled stays at 12 and the length test in runs_here
    // refuses it.
    while (filled < head.size()) {
        const auto read = TRY(file.read(std::span(head).subspan(filled)));
        if (read == 0) {
            break;
        }
        filled += read;
    }
    if (!runs_here(std::string_view(head.data(), filled))) {
        return ErrorInfo(ErrorCode::unsupported, "the update is not a launcher that this computer's processor runs")
            .with_detail("reason", "updateInstall")
            .with_detail("path", path);
    }
    return {};
}

Result<std::string> fetch_release_manifest(const net::HttpClient& http, const std::vector<std::string>& urls)
{
    return net::get_with_retry(http, urls, https_redirects());
}

Result<os::PartFile> download_package(const net::HttpClient& http, const std::string& url, const fs::path& executable,
                                      const ProgressReporter& progress, std::uint64_t limit)
{
    // Made before the request, so that a folder which cannot be written to fails without any
    // download.
    auto part = os::PartFile::create(executable, os::mode_executable);
    if (!part) {
        return std::move(part.error())
            .with_detail("reason", "updateInstall")
            .with_detail("path", executable.parent_path());
    }
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    const net::Request request{.url = url,
                               .headers = {{"Accept", "application/octet-stream"}},
                               .redirects = https_redirects(),
                               .max_body = limit};
    const auto reply = http.send(request, {
                                              .on_head = [&](const net::Reply& head) -> Result<void> {
                                                  // Without a Content-Length the total is 0. It serves
                                                  // only the progress report; the limit is enforced
                                                  // through max_body.
                                                  total = head.header_number("Content-Length").value_or(0);
                                                  return {};
                                              },
                                              .on_piece = [&](std::string_view piece) -> Result<void> {
                                                  // Written before it is counted, so the progress
                                                  // shows only bytes that the file has taken.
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
    // By now the body of an error page may already be in the part file. Returning the error
    // instead of the part gives that file up.
    if (!reply->ok()) {
        return net::status_error(reply->status, url);
    }
    return part;
}

} // namespace q7::app
