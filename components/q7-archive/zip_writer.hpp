#pragma once

#include "q7-base/error.hpp"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace q7::archive {

/// One entry to write: `{"mod.json", std::string("{}")}`, or `{"World/level.dat", path}` for a file's content.
struct ZipItem {
    std::string name;
    std::variant<std::string, fs::path> content;
};

/// Writes the items in order, streaming each file: Deflate, mode 0644, dated 1980-01-01, ZIP64 where needed. The
/// archive replaces `target` only when whole, and missing parents are created. A file that cannot be read is `from_io`
/// with its path; any other failure has the code io.
Result<void> write_zip(const fs::path& target, const std::vector<ZipItem>& items, const std::stop_token& stop = {});

/// Copies the entries of `source` that `keep` accepts, in order and without packing them again. `source` fails as in
/// `ZipReader::open`, `target` as in `write_zip`.
Result<void> copy_zip(const fs::path& source, const fs::path& target,
                      const std::function<bool(std::string_view name)>& keep, const std::stop_token& stop = {});

} // namespace q7::archive
