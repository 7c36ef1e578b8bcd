/*
 * Keeps one row per file path in an SQLite database. Loading, writing and erasing all go through
 * `transact`, which locks the connection, opens it if need be and runs the caller's work with one
 * statement. The lock is held until that work ends, so calls from several threads take turns on
 * the single connection.
 */
#include "q7-store/index.hpp"

#include "q7-os/files.hpp"

namespace q7::store {
namespace {

using sqlite::Access;
using sqlite::Statement;

constexpr const char* set_up = R"(
    PRAGMA journal_mode = WAL;
    PRAGMA synchronous = NORMAL;
    CREATE TABLE IF NOT EXISTS files (
        path TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL, sha1 TEXT NOT NULL)
)";
constexpr const char* select_row = "SELECT size, mtime, sha1 FROM files WHERE path = ?";
constexpr const char* delete_row = "DELETE FROM files WHERE path = ?";
// A plain INSERT would fail on a path that has a row. `excluded` is the row that was offered, so a
// known path takes its new values.
constexpr const char* upsert_row = R"(
    INSERT INTO files(path, size, mtime, sha1) VALUES(?, ?, ?, ?)
    ON CONFLICT(path) DO UPDATE SET size = excluded.size, mtime = excluded.mtime, sha1 = excluded.sha1
)";

Result<sqlite::Connection> open_database(const fs::path& path)
{
    auto connection = TRY(sqlite::Connection::open(path));
    TRY(connection.execute(set_up));
    return connection;
}

// Only a failure matters here: the flag from `run` is dropped, and an error is told which path it
// concerns.
Result<void> naming_path(const Result<bool>& ran, std::string_view path)
{
    return ran ? Result<void>() : ran.error().with_detail("path", path);
}

} // namespace

Result<void> FileIndex::open()
{
    return connect(*connection_.lock());
}

Result<std::vector<std::optional<FileRow>>> FileIndex::load(std::span<const std::string> paths)
{
    std::vector<std::optional<FileRow>> rows;
    rows.reserve(paths.size());
    TRY(transact(Access::read, select_row, [&](Statement& select) -> Result<void> {
        for (const auto& path : paths) {
            // The slot is added before the query, so a path without a row leaves it empty and
            // positions still match: for three paths with the second unknown, row, nothing, row.
            auto& row = rows.emplace_back();
            if (TRY(select.run(path))) {
                row = {path, select.integer(0), select.integer(1), select.text(2)};
            }
        }
        return {};
    }));
    return rows;
}

Result<void> FileIndex::upsert(std::span<const FileRow> rows)
{
    if (rows.empty()) {
        return {};
    }
    return transact(Access::write, upsert_row, [&](Statement& upsert) -> Result<void> {
        for (const auto& row : rows) {
            TRY(naming_path(upsert.run(row.path, row.size, row.mtime, row.sha1), row.path));
        }
        return {};
    });
}

Result<void> FileIndex::erase(std::span<const std::string> paths)
{
    if (paths.empty()) {
        return {};
    }
    return transact(Access::write, delete_row, [&](Statement& erase) -> Result<void> {
        for (const auto& path : paths) {
            TRY(naming_path(erase.run(path), path));
        }
        return {};
    });
}

Result<void> FileIndex::connect(std::optional<sqlite::Connection>& connection) const
{
    if (connection) {
        return {};
    }
    TRY(os::create_parent_dirs(path_));
    auto opened = open_database(path_);
    if (!opened) {
        return opened.error().with_detail("db", path_);
    }
    // Stored only after the set-up has run, so a half-prepared connection is never kept.
    connection = std::move(*opened);
    return {};
}

Result<void> FileIndex::transact(Access access, const char* sql, const std::function<Result<void>(Statement&)>& work)
{
    const auto connection = connection_.lock();
    TRY(connect(*connection));
    return connection->value().transact(access, sql, work);
}

} // namespace q7::store
