#include "q7-archive/libzip.hpp"

#include "q7-os/failure.hpp"
#include "q7-os/file.hpp"

namespace q7::archive {
namespace {

constexpr const char* not_a_zip = "Not a zip archive";

/// Takes over `source`. Opened as Java opens jars, without libzip's consistency check: real mods and plugins give a
/// name twice or carry bytes after the end record. Entries that share their bytes, which that
/// check would not all stop, are refused through the `EntryRanges` of the two openers below.
Result<ZipHandle> open_source(zip_source_t* source, const fs::path& path)
{
    zip_error_t error;
    zip_error_init(&error);
    if (ZipHandle zip{zip_open_from_source(source, ZIP_RDONLY, &error)}) {
        return zip;
    }
    zip_source_free(source);
    auto failure = damaged_zip(zip_error_strerror(&error), path);
    zip_error_fini(&error);
    return failure;
}

} // namespace

ErrorInfo damaged_zip(std::string text, const fs::path& path)
{
    ErrorInfo error(ErrorCode::parse, std::move(text));
    return path.empty() ? error : std::move(error).with_detail("path", path);
}

Result<OpenZip> open_zip_file(const fs::path& path)
{
    // Opened here first, as libzip does not tell a file that it cannot open from one that is no archive.
    auto file = TRY(os::File::open(path));
    const auto info = TRY(file.info());
    if (info.is_dir()) {
        return os::system_failure(std::errc::is_a_directory, path);
    }
    if (info.size == 0) {
        return damaged_zip(not_a_zip, path);
    }
    auto zip = TRY(open_source(zip_source_file_create(path.c_str(), 0, -1, nullptr), path));
    auto ranges = TRY(EntryRanges::of(zip.get(), ArchiveBytes(std::move(file), info.size)));
    return OpenZip{std::move(zip), std::move(ranges)};
}

Result<OpenZip> open_zip_bytes(std::string_view bytes)
{
    // To libzip no bytes are an archive that is about to be written.
    if (bytes.empty()) {
        return damaged_zip(not_a_zip, {});
    }
    auto zip = TRY(open_source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr), {}));
    auto ranges = TRY(EntryRanges::of(zip.get(), ArchiveBytes(bytes)));
    return OpenZip{std::move(zip), std::move(ranges)};
}

} // namespace q7::archive
