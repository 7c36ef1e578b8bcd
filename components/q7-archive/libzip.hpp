#pragma once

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

/// Both refuse an archive of which two entries share bytes, as `check_entry_ranges` does.
Result<ZipHandle> open_zip_file(const fs::path& path);
/// `bytes` must outlive the handle.
Result<ZipHandle> open_zip_bytes(std::string_view bytes);

} // namespace q7::archive
