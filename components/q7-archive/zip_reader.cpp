/*
 * Reads ZIP archives through libzip, from a file or from bytes in memory, and hands out their
 * contents in pieces. Opening lists the directory once, and lookups and reads then work from that
 * list. Reading and extracting both go through one streaming call, which checks the entry, unpacks
 * it with libzip or the LZMA decoder, and holds the output to the declared size. An error from the
 * sink or a stop request ends the pass at that piece.
 */
#include "q7-archive/zip_reader.hpp"

#include "q7-archive/libzip.hpp"
#include "q7-archive/lzma.hpp"
#include "q7-base/units.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/wait.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace q7::archive {
namespace {

constexpr std::size_t piece_size = 32 * KiB;
/// The file-type bits of a Unix mode as ZIP archives store it, and their value for a symbolic link.
constexpr zip_uint32_t unix_file_type = 0170000;
// For example, mode 0120777 masked with 0170000 gives 0120000, a link, while 0100755 gives
// 0100000, which is not.
constexpr zip_uint32_t unix_symbolic_link = 0120000;

/// One pass over one entry, which lets no more through than the directory declares.
class EntryPass {
public:
    EntryPass(OpenZip& zip, const fs::path& path, const ZipEntry& entry) : zip_(zip), path_(path), entry_(entry) {}

    // The sink may have received pieces before an error turns up, so its output counts only once
    // this succeeds.
    Result<void> run(const os::ByteSink& sink, const std::stop_token& stop)
    {
        zip_stat_t stated{};
        if (zip_stat_index(zip_.get(), entry_.index, 0, &stated) != 0) {
            return damaged(zip_strerror(zip_.get()));
        }
        // Comes before the entry is opened, so an entry refused here delivers nothing to the sink.
        TRY(zip_.check_entry(entry_.index));
        const auto counted = [&](std::string_view piece) -> Result<void> {
            TRY(os::check_stop(stop));
            delivered_ += piece.size();
            // Tested before the piece is passed on, so the sink gets no byte beyond the declared
            // size. With 10 declared and 8 delivered, a piece of 4 makes 12 and is withheld whole.
            if (delivered_ > entry_.size) {
                return damaged("the entry is larger than it declares");
            }
            return sink(piece);
        };
        TRY(stated.comp_method == ZIP_CM_LZMA ? unpack_lzma(counted, stated.crc) : unpack(counted));
        // A stream can end without an error and still be short: 7 bytes where 10 are declared fail
        // here.
        if (delivered_ != entry_.size) {
            return damaged("the entry is smaller than it declares");
        }
        return {};
    }

private:
    ErrorInfo damaged(std::string text) const
    {
        return damaged_zip(std::move(text), path_).with_detail("entry", entry_.name);
    }

    Result<void> open(zip_flags_t flags)
    {
        file_.reset(zip_fopen_index(zip_.get(), entry_.index, flags));
        if (!file_) {
            return damaged(zip_strerror(zip_.get()));
        }
        return {};
    }

    // The view points into the buffer and holds only until the next read into it. An empty view
    // means the end of the entry.
    Result<std::string_view> read(std::span<char> buffer)
    {
        const auto count = zip_fread(file_.get(), buffer.data(), buffer.size());
        if (count < 0) {
            return damaged(zip_file_strerror(file_.get()));
        }
        return std::string_view(buffer.data(), static_cast<std::size_t>(count));
    }

    Result<void> read_to(const os::ByteSink& sink)
    {
        std::array<char, piece_size> buffer{};
        for (auto piece = TRY(read(buffer)); !piece.empty(); piece = TRY(read(buffer))) {
            TRY(sink(piece));
        }
        return {};
    }

    // Without flags libzip unpacks the data and compares the checksum itself, reporting a mismatch
    // as a failed read at the end. That is why the loop has to read on until it gets an empty
    // piece.
    Result<void> unpack(const os::ByteSink& sink)
    {
        TRY(open(0));
        return read_to(sink);
    }

    /// libzip does not know LZMA. Such an entry is a .lzma stream but for its header: four bytes of version and length
    /// before the properties, and no size after them.
    Result<std::string> read_lzma_header()
    {
        constexpr std::size_t preamble_size = 4;
        constexpr std::size_t properties_size = 5;
        std::array<char, preamble_size + properties_size> buffer{};
        const auto stored = TRY(read(buffer));
        if (stored.size() != buffer.size()) {
            return damaged("the LZMA header is cut short");
        }
        std::string header(stored.substr(preamble_size));
        // Appends the size as eight bytes, lowest first, which makes a header of 5 + 8 = 13 bytes.
        // A size of 200,000, or 0x30D40, becomes 40 0D 03 and five zero bytes.
        for (std::size_t byte = 0; byte < sizeof entry_.size; ++byte) {
            header += static_cast<char>(entry_.size >> (byte * CHAR_BIT));
        }
        return header;
    }

    Result<void> unpack_lzma(const os::ByteSink& sink, std::uint32_t stated_crc)
    {
        // Asks for the packed bytes as stored. libzip does not check the unpacked content then, so
        // the checksum is computed here.
        TRY(open(ZIP_FL_COMPRESSED));
        uLong crc = 0;
        LzmaDecoder decoder(
            [&](std::string_view piece) {
                // Carries the checksum on from piece to piece, so the result does not depend on
                // how the decoder splits its output.
                crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece.data()), piece.size());
                return sink(piece);
            },
            [this](std::string text) { return damaged(std::move(text)); });
        // The rebuilt header must go in first. Reading it also moves the file past those nine
        // stored bytes, so the loop that follows feeds just the compressed data.
        TRY(decoder.feed(TRY(read_lzma_header())));
        TRY(read_to([&](std::string_view piece) { return decoder.feed(piece); }));
        TRY(decoder.finish());
        if (crc != stated_crc) {
            return damaged("CRC error");
        }
        return {};
    }

    struct CloseEntry {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };

    // The pass borrows these three, so they must outlive it. The opened entry is its own and is
    // closed with it.
    OpenZip& zip_;
    const fs::path& path_;
    const ZipEntry& entry_;
    std::unique_ptr<zip_file_t, CloseEntry> file_;
    std::uint64_t delivered_ = 0;
};

} // namespace

struct ZipReader::State {
    /// Empty for an archive in memory.
    fs::path path;
    // Declared before the archive opened from it, so it is destroyed after that archive. The state
    // lives on the heap, so moving a reader leaves this string where it is.
    std::string bytes;
    /// Set once the archive has been opened.
    std::optional<OpenZip> zip;
    std::vector<ZipEntry> entries;

    // Adds entries in libzip's order, so that an entry's position in the list equals its libzip
    // index. The lookup by name relies on this.
    Result<void> read_directory()
    {
        const auto count = static_cast<std::uint64_t>(zip_get_num_entries(zip->get(), 0));
        entries.reserve(count);
        for (std::uint64_t index = 0; index < count; ++index) {
            zip_stat_t stated{};
            if (zip_stat_index(zip->get(), index, ZIP_FL_ENC_GUESS, &stated) != 0) {
                return damaged_zip(zip_strerror(zip->get()), path);
            }
            const auto mode = unix_mode(index);
            // One execute bit, whether for owner, group or others, is enough: 0100644 has none of
            // 0111, 0100744 has one.
            entries.push_back({.name = stated.name,
                               .size = stated.size,
                               .index = index,
                               .executable = (mode & 0111U) != 0,
                               .link = (mode & unix_file_type) == unix_symbolic_link});
        }
        return {};
    }

    /// 0 for an entry packed elsewhere.
    zip_uint32_t unix_mode(std::uint64_t index) const
    {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        const bool known = zip_file_get_external_attributes(zip->get(), index, 0, &system, &attributes) == 0;
        // The upper 16 bits hold the Unix mode. Other systems give them another meaning, so their
        // entries count as neither executable nor links.
        return known && system == ZIP_OPSYS_UNIX ? attributes >> 16U : 0;
    }
};

// These members are defined here because destroying the state needs its full type. A reader that
// has been moved from has no state and must not be used until it is assigned again.
ZipReader::ZipReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::open(const fs::path& path)
{
    auto state = std::make_unique<State>();
    state->path = path;
    state->zip = TRY(open_zip_file(path));
    TRY(state->read_directory());
    return ZipReader(std::move(state));
}

// The bytes move into the state before the archive is opened, so that it is opened on the string
// that stays with it.
Result<ZipReader> ZipReader::from_bytes(std::string bytes)
{
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    state->zip = TRY(open_zip_bytes(state->bytes));
    TRY(state->read_directory());
    return ZipReader(std::move(state));
}

const std::vector<ZipEntry>& ZipReader::entries() const
{
    return state_->entries;
}

// The pointer leads into the reader's own list and lasts as long as that state. The name is looked
// up with the same encoding flag that the listing used, and case matters.
const ZipEntry* ZipReader::find(std::string_view name) const
{
    const auto index = zip_name_locate(state_->zip->get(), std::string(name).c_str(), ZIP_FL_ENC_GUESS);
    return index < 0 ? nullptr : &entries()[static_cast<std::size_t>(index)];
}

Result<std::string> ZipReader::read(const ZipEntry& entry, std::uint64_t limit)
{
    // Refuses by the declared size before unpacking anything. The pass holds the content to that
    // size, so the result can't exceed the limit; a size equal to the limit is accepted.
    if (entry.size > limit) {
        return ErrorInfo(ErrorCode::size_mismatch, "the zip entry is too large").with_detail("entry", entry.name);
    }
    std::string bytes;
    TRY(stream(entry, [&](std::string_view piece) -> Result<void> {
        bytes += piece;
        return {};
    }));
    return bytes;
}

// A missing name is a success without a value, while an entry that is too large or damaged is an
// error.
Result<std::optional<std::string>> ZipReader::read_if_exists(std::string_view name, std::uint64_t limit)
{
    const auto* entry = find(name);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return read(*entry, limit);
}

Result<void> ZipReader::check(const ZipEntry& entry)
{
    return state_->zip->check_entry(entry.index);
}

Result<void> ZipReader::stream(const ZipEntry& entry, const os::ByteSink& sink, const std::stop_token& stop)
{
    // The pass looks for a stop only when a piece arrives, so this check also covers an entry that
    // yields none.
    TRY(os::check_stop(stop));
    return EntryPass(*state_->zip, state_->path, entry).run(sink, stop);
}

Result<void> ZipReader::extract(const ZipEntry& entry, const fs::path& target, const std::stop_token& stop)
{
    // Unpacking runs inside the writer's callback, so even an error found at the very end, such as
    // a wrong checksum, reaches the writer as a failure of the content.
    return os::write_stream_atomic(target, [&](const os::ByteSink& sink) { return stream(entry, sink, stop); });
}

} // namespace q7::archive
