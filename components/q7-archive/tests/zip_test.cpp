#include "q7-archive/zip_reader.hpp"
#include "q7-archive/zip_writer.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/units.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/descriptor.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memory.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <zlib.h>

#include <array>

namespace q7::archive {
namespace {

using namespace std::string_literals;

constexpr std::uint64_t ample = 1'000'000;

/// One LZMA entry "a" of 200,000 times "z", written by Python's zipfile.
constexpr std::string_view lzma_zip =
    "UEsDBD8AAgAOAAAAIQAOgqGDcQAAAEANAwABAAAAYQkEBQBdAACAAAA9b/u//qOxXuX4P7KqJlX4aHBBcBUPjf0eTBuKQrcZ9GkYca5mI4qK"
    "TS+jDdl/puOMIxFT4FkYxXWK4nf4tpR/DGrA3nRJZOLpXFOyBNj3RAyrXw1tRunlw3aIt38/7ibP///6PwAAUEsBAj8DPwACAA4AAAAhAA6C"
    "oYNxAAAAQA0DAAEAAAAAAAAAAAAAAIABAAAAAGFQSwUGAAAAAAEAAQAvAAAAkAAAAAAA";

/// Changes the low byte of a field of the first entry in the central directory.
std::string with_directory_field(std::string zip, std::size_t offset, char value)
{
    zip[zip.find("PK\1\2") + offset] = value;
    return zip;
}
constexpr std::size_t crc_field = 16;
constexpr std::size_t size_field = 24;

std::string little_endian(std::uint64_t value, std::size_t bytes = 4)
{
    std::string text;
    for (std::size_t byte = 0; byte < bytes; ++byte) {
        text += static_cast<char>(value >> (byte * 8U));
    }
    return text;
}

std::uint64_t crc_of(std::string_view bytes)
{
    return crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
}

/// What each entry of a `plain_zip` holds: its own number, or nothing, so that the directory tells no two apart.
enum class Holding { number, nothing };

/// An archive as older tools and stream writers leave it: `count` stored entries "<n>.txt" holding `holding`, with the
/// general purpose `flags`, and no ZIP64 records whatever the count, which the end record then holds modulo 65,536.
/// `spare` records more follow the directory, and the end record counts none of them.
std::string plain_zip(std::size_t count, std::uint16_t flags = 0, Holding holding = Holding::number,
                      std::size_t spare = 0)
{
    std::string local;
    std::string directory;
    std::size_t counted_size = 0;
    for (std::size_t n = 0; n < count + spare; ++n) {
        const auto name = std::to_string(n) + ".txt";
        const auto data = holding == Holding::number ? std::to_string(n) : "";
        const auto fields = little_endian(flags, 2) + little_endian(0, 2) + little_endian(0) +
                            little_endian(crc_of(data)) + little_endian(data.size()) + little_endian(data.size()) +
                            little_endian(name.size(), 2) + little_endian(0, 2);
        directory += "PK\1\2" + little_endian(20, 2) + little_endian(10, 2) + fields + little_endian(0, 2) +
                     little_endian(0, 2) + little_endian(0, 2) + little_endian(0) + little_endian(local.size()) + name;
        local += "PK\3\4" + little_endian(10, 2) + fields + name + data;
        if (n + 1 == count) {
            counted_size = directory.size();
        }
    }
    const auto entries = little_endian(count, 2);
    return local + directory + "PK\5\6" + little_endian(0) + entries + entries + little_endian(counted_size) +
           little_endian(local.size()) + little_endian(0, 2);
}

/// The `bytes`-byte number at `at`.
std::uint64_t read_little_endian(std::string_view zip, std::size_t at, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t byte = bytes; byte-- > 0;) {
        value = (value << 8U) | static_cast<unsigned char>(zip[at + byte]);
    }
    return value;
}

constexpr std::size_t end_record_size = 22;
constexpr std::size_t comment_length_field = 20;
constexpr std::size_t on_disk_field = 8;
constexpr std::size_t entries_field = 10;
constexpr std::size_t directory_size_field = 12;
constexpr std::size_t directory_offset_field = 16;

/// How an end record differs from the one that `plain_zip` writes.
struct Mark {
    std::uint16_t disk = 0;
    std::uint16_t directory_disk = 0;
    /// It names the directory this many records further on.
    std::size_t records_on = 0;
    /// It counts this many entries fewer on this disk than in all.
    std::uint16_t fewer_on_disk = 0;
};

/// `zip`, from `plain_zip`, with its end record marked by `mark`, and a comment of copies of it, each marked by one of
/// `quotes`.
std::string with_end_records(std::string zip, const Mark& mark, const std::vector<Mark>& quotes = {})
{
    std::vector<std::size_t> records;
    for (auto at = zip.find("PK\1\2"); at != std::string::npos; at = zip.find("PK\1\2", at + 1)) {
        records.push_back(at);
    }
    const auto end = zip.substr(zip.size() - end_record_size, comment_length_field);
    const auto marked = [&](const Mark& by) {
        const auto on_disk = read_little_endian(end, on_disk_field, 2) - by.fewer_on_disk;
        return end.substr(0, 4) + little_endian(by.disk, 2) + little_endian(by.directory_disk, 2) +
               little_endian(on_disk, 2) + end.substr(entries_field, directory_offset_field - entries_field) +
               little_endian(records[by.records_on]);
    };
    std::string comment;
    for (const auto& quote : quotes) {
        comment += marked(quote) + little_endian(0, 2);
    }
    zip.resize(zip.size() - end_record_size);
    return zip + marked(mark) + little_endian(comment.size(), 2) + comment;
}

/// Quotes that name the directory one, two and so on up to `count` records further on.
std::vector<Mark> further_on(std::size_t count, std::uint16_t fewer_on_disk = 0)
{
    std::vector<Mark> quotes;
    for (std::size_t on = 1; on <= count; ++on) {
        quotes.push_back({.records_on = on, .fewer_on_disk = fewer_on_disk});
    }
    return quotes;
}

/// `zip`, from `plain_zip`, with a ZIP64 end record and its locator before the end record. The ZIP64 record counts
/// `fewer_on_disk` entries fewer on this disk than in all.
std::string with_zip64_end(std::string zip, std::uint64_t fewer_on_disk)
{
    const auto end = zip.substr(zip.size() - end_record_size);
    const auto entries = read_little_endian(end, entries_field, 2);
    constexpr std::uint64_t zip64_end_rest = 44;
    constexpr std::uint16_t zip64_version = 45;
    const auto zip64_end = "PK\6\6" + little_endian(zip64_end_rest, 8) + little_endian(zip64_version, 2) +
                           little_endian(zip64_version, 2) + little_endian(0) + little_endian(0) +
                           little_endian(entries - fewer_on_disk, 8) + little_endian(entries, 8) +
                           little_endian(read_little_endian(end, directory_size_field, 4), 8) +
                           little_endian(read_little_endian(end, directory_offset_field, 4), 8);
    const auto locator =
        "PK\6\7" + little_endian(0) + little_endian(zip.size() - end_record_size, 8) + little_endian(1);
    zip.resize(zip.size() - end_record_size);
    return zip + zip64_end + locator + end;
}

/// Opens the archive and reads every entry.
Result<void> read_all(Result<ZipReader> opened)
{
    auto zip = TRY(std::move(opened));
    for (const auto& entry : zip.entries()) {
        TRY(zip.read(entry, ample));
    }
    return {};
}

Result<std::string> read_first(std::string bytes)
{
    auto zip = TRY(ZipReader::from_bytes(std::move(bytes)));
    return zip.read(zip.entries().front(), ample);
}

class Zip : public testing::Test {
protected:
    test::TempDir temp;
    fs::path root = temp.path();
    fs::path archive = root / "out" / "a.zip";
};

TEST_F(Zip, WritesWhatUnzipAndTheReaderAccept)
{
    const std::string region(300'000, 'r');
    ASSERT_OK(os::write_file_atomic(root / "region", region));
    ASSERT_OK(os::write_file_atomic(root / "empty", ""));
    ASSERT_OK(write_zip(archive, {{"Thế giới/r.mca", root / "region"}, {"note", "text"s}, {"empty", root / "empty"}}));
    EXPECT_EQ(os::run({.program = "unzip", .args = {"-t", archive}}, {})->exit_code, 0);

    auto zip = ZipReader::open(archive).value();
    ASSERT_EQ(zip.entries().size(), 3U);
    ASSERT_OK(zip.extract(*zip.find("Thế giới/r.mca"), root / "new" / "r.mca"));
    EXPECT_EQ(os::read_file(root / "new" / "r.mca"), region);
    EXPECT_EQ(zip.read_if_exists("note", 4).value(), "text");
    EXPECT_EQ(zip.read_if_exists("note", 3).error().code, ErrorCode::size_mismatch);
    EXPECT_EQ(zip.read_if_exists("NOTE", 4).value(), std::nullopt);
    EXPECT_EQ(zip.read_if_exists("empty", 0).value(), "");
}

TEST_F(Zip, AFailedOrStoppedWriteLeavesOnlyTheOldArchive)
{
    ASSERT_OK(os::write_file_atomic(archive, "old"));
    EXPECT_EQ(write_zip(archive, {{"a", "a"s}, {"unreadable", root}}).error().context.at("path"), root);

    std::stop_source quit;
    quit.request_stop();
    EXPECT_TRUE(os::failed_with(write_zip(archive, {{"a", "a"s}}, quit.get_token()), std::errc::operation_canceled));
    EXPECT_EQ(os::read_file(archive), "old");
    EXPECT_EQ(os::list_dir(archive.parent_path())->size(), 1U);
}

TEST_F(Zip, WhileItIsWrittenTheArchiveLiesOnlyUnderAPartName)
{
    // The kernel's account of every name that appears beside the archive, from its first byte to its rename.
    ASSERT_OK(os::create_dirs(archive.parent_path()));
    const os::Descriptor watch(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_TRUE(watch);
    ASSERT_GE(inotify_add_watch(watch.get(), archive.parent_path().c_str(), IN_CREATE | IN_MOVED_TO), 0);

    ASSERT_OK(write_zip(archive, {{"a", "a"s}, {"b", std::string(200'000, 'b')}}));

    std::vector<std::pair<std::uint32_t, std::string>> seen;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (ssize_t length = 0; (length = read(watch.get(), buffer.data(), buffer.size())) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            seen.emplace_back(event->mask & (IN_CREATE | IN_MOVED_TO), event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].first, IN_CREATE);
    EXPECT_TRUE(seen[0].second.starts_with("a.zip." + std::to_string(os::own_pid()) + "-") &&
                seen[0].second.ends_with(".part"))
        << seen[0].second;
    EXPECT_EQ(seen[1], std::pair(std::uint32_t{IN_MOVED_TO}, "a.zip"s));
    EXPECT_EQ(ZipReader::open(archive)->entries().size(), 2U);
}

TEST_F(Zip, CopiesTheChosenEntries)
{
    ASSERT_OK(write_zip(archive, {{"META-INF/A.SF", "signature"s}, {"a.class", "code"s}}));
    ASSERT_OK(copy_zip(archive, root / "unsigned.jar", [](std::string_view name) { return !name.ends_with(".SF"); }));
    EXPECT_EQ(read_first(os::read_file(root / "unsigned.jar").value()), "code");

    ASSERT_OK(copy_zip(archive, root / "none.jar", [](std::string_view) { return false; }));
    EXPECT_TRUE(ZipReader::open(root / "none.jar")->entries().empty());
}

TEST_F(Zip, TellsAMissingFileFromOneThatIsNoArchive)
{
    EXPECT_EQ(ZipReader::open(archive).error().code, ErrorCode::not_found);
    for (const auto* bytes : {"", "PK but only text"}) {
        ASSERT_OK(os::write_file_atomic(archive, bytes));
        EXPECT_EQ(ZipReader::open(archive).error().code, ErrorCode::parse);
        EXPECT_EQ(ZipReader::from_bytes(bytes).error().code, ErrorCode::parse);
    }
}

TEST_F(Zip, ReadsDeflateAndLzmaEntriesButNoneThatLies)
{
    const std::string content(200'000, 'z');
    ASSERT_OK(write_zip(archive, {{"a", content}}));
    for (const auto& zip : {os::read_file(archive).value(), from_base64(lzma_zip).value()}) {
        EXPECT_EQ(read_first(zip), content);
        EXPECT_EQ(read_first(with_directory_field(zip, crc_field, 1)).error().code, ErrorCode::parse);
        EXPECT_EQ(read_first(with_directory_field(zip, size_field, 0)).error().code, ErrorCode::parse);
        EXPECT_EQ(read_first(with_directory_field(zip, size_field, 0x7f)).error().code, ErrorCode::parse);
    }
}

TEST_F(Zip, OpensWhatJavaOpens)
{
    // More entries than the end record counts, without ZIP64; entries flagged for a data descriptor that isn't there.
    constexpr std::uint16_t descriptor_follows = 1U << 3U;
    for (const auto& [count, flags] : {std::pair<std::size_t, std::uint16_t>{70'001, 0}, {3, descriptor_follows}}) {
        const auto bytes = plain_zip(count, flags);
        ASSERT_OK(os::write_file_atomic(archive, bytes));
        std::array readers{ZipReader::from_bytes(bytes), ZipReader::open(archive)};
        for (auto& zip : readers) {
            EXPECT_OK(zip) << count;
            if (!zip) {
                continue;
            }
            ASSERT_EQ(zip->entries().size(), count);
            EXPECT_EQ(zip->read(zip->entries().front(), ample).value(), "0");
            EXPECT_EQ(zip->read(zip->entries().back(), ample).value(), std::to_string(count - 1));
        }
    }

    // A name given twice, as some build tools leave it, and bytes after the end record.
    ASSERT_OK(write_zip(archive, {{"META-INF/LICENSE", "text"s}, {"META-INF/LICENSf", "text"s}}));
    auto bytes = os::read_file(archive).value();
    for (auto at = bytes.find("LICENSf"); at != std::string::npos; at = bytes.find("LICENSf", at)) {
        bytes[at + 6] = 'E';
    }
    auto zip = test::must(ZipReader::from_bytes(bytes + "appended by a signing tool"));
    ASSERT_EQ(zip.entries().size(), 2U);
    EXPECT_EQ(zip.entries()[1].name, "META-INF/LICENSE");
    EXPECT_EQ(zip.read_if_exists("META-INF/LICENSE", ample).value(), "text");
}

TEST_F(Zip, RefusesEntriesThatShareTheirBytes)
{
    // Overlapping entries unpack to more than the archive holds, though each delivers only what it declares.
    const std::string payload(64 * KiB, '\0');
    ASSERT_OK(write_zip(archive, {{"a", payload}, {"b", payload}, {"c", payload}}));
    const auto written = os::read_file(archive).value();
    const auto second_header = written.find("PK\3\4", 1);
    const auto first_record = written.find("PK\1\2");

    // Every entry of the directory names the first local header.
    auto one_header = written;
    constexpr std::size_t offset_field = 42;
    for (auto at = first_record; at != std::string::npos; at = one_header.find("PK\1\2", at + 1)) {
        one_header.replace(at + offset_field, 4, little_endian(0));
    }

    // The first entry has a header of its own, but its data, now stored, runs on over the second's header and data.
    auto overrun = written;
    constexpr std::size_t local_header_size = 30;
    constexpr std::size_t extra_length_field = 28;
    constexpr std::size_t method_field = 10;
    const auto data = local_header_size + "a"s.size() + static_cast<unsigned char>(written[extra_length_field]);
    const auto quoted = std::string_view(written).substr(data, written.find("PK\3\4", second_header + 1) - data);
    overrun.replace(first_record + method_field, 2, std::string(2, '\0'));
    overrun.replace(first_record + crc_field, 12,
                    little_endian(crc_of(quoted)) + little_endian(quoted.size()) + little_endian(quoted.size()));

    const auto keep_all = [](std::string_view) { return true; };
    for (const auto& bytes : {one_header, overrun}) {
        EXPECT_FAILS(read_all(ZipReader::from_bytes(bytes)), ErrorCode::parse, "overlap");
        ASSERT_OK(os::write_file_atomic(archive, bytes));
        EXPECT_FAILS(read_all(ZipReader::open(archive)), ErrorCode::parse, "overlap");
        EXPECT_FAILS(copy_zip(archive, root / "copy.zip", keep_all), ErrorCode::parse, "overlap");
        EXPECT_FALSE(os::path_exists(root / "copy.zip"));
    }
}

TEST_F(Zip, OpensNoArchiveWhoseOnlyEndRecordIsForAnotherDisk)
{
    // The overlap check passes over such end records, as libzip does. Were libzip to take one, the check would not
    // know the directory that it read. So it must be libzip that refuses them, not the check, which would find no
    // directory to read again.
    const auto zip = plain_zip(3);
    EXPECT_OK(ZipReader::from_bytes(with_zip64_end(zip, 0)));
    for (const auto& bytes : {with_end_records(zip, {.disk = 1}), with_end_records(zip, {.directory_disk = 1}),
                              with_end_records(zip, {.fewer_on_disk = 1}), with_zip64_end(zip, 1)}) {
        const auto opened = ZipReader::from_bytes(bytes);
        EXPECT_FAILS(opened, ErrorCode::parse);
        if (!opened) {
            EXPECT_FALSE(opened.error().message.contains("read again")) << opened.error().to_string();
        }
    }
}

TEST_F(Zip, AnOpenHoldsLittleHoweverOftenTheCommentQuotesTheEndRecord)
{
    // Empty entries look alike to the directory, so each quote names a directory that matches what libzip read:
    // copies marked for another disk, and copies that each name it one record further on, where records go on, and
    // count one entry fewer on this disk than in all.
    constexpr std::size_t count = 10'000;
    constexpr std::size_t copies = 200;
    auto quotes = further_on(copies, 1);
    quotes.insert(quotes.end(), copies, {.disk = 1});
    const auto bytes = with_end_records(plain_zip(count, 0, Holding::nothing, copies), {}, quotes);
    ASSERT_OK(os::write_file_atomic(archive, bytes));

    constexpr std::uint64_t most_mib = 48;
    const auto growth_mib = test::peak_growth_mib([&] {
        std::array readers{ZipReader::from_bytes(bytes), ZipReader::open(archive)};
        for (auto& zip : readers) {
            ASSERT_OK(zip);
            ASSERT_EQ(zip->entries().size(), count);
            EXPECT_EQ(zip->read(zip->entries().back(), ample).value(), "");
        }
    });
    EXPECT_LT(growth_mib, most_mib) << "opening " << bytes.size() / KiB << " KiB twice grew the peak by " << growth_mib
                                    << " MiB";
}

TEST_F(Zip, RefusesMoreThanFourDirectoriesThatMatch)
{
    // A comment that quotes its own end record names one directory, however often.
    EXPECT_OK(read_all(ZipReader::from_bytes(with_end_records(plain_zip(3), {}, std::vector<Mark>(1'000)))));

    const auto directories = [](std::size_t count) {
        return with_end_records(plain_zip(3, 0, Holding::nothing, count - 1), {}, further_on(count - 1));
    };
    EXPECT_OK(read_all(ZipReader::from_bytes(directories(4))));
    ASSERT_OK(os::write_file_atomic(archive, directories(5)));
    const auto refused = ZipReader::open(archive);
    ASSERT_TRUE(test::failed(refused, ErrorCode::parse, "too many central directories"));
    EXPECT_EQ(refused.error().context.at("path"), archive);
    EXPECT_FAILS(ZipReader::from_bytes(directories(5)), ErrorCode::parse, "too many central directories");
}

/// What this process has read through read() and its kin so far.
std::optional<std::uint64_t> bytes_read()
{
    const auto io = os::read_file("/proc/self/io");
    const auto at = io ? io->find("rchar: ") : std::string::npos;
    return at == std::string::npos ? std::nullopt : std::optional(std::stoull(io->substr(at + 7)));
}

TEST_F(Zip, ReadsOfAnArchiveLittleMoreThanItsDirectoryAndTheEntriesThatAreRead)
{
    // Entries that lie far closer together than any window of reading ahead, as in a jar of classes.
    std::vector<ZipItem> items;
    std::uint32_t noise = 1;
    for (int n = 0; n < 2'000; ++n) {
        std::string data(2 * KiB, '\0');
        for (auto& byte : data) {
            noise = noise * 1'664'525U + 1'013'904'223U;
            byte = static_cast<char>(noise >> 24U);
        }
        items.push_back({std::to_string(n) + ".class", std::move(data)});
    }
    ASSERT_OK(write_zip(archive, items));
    const auto size = os::file_info(archive).value().size;

    const auto before = bytes_read();
    if (!before) {
        GTEST_SKIP() << "the kernel keeps no count of the bytes that a process reads";
    }
    auto zip = test::must(ZipReader::open(archive));
    EXPECT_EQ(zip.read_if_exists("1999.class", ample).value(), std::get<std::string>(items.back().content));
    EXPECT_LT(*bytes_read() - *before, size / 4) << "of " << size;
}

} // namespace
} // namespace q7::archive
