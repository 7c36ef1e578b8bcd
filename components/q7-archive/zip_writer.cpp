/*
 * Builds ZIP archives through libzip, whose sources are callbacks: one kind feeds files in,
 * another takes the finished archive out into a part file. An archive is opened with `begin`, its
 * entries are queued by `add_packed` or `add_copy`, and `finish` makes libzip pull the queued data
 * and write the result. A callback can hand libzip nothing but a number, so it leaves the real
 * error in a shared `failure_`, which `finish` prefers to libzip's own text. Queued entries refer
 * to the caller's strings, to files on disk or to the archive being copied, so these must last
 * until `finish` returns.
 */
#include "q7-archive/zip_writer.hpp"

#include "q7-archive/libzip.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/wait.hpp"

#include <algorithm>
#include <deque>
#include <optional>

namespace q7::archive {
namespace {

using namespace std::string_view_literals;

// A DOS date is years since 1980 << 9 | month << 5 | day, so 1 January 1980 is 0 | 1 << 5 | 1 =
// 0x21.
constexpr zip_uint16_t dos_date_1980 = 0x0021;
// For entries marked as Unix, the high 16 bits of the external attributes hold the file mode:
// 0100000 for a regular file plus 0644, which gives 0x81A4 << 16.
constexpr zip_uint32_t unix_plain_file = 0100644U << 16U;
/// zlib's own default; libzip would take the slowest level.
constexpr zip_uint32_t deflate_level = 6;
/// The end record alone. libzip writes no archive without entries.
constexpr auto empty_archive = "PK\5\6\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv;

/// Feeds libzip one file, which is open only while it is packed, and keeps a failure in our own words.
class FileSource {
public:
    FileSource(fs::path path, std::uint64_t size, std::optional<ErrorInfo>& failure)
        : path_(std::move(path)), size_(size), failure_(failure)
    {
    }

    // libzip knows the object as a bare pointer and failure as -1. The full error is kept in
    // `failure_` before it shrinks to that number.
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto& source = *static_cast<FileSource*>(self);
        const auto answer = source.answer(data, length, command);
        if (!answer) {
            source.failure_ = answer.error();
        }
        return answer.value_or(-1);
    }

private:
    Result<zip_int64_t> answer(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        // Readable without seeking: libzip takes the file from front to back, once per open.
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        case ZIP_SOURCE_OPEN:
            file_ = TRY(os::File::open(path_));
            return 0;
        // The answer is the number of bytes read, and 0 tells libzip that the data has ended.
        case ZIP_SOURCE_READ:
            return file_ ? static_cast<zip_int64_t>(TRY(file_->read({static_cast<char*>(data), length}))) : 0;
        // The size measured when the entry was queued. Knowing it before the data comes lets
        // libzip decide in advance whether the entry needs ZIP64 fields.
        case ZIP_SOURCE_STAT:
            static_cast<zip_stat_t*>(data)->size = size_;
            static_cast<zip_stat_t*>(data)->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        // libzip asks for this after a -1. A general read error is enough, since `failure_`
        // already holds the details.
        case ZIP_SOURCE_ERROR: {
            const zip_error_t error{.zip_err = ZIP_ER_READ, .sys_err = 0, .str = nullptr};
            return zip_error_to_data(&error, data, length);
        }
        case ZIP_SOURCE_CLOSE:
            file_.reset();
            return 0;
        default:
            return 0;
        }
    }

    fs::path path_;
    std::uint64_t size_;
    std::optional<ErrorInfo>& failure_;
    std::optional<os::File> file_;
};

/// Where libzip writes the archive: a part file beside the target, renamed over it once whole. libzip's own file
/// target would write into a name of its own making, which no later start could tell from a file of the player's.
class PartTarget {
public:
    PartTarget(fs::path target, std::optional<ErrorInfo>& failure) : target_(std::move(target)), failure_(failure) {}

    // Besides `failure_`, a failure sets `error_`, because libzip fetches that through
    // ZIP_SOURCE_ERROR after a -1.
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto& target = *static_cast<PartTarget*>(self);
        auto answer = target.answer(data, length, command);
        if (!answer) {
            target.failure_ = std::move(answer.error());
            zip_error_set(&target.error_, ZIP_ER_WRITE, 0);
        }
        return answer.value_or(-1);
    }

private:
    Result<zip_int64_t> answer(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_STAT:
            // An empty archive, which a truncating open never reads.
            static_cast<zip_stat_t*>(data)->size = 0;
            static_cast<zip_stat_t*>(data)->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        // libzip sends this from within `zip_close`, so no part file exists while entries are
        // merely being queued.
        case ZIP_SOURCE_BEGIN_WRITE:
            part_.emplace(TRY(os::PartFile::create(target_)));
            position_ = size_ = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            // libzip goes back to complete headers it has already written, so each write names its
            // offset and `size_` only grows. After 1000 bytes, a seek to 0 and a write of 30 leave
            // `position_` at 30 and `size_` at 1000.
            TRY(part_->file().write_at(position_, {static_cast<const char*>(data), length}));
            position_ += length;
            size_ = std::max(size_, position_);
            return static_cast<zip_int64_t>(length);
        case ZIP_SOURCE_SEEK_WRITE: {
            // The helper reads the seek request from `data`, checks the new offset against 0 and
            // `size_`, and puts a bad one into `error_`. That -1 is a plain answer and not a
            // failed Result, so `failure_` stays empty and `finish` reports libzip's text.
            const auto offset = zip_source_seek_compute_offset(position_, size_, data, length, &error_);
            if (offset < 0) {
                return -1;
            }
            position_ = static_cast<std::uint64_t>(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(position_);
        case ZIP_SOURCE_COMMIT_WRITE:
            // A failed commit returns before the reset, which leaves `part_` for the rollback to
            // drop.
            TRY(part_->commit());
            part_.reset();
            return 0;
        // The part file is let go without a commit, so whatever stood at the target stays.
        case ZIP_SOURCE_ROLLBACK_WRITE:
            part_.reset();
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        default:
            // Reading, which a new archive never asks for, and the end of the source.
            return 0;
        }
    }

    fs::path target_;
    std::optional<ErrorInfo>& failure_;
    std::optional<os::PartFile> part_;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
    zip_error_t error_{};
};

/// An archive in the making. libzip only notes each entry, and does all reading and writing in `finish`.
class NewZip {
public:
    NewZip(fs::path target, std::stop_token stop)
        : target_(std::move(target)), stop_(std::move(stop)), part_(target_, failure_)
    {
    }

    Result<void> begin()
    {
        // On success `zip_` owns the source. The source in turn points at `part_`, and the cancel
        // callback at `stop_`, so a NewZip must stay at one address from here on.
        zip_error_t error{};
        auto* source = zip_source_function_create(PartTarget::callback, &part_, &error);
        zip_.reset(source != nullptr ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr);
        if (!zip_) {
            // libzip takes over a source only when the open succeeds. Freeing a null one does
            // nothing.
            zip_source_free(source);
            return failure("can't create the archive");
        }
        const auto is_cancelled = [](zip_t*, void* stop) {
            return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
        };
        // libzip polls this during `zip_close`, and an answer other than 0 makes the close fail.
        zip_register_cancel_callback_with_state(zip_.get(), is_cancelled, nullptr, &stop_);
        return {};
    }

    Result<void> add_packed(const ZipItem& item)
    {
        const auto index = TRY(add(item.name, TRY(source_of(item))));
        zip_set_file_compression(zip_.get(), index, ZIP_CM_DEFLATE, deflate_level);
        // With a fixed date and mode, the entry depends neither on the clock nor on the
        // permissions of the packed file.
        zip_file_set_dostime(zip_.get(), index, 0, dos_date_1980, 0);
        zip_file_set_external_attributes(zip_.get(), index, 0, ZIP_OPSYS_UNIX, unix_plain_file);
        return {};
    }

    Result<void> add_copy(const std::string& name, zip_t* from, zip_uint64_t index)
    {
        // Start 0 and length -1 mean the whole entry. No compression method is set for it, so
        // libzip can carry the packed bytes over as they are. `from` has to stay open until
        // `finish`.
        TRY(add(name, zip_source_zip(zip_.get(), from, index, 0, 0, -1)));
        return {};
    }

    Result<void> finish()
    {
        if (zip_get_num_entries(zip_.get(), 0) == 0) {
            return os::write_file_atomic(target_, empty_archive);
        }
        if (zip_close(zip_.get()) != 0) {
            // A requested stop also makes `zip_close` fail, so it is looked at first; otherwise a
            // cancelled job would be reported as an io error.
            TRY(os::check_stop(stop_));
            return failure_.value_or(failure(zip_strerror(zip_.get())));
        }
        // A successful `zip_close` has already freed the archive, and the handle must not free it
        // again. After a failure the archive still exists, which is why its error text can be read
        // above and the handle keeps it.
        std::ignore = zip_.release();
        return {};
    }

private:
    Result<zip_source_t*> source_of(const ZipItem& item)
    {
        if (const auto* bytes = std::get_if<std::string>(&item.content)) {
            // The last 0 tells libzip not to free the bytes. It does not copy them either, so the
            // item must outlive `finish`.
            return zip_source_buffer(zip_.get(), bytes->data(), bytes->size(), 0);
        }
        const auto& path = std::get<fs::path>(item.content);
        // Asking for the size now makes a missing file fail while queueing, before any output is
        // begun.
        const auto size = TRY(os::file_info(path)).size;
        return zip_source_function(zip_.get(), FileSource::callback, &files_.emplace_back(path, size, failure_));
    }

    /// Takes over `source`.
    Result<zip_uint64_t> add(const std::string& name, zip_source_t* source)
    {
        // Without ZIP_FL_OVERWRITE, libzip refuses a name that is already queued, so two items of
        // one name fail the archive. A null source takes the same error path, as its cause is
        // already noted in the archive.
        const auto index = source != nullptr ? zip_file_add(zip_.get(), name.c_str(), source, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            zip_source_free(source);
            return failure(zip_strerror(zip_.get())).with_detail("entry", name);
        }
        return static_cast<zip_uint64_t>(index);
    }

    ErrorInfo failure(std::string text) const
    {
        return ErrorInfo(ErrorCode::io, std::move(text)).with_detail("path", target_);
    }

    fs::path target_;
    std::stop_token stop_;
    /// Our own account of what failed, which says more than libzip's text.
    std::optional<ErrorInfo> failure_;
    PartTarget part_;
    // A deque, since `emplace_back` leaves earlier elements in place and libzip holds their
    // addresses.
    std::deque<FileSource> files_;
    // Declared last and so destroyed first, while the sources and the stop token that libzip
    // points to still exist.
    ZipHandle zip_;
};

} // namespace

Result<void> write_zip(const fs::path& target, const std::vector<ZipItem>& items, const std::stop_token& stop)
{
    NewZip zip(target, stop);
    TRY(zip.begin());
    for (const auto& item : items) {
        TRY(zip.add_packed(item));
    }
    return zip.finish();
}

Result<void> copy_zip(const fs::path& source, const fs::path& target,
                      const std::function<bool(std::string_view name)>& keep, const std::stop_token& stop)
{
    // Declared before `zip` and so closed after it, because the queued copies read from this
    // archive.
    auto from = TRY(open_zip_file(source));
    NewZip zip(target, stop);
    TRY(zip.begin());
    const auto count = zip_get_num_entries(from.get(), 0);
    // If one name stands at indexes 2 and 7, `zip_name_locate` gives 2 for both, so 7 is skipped.
    // Queued as well, it would be refused in `add` as a duplicate.
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(from.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        if (name == nullptr) {
            return damaged_zip(zip_strerror(from.get()), source);
        }
        // Some jars hold a name twice; the first is the one that a look-up finds.
        if (keep(name) && zip_name_locate(from.get(), name, ZIP_FL_ENC_GUESS) == index) {
            // Checked before it is queued, a damaged entry ends the copy while the target is still
            // untouched.
            TRY(from.check_entry(static_cast<zip_uint64_t>(index)));
            TRY(zip.add_copy(name, from.get(), static_cast<zip_uint64_t>(index)));
        }
    }
    return zip.finish();
}

} // namespace q7::archive
