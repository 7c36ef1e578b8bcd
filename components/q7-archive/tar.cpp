/*
 * Reads a gzip-compressed tar file in a single forward pass through libarchive. `visit_all` moves
 * to each header, describes it as a `TarEntry` and hands that to the visitor, which may call the
 * entry's `stream` to pull the content from the same archive handle. The position is therefore
 * shared, and content can be read only until the next header is asked for. The stop token is
 * checked before each header and for each piece of content.
 */
#include "q7-archive/tar.hpp"

#include "q7-base/units.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/wait.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace q7::archive {
namespace {

constexpr std::size_t piece_size = 64 * KiB;
constexpr os::Mode execute_bits = 0111;

std::string text_or_empty(const char* text)
{
    return text != nullptr ? text : "";
}

TarKind kind_of(archive_entry* header)
{
    // Asked before the file type, which has no value for a hard link.
    if (archive_entry_hardlink(header) != nullptr) {
        return TarKind::hard_link;
    }
    switch (archive_entry_filetype(header)) {
    case AE_IFREG:
        return TarKind::file;
    case AE_IFDIR:
        return TarKind::directory;
    case AE_IFLNK:
        return TarKind::symlink;
    default:
        return TarKind::other;
    }
}

class TarStream {
public:
    TarStream(os::File file, std::stop_token stop) : file_(std::move(file)), stop_(std::move(stop)) {}

    Result<void> visit_all(const std::function<Result<void>(const TarEntry&)>& visit)
    {
        archive_read_support_filter_gzip(tar_.get());
        archive_read_support_format_tar(tar_.get());
        if (archive_read_open_fd(tar_.get(), file_.descriptor(), piece_size) != ARCHIVE_OK) {
            return damaged();
        }
        while (true) {
            TRY(os::check_stop(stop_));
            archive_entry* header = nullptr;
            const int status = archive_read_next_header(tar_.get(), &header);
            if (status == ARCHIVE_EOF) {
                return {};
            }
            // The warning is about a name that the locale cannot show, and leaves its bytes as they are.
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
                return damaged();
            }
            TRY(visit(describe(header)));
        }
    }

private:
    // The entry's `stream` keeps a pointer to this reader, so a copy of the entry must not be
    // streamed once its visit is over. For an entry that is no link, libarchive has no link text
    // and `link` stays empty.
    TarEntry describe(archive_entry* header)
    {
        const auto kind = kind_of(header);
        return {
            .name = text_or_empty(archive_entry_pathname(header)),
            .kind = kind,
            .mode = archive_entry_perm(header),
            .link = text_or_empty(kind == TarKind::hard_link ? archive_entry_hardlink(header)
                                                             : archive_entry_symlink(header)),
            .stream = [this](const os::ByteSink& sink) { return stream_content(sink); },
        };
    }

    Result<void> stream_content(const os::ByteSink& sink)
    {
        // Zero ends the content and a negative count is an error. Each piece overwrites the last
        // in `piece_`, so a sink that needs the bytes later must copy them.
        while (const auto count = archive_read_data(tar_.get(), piece_.data(), piece_.size())) {
            if (count < 0) {
                return damaged();
            }
            TRY(os::check_stop(stop_));
            TRY(sink({piece_.data(), static_cast<std::size_t>(count)}));
        }
        return {};
    }

    ErrorInfo damaged() const
    {
        const char* text = archive_error_string(tar_.get());
        return ErrorInfo(ErrorCode::io, text != nullptr ? text : "damaged tar archive")
            .with_detail("path", file_.path());
    }

    os::File file_;
    std::stop_token stop_;
    // Declared after `file_` and so destroyed before it, as libarchive reads through that file's
    // descriptor without owning it.
    std::unique_ptr<::archive, decltype(&archive_read_free)> tar_{archive_read_new(), archive_read_free};
    std::vector<char> piece_ = std::vector<char>(piece_size);
};

} // namespace

bool TarEntry::is_executable() const
{
    // One of the three bits is enough: 0755 leaves 0111 and 0100 leaves 0100, while 0644 leaves 0.
    return (mode & execute_bits) != 0;
}

Result<void> TarEntry::extract(const fs::path& target, os::Mode target_mode) const
{
    // Uses up the content, so a visitor can either extract an entry or read its `stream`, not
    // both.
    return os::write_stream_atomic(target, stream, target_mode);
}

Result<void> read_tar_gz(const fs::path& path, const std::function<Result<void>(const TarEntry&)>& visit,
                         const std::stop_token& stop)
{
    auto file = TRY(os::File::open(path));
    return TarStream(std::move(file), stop).visit_all(visit);
}

} // namespace q7::archive
