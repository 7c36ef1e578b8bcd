/*
 * Owns SQLite's connection and statement handles and turns its result codes into `Result` values.
 * A statement is reached through `transact`, which prepares it inside a transaction and lends it
 * to a callback. There `run` resets, binds and steps it, and the column readers then read the row
 * that this step left.
 */
#include "q7-store/sqlite.hpp"

#include "q7-base/scope_exit.hpp"
#include "q7-base/time.hpp"
#include "q7-os/failure.hpp"

#include <sqlite3.h>

namespace q7::store::sqlite {
namespace {

/// How long a write of another launcher on the same data folder is waited for.
constexpr Duration busy_timeout = 30s;

/// A full disk is the player's to mend, so it is told as every other write that meets one tells it.
ErrorInfo last_error(sqlite3* connection)
{
    if (sqlite3_errcode(connection) == SQLITE_FULL) {
        return os::system_failure(std::errc::no_space_on_device, sqlite3_db_filename(connection, "main"));
    }
    return {ErrorCode::database, sqlite3_errmsg(connection)};
}

} // namespace

Statement::Statement(sqlite3_stmt* handle) : handle_(handle, sqlite3_finalize) {}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(handle_.get(), column);
}

std::string Statement::text(int column) const
{
    // The pointer is asked for before the length, the order SQLite advises. An empty or NULL
    // column gives a null pointer and length 0, hence an empty string.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle_.get(), column));
    return {bytes, bytes + sqlite3_column_bytes(handle_.get(), column)};
}

void Statement::reset()
{
    sqlite3_reset(handle_.get());
}

void Statement::bind(int position, std::int64_t number)
{
    sqlite3_bind_int64(handle_.get(), position, number);
}

void Statement::bind(int position, std::string_view text)
{
    sqlite3_bind_text64(handle_.get(), position, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

Result<bool> Statement::step()
{
    const int outcome = sqlite3_step(handle_.get());
    if (outcome != SQLITE_ROW && outcome != SQLITE_DONE) {
        return last_error(sqlite3_db_handle(handle_.get()));
    }
    // Running out of rows is an outcome, not an error: it gives false.
    return outcome == SQLITE_ROW;
}

Connection::Connection(sqlite3* handle) : handle_(handle, sqlite3_close) {}

Result<Connection> Connection::open(const fs::path& file)
{
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    sqlite3* handle = nullptr;
    const int outcome = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
    // SQLite can hand out a handle even when opening fails, so it is owned before the outcome is
    // looked at.
    Connection connection(handle);
    if (outcome != SQLITE_OK) {
        return last_error(handle);
    }
    sqlite3_busy_timeout(handle, static_cast<int>(busy_timeout.count()));
    return connection;
}

Result<void> Connection::execute(const char* sql)
{
    if (sqlite3_exec(handle_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return last_error(handle_.get());
    }
    return {};
}

Result<void> Connection::transact(Access access, const char* sql, const std::function<Result<void>(Statement&)>& work)
{
    // A writer takes the write lock at once, so it waits here and not halfway, when a read would
    // have to become a write.
    TRY(execute(access == Access::write ? "BEGIN IMMEDIATE" : "BEGIN"));
    // Declared before the statement, so that on failure the statement is finalized first and the
    // rollback runs after it. The rollback's own outcome is dropped to let the first error
    // through.
    ScopeExit roll_back([&] { std::ignore = execute("ROLLBACK"); });
    auto statement = TRY(prepare(sql));
    TRY(work(statement));
    // A commit that fails is rolled back too, since the guard is dismissed only afterwards.
    TRY(execute("COMMIT"));
    roll_back.dismiss();
    return {};
}

Result<Statement> Connection::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle_.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        return last_error(handle_.get());
    }
    return Statement(statement);
}

} // namespace q7::store::sqlite
