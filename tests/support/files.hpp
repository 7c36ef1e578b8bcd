#pragma once

#include "q7-base/error.hpp"

#include <optional>
#include <vector>

namespace q7::test {

/// A new empty folder, removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& relative) const { return path_ / relative; }

private:
    fs::path path_;
};

/// Creates the folders above `path` too, and returns it.
fs::path write(const fs::path& path, std::string_view bytes);
/// Throws when the file cannot be read.
std::string read(const fs::path& path);
/// All but the folders below `dir`, as sorted relative paths. Links are not followed.
std::vector<std::string> files_below(const fs::path& dir);

/// Sets or unsets an environment variable for the rest of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

} // namespace q7::test
