#pragma once

// As much of SQLite as the file index needs. Errors have the code `database` and SQLite's own text.

#include "q7-base/error.hpp"

#include <cstdint>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace q7::store::sqlite {

class Statement {
public:
    /// Starts the statement afresh with these values, and gives whether it has a row. Texts are not copied: they must
    /// last for as long as the row is read.
    template <class... Value>
    Result<bool> run(const Value&... values)
    {
        reset();
        [[maybe_unused]] int position = 0;
        (bind(++position, values), ...);
        return step();
    }

    /// Columns of the current row, counted from 0.
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    friend class Connection;
    explicit Statement(sqlite3_stmt* handle);

    void reset();
    void bind(int position, std::int64_t number);
    void bind(int position, std::string_view text);
    Result<bool> step();

    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> handle_;
};

enum class Access { read, write };

/// For one thread at a time.
class Connection {
public:
    /// Creates the file when it is missing.
    static Result<Connection> open(const fs::path& file);

    Result<void> execute(const char* sql);
    /// Hands the prepared `sql` to `work` inside one transaction, which a failure rolls back.
    Result<void> transact(Access access, const char* sql, const std::function<Result<void>(Statement&)>& work);

private:
    explicit Connection(sqlite3* handle);

    Result<Statement> prepare(const char* sql);

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle_;
};

} // namespace q7::store::sqlite
