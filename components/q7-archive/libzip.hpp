#pragma once

#include "q7-archive/entry_ranges.hpp"
#include "q7-base/error.hpp"

#include <zip.h>

#include <memory>
#include <string>
#include <string_view>

/// Private to q7-archive: ownership and errors of libzip's objects.
namespace q7::archive {

struct DiscardZip {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, DiscardZip>;

/// A parse error, with the detail `path` unless that is empty.
ErrorInfo damaged_zip(std::string text, const fs::path& path);

/// An archive that libzip has opened, and where its entries may lie.
struct OpenZip {
    ZipHandle zip;
    EntryRanges ranges;

    zip_t* get() const { return zip.get(); }
    /// Before the entry's data is read: refuses an entry that shares bytes with another, as `EntryRanges` does.
    Result<void> check_entry(std::uint64_t index) { return ranges.check(zip.get(), index); }
};

Result<OpenZip> open_zip_file(const fs::path& path);
/// `bytes` must outlive the archive.
Result<OpenZip> open_zip_bytes(std::string_view bytes);

} // namespace q7::archive
