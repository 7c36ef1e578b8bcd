#pragma once

#include "q7-base/guarded.hpp"
#include "q7-model/paths.hpp"
#include "q7-store/sqlite.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace q7::store {

/// The file at `path` hashed to `sha1` when it had this size and this modification time.
struct FileRow {
    std::string path;
    std::int64_t size = 0;
    /// Nanoseconds since 1970.
    std::int64_t mtime = 0;
    std::string sha1;

    bool operator==(const FileRow&) const = default;
};

/// `app.db`: what was verified on disk, so that it need not be read again. Losing a row only costs a hash. The file is
/// opened by the first call, and by the next one again if that fails. Any thread may call. Errors have the code
/// `database`.
class FileIndex {
public:
    explicit FileIndex(const DataPaths& paths) : path_(paths.database_path()) {}

    /// Opens the file now rather than at its first use.
    Result<void> open();

    /// The row of each path, in their order.
    Result<std::vector<std::optional<FileRow>>> load(std::span<const std::string> paths);
    /// Both write all or nothing.
    Result<void> upsert(std::span<const FileRow> rows);
    Result<void> erase(std::span<const std::string> paths);

private:
    Result<void> connect(std::optional<sqlite::Connection>& connection) const;
    Result<void> transact(sqlite::Access access, const char* sql,
                          const std::function<Result<void>(sqlite::Statement&)>& work);

    fs::path path_;
    Guarded<std::optional<sqlite::Connection>> connection_;
};

} // namespace q7::store
