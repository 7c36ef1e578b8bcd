#include "q7-archive/entry_ranges.hpp"

#include "q7-archive/libzip.hpp"
#include "q7-base/units.hpp"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace q7::archive {
namespace {

using namespace std::string_view_literals;

constexpr auto end_signature = "PK\5\6"sv;
constexpr auto zip64_locator_signature = "PK\6\7"sv;
constexpr auto zip64_end_signature = "PK\6\6"sv;
constexpr auto record_signature = "PK\1\2"sv;

constexpr std::size_t end_size = 22;
constexpr std::size_t longest_comment = 0xffff;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_size = 56;
constexpr std::size_t record_size = 46;
constexpr std::size_t local_header_size = 30;
/// libzip looks for the end record in this much of the archive's tail, the room for a ZIP64 locator included.
constexpr std::uint64_t tail_size = end_size + longest_comment + zip64_locator_size;

constexpr std::uint16_t zip64_extra_id = 1;
/// A directory field of 32 bits with this value stands in the ZIP64 extra field instead.
constexpr std::uint32_t in_zip64_extra = 0xffffffff;
/// Without a ZIP64 record, older tools write the count of a larger directory modulo this.
constexpr std::uint64_t end_record_counts = 0x10000;

/// A real archive has one directory, whose end record its comment may quote; this leaves room for a few more. Each
/// costs a full set of ranges, and a comment has room for thousands of end records.
constexpr std::size_t most_directories = 4;

constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t window_size = 64 * KiB;

/// The `Number` at `at`; the bytes must be there.
template <class Number>
Number little_endian(std::string_view bytes, std::size_t at)
{
    Number number = 0;
    for (std::size_t byte = sizeof(Number); byte-- > 0;) {
        number = static_cast<Number>((number << CHAR_BIT) | static_cast<unsigned char>(bytes[at + byte]));
    }
    return number;
}

std::uint64_t saturated_sum(std::uint64_t a, std::uint64_t b)
{
    return b > most - a ? most : a + b;
}

/// What libzip holds of an entry, and where its local header lies.
struct Entry {
    std::uint64_t packed_size = 0;
    std::uint32_t crc = 0;
    std::uint64_t offset = 0;
    std::uint64_t index = 0;
};

struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t offset = 0;
    bool zip64 = false;
};

/// The directory that the end record at `at` describes, through its ZIP64 record when a locator stands before it;
/// none for an end record that libzip passes over. `tail` holds the last bytes of the archive.
Result<std::optional<Directory>> directory_of(ArchiveBytes& bytes, std::string_view tail, std::size_t at)
{
    if (at < zip64_locator_size || !tail.substr(at - zip64_locator_size).starts_with(zip64_locator_signature)) {
        constexpr std::size_t disk_field = 4;
        constexpr std::size_t directory_disk_field = 6;
        constexpr std::size_t on_disk_field = 8;
        constexpr std::size_t entries_field = 10;
        constexpr std::size_t offset_field = 16;
        const auto entries = little_endian<std::uint16_t>(tail, at + entries_field);
        // libzip takes no end record of an archive that spans disks, nor one that counts other entries on this disk
        // than in all.
        if (little_endian<std::uint16_t>(tail, at + disk_field) != 0 ||
            little_endian<std::uint16_t>(tail, at + directory_disk_field) != 0 ||
            little_endian<std::uint16_t>(tail, at + on_disk_field) != entries) {
            return std::nullopt;
        }
        return Directory{.entries = entries, .offset = little_endian<std::uint32_t>(tail, at + offset_field)};
    }
    constexpr std::size_t zip64_end_offset_field = 8;
    constexpr std::size_t zip64_on_disk_field = 24;
    constexpr std::size_t zip64_entries_field = 32;
    constexpr std::size_t zip64_offset_field = 48;
    const auto zip64_end_at = little_endian<std::uint64_t>(tail, at - zip64_locator_size + zip64_end_offset_field);
    const auto zip64_end = TRY(bytes.at(zip64_end_at, zip64_end_size, window_size));
    if (zip64_end.size() < zip64_end_size || !zip64_end.starts_with(zip64_end_signature)) {
        return std::nullopt;
    }
    // Here the disk numbers are no sign: libzip opens an archive whose ZIP64 or end record names another disk.
    const auto entries = little_endian<std::uint64_t>(zip64_end, zip64_entries_field);
    if (little_endian<std::uint64_t>(zip64_end, zip64_on_disk_field) != entries) {
        return std::nullopt;
    }
    return Directory{
        .entries = entries, .offset = little_endian<std::uint64_t>(zip64_end, zip64_offset_field), .zip64 = true};
}

/// Whether the directory holds as many entries as libzip read, which older tools count modulo 65,536 without ZIP64.
bool counts_as_opened(const Directory& directory, std::size_t opened)
{
    return directory.entries == opened || (!directory.zip64 && directory.entries == opened % end_record_counts);
}

/// Takes from the ZIP64 extra field, in their order, the 64-bit values of the entry's fields that read
/// `in_zip64_extra`; false when it lacks one.
bool read_zip64_extra(std::string_view extra, std::uint32_t unpacked, Entry& entry)
{
    constexpr std::size_t item_header = 4;
    for (std::size_t at = 0; at + item_header <= extra.size();) {
        const auto id = little_endian<std::uint16_t>(extra, at);
        const auto length = little_endian<std::uint16_t>(extra, at + 2);
        const auto data = extra.substr(at + item_header, length);
        at += item_header + length;
        if (id != zip64_extra_id) {
            continue;
        }
        std::size_t field = 0;
        const auto take = [&](std::uint64_t& value) {
            if (field + sizeof value > data.size()) {
                return false;
            }
            value = little_endian<std::uint64_t>(data, field);
            field += sizeof value;
            return true;
        };
        std::uint64_t ignored = 0;
        return (unpacked != in_zip64_extra || take(ignored)) &&
               (entry.packed_size != in_zip64_extra || take(entry.packed_size)) &&
               (entry.offset != in_zip64_extra || take(entry.offset));
    }
    return false;
}

/// The entries of the directory at `offset`, as many as libzip read, or nothing when it is not the one that libzip
/// read, as told by each entry's packed size and CRC.
Result<std::optional<std::vector<Entry>>> read_directory(ArchiveBytes& bytes, std::uint64_t offset,
                                                         const std::vector<Entry>& opened)
{
    constexpr std::size_t crc_field = 16;
    constexpr std::size_t packed_field = 20;
    constexpr std::size_t unpacked_field = 24;
    constexpr std::size_t name_length_field = 28;
    constexpr std::size_t extra_length_field = 30;
    constexpr std::size_t comment_length_field = 32;
    constexpr std::size_t offset_field = 42;
    std::vector<Entry> entries;
    entries.reserve(opened.size());
    auto at = offset;
    for (const auto& expected : opened) {
        const auto fixed = TRY(bytes.at(at, record_size, window_size));
        if (fixed.size() < record_size || !fixed.starts_with(record_signature)) {
            return std::nullopt;
        }
        const std::size_t name_length = little_endian<std::uint16_t>(fixed, name_length_field);
        const std::size_t extra_length = little_endian<std::uint16_t>(fixed, extra_length_field);
        const std::size_t comment_length = little_endian<std::uint16_t>(fixed, comment_length_field);
        const auto unpacked = little_endian<std::uint32_t>(fixed, unpacked_field);
        Entry entry{.packed_size = little_endian<std::uint32_t>(fixed, packed_field),
                    .crc = little_endian<std::uint32_t>(fixed, crc_field),
                    .offset = little_endian<std::uint32_t>(fixed, offset_field),
                    .index = expected.index};
        if (unpacked == in_zip64_extra || entry.packed_size == in_zip64_extra || entry.offset == in_zip64_extra) {
            const auto record = TRY(bytes.at(at, record_size + name_length + extra_length, window_size));
            if (record.size() < record_size + name_length + extra_length ||
                !read_zip64_extra(record.substr(record_size + name_length), unpacked, entry)) {
                return std::nullopt;
            }
        }
        if (entry.packed_size != expected.packed_size || entry.crc != expected.crc) {
            return std::nullopt;
        }
        entries.push_back(entry);
        at += record_size + name_length + extra_length + comment_length;
    }
    return entries;
}

std::string name_of(zip_t* zip, std::uint64_t index)
{
    const char* name = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    return name != nullptr ? name : "";
}

/// `overlapped` names the entry that is overrun, or none for the central directory.
ErrorInfo overlap(zip_t* zip, std::uint64_t entry, std::optional<std::uint64_t> overlapped, const fs::path& path)
{
    if (!overlapped) {
        return damaged_zip("the entry overlaps the central directory", path).with_detail("entry", name_of(zip, entry));
    }
    return damaged_zip("the entry overlaps another entry", path)
        .with_detail("entry", name_of(zip, entry))
        .with_detail("overlaps", name_of(zip, *overlapped));
}

Result<std::vector<Entry>> opened_entries(zip_t* zip, const fs::path& path)
{
    const auto count = static_cast<std::uint64_t>(zip_get_num_entries(zip, 0));
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::uint64_t index = 0; index < count; ++index) {
        zip_stat_t stated{};
        if (zip_stat_index(zip, index, 0, &stated) != 0) {
            return damaged_zip(zip_strerror(zip), path);
        }
        entries.push_back({.packed_size = stated.comp_size, .crc = stated.crc, .index = index});
    }
    return entries;
}

} // namespace

Result<std::string_view> ArchiveBytes::at(std::uint64_t offset, std::size_t length, std::size_t read_ahead)
{
    if (offset >= size_) {
        return std::string_view{};
    }
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    if (!file_) {
        return memory_.substr(offset, length);
    }
    if (offset < window_start_ || offset + length > window_start_ + window_.size()) {
        TRY(fill(offset, std::max(length, read_ahead)));
    }
    return std::string_view(window_).substr(offset - window_start_, length);
}

Result<void> ArchiveBytes::fill(std::uint64_t offset, std::size_t length)
{
    window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset)));
    window_start_ = offset;
    TRY(file_->seek(offset));
    std::size_t filled = 0;
    while (filled < window_.size()) {
        const auto count = TRY(file_->read(std::span(window_).subspan(filled)));
        if (count == 0) {
            break;
        }
        filled += count;
    }
    window_.resize(filled);
    return {};
}

/// libzip takes, of the end records in the tail, the first whose directory it can read, or the one of those that
/// spans the most. Each directory that matches what it read is kept, so that its choice needs no guessing, and once,
/// as its ranges follow from where it begins.
Result<EntryRanges> EntryRanges::of(zip_t* zip, ArchiveBytes bytes)
{
    EntryRanges ranges(std::move(bytes));
    auto& archive = ranges.bytes_;
    const auto path = archive.path();
    const auto opened = TRY(opened_entries(zip, path));
    if (opened.size() < 2) {
        return ranges;
    }
    ranges.entries_ = opened.size();
    const auto tail_start = archive.size() - std::min(archive.size(), tail_size);
    const std::string tail(TRY(archive.at(tail_start, tail_size, window_size)));
    std::set<std::uint64_t> offsets_read;
    std::size_t matched = 0;
    for (auto at = tail.find(end_signature); at != std::string::npos && at + end_size <= tail.size();
         at = tail.find(end_signature, at + 1)) {
        const auto directory = TRY(directory_of(archive, tail, at));
        if (!directory || !counts_as_opened(*directory, opened.size()) ||
            !offsets_read.insert(directory->offset).second) {
            continue;
        }
        auto entries = TRY(read_directory(archive, directory->offset, opened));
        if (!entries) {
            continue;
        }
        if (++matched > most_directories) {
            return damaged_zip("the archive holds too many central directories", path);
        }
        // Sorted by their local headers, each entry may run up to the next one's header or the directory.
        const auto first = ranges.ranges_.size();
        ranges.ranges_.resize(first + opened.size());
        std::ranges::sort(*entries, {}, [](const Entry& entry) { return std::pair(entry.offset, entry.index); });
        for (auto entry = entries->begin(); entry != entries->end(); ++entry) {
            const auto next = std::next(entry);
            if (next != entries->end() && next->offset == entry->offset) {
                return overlap(zip, next->index, entry->index, path);
            }
            // The nearer of the next local header and the directory, where the directory lies ahead.
            Range range{.offset = entry->offset, .packed_size = entry->packed_size};
            if (entry->offset < directory->offset) {
                range.limit = directory->offset;
            }
            if (next != entries->end() && (!range.limit || next->offset < *range.limit)) {
                range.limit = next->offset;
                range.next = next->index;
            }
            ranges.ranges_[first + entry->index] = range;
        }
    }
    if (matched == 0) {
        return damaged_zip("the central directory cannot be read again", path);
    }
    return ranges;
}

Result<void> EntryRanges::check(zip_t* zip, std::uint64_t index)
{
    constexpr std::size_t name_length_field = 26;
    constexpr std::size_t extra_length_field = 28;
    for (auto at = index; at < ranges_.size(); at += entries_) {
        const auto& range = ranges_[at];
        if (!range.limit) {
            continue;
        }
        // libzip finds the data after the local header's own name and extra field, which may differ from the
        // directory's.
        const auto header = TRY(bytes_.at(range.offset, local_header_size));
        std::uint64_t beside_data = local_header_size;
        if (header.size() == local_header_size) {
            beside_data += little_endian<std::uint16_t>(header, name_length_field);
            beside_data += little_endian<std::uint16_t>(header, extra_length_field);
        }
        if (saturated_sum(saturated_sum(range.offset, beside_data), range.packed_size) > *range.limit) {
            return overlap(zip, index, range.next, bytes_.path());
        }
    }
    return {};
}

} // namespace q7::archive
