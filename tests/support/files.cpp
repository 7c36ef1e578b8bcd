/*
 * Gives tests scratch folders, whole-file reads and writes, and temporary environment variables.
 * TempDir and ScopedEnv undo their work when destroyed, so they must outlive whatever relies on
 * them. Failed reads and writes throw, which stops a test at the cause.
 */
#include "tests/support/files.hpp"

#include "q7-base/random.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace q7::test {
namespace {

void set_variable(const std::string& name, const std::optional<std::string>& value)
{
    value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
}

} // namespace

TempDir::TempDir() : path_(fs::canonical(fs::temp_directory_path()) / ("q7-test-" + random_hex(6)))
{
    fs::create_directory(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    fs::remove_all(path_, ignored);
}

fs::path write(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    // Without the flush, a write that fails on the disk could go unnoticed until the stream is
    // destroyed.
    if (!(std::ofstream(path, std::ios::binary) << bytes << std::flush)) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

std::string read(const fs::path& path)
{
    const std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

std::vector<std::string> files_below(const fs::path& dir)
{
    std::vector<std::string> files;
    std::error_code missing;
    for (const auto& entry : fs::recursive_directory_iterator(dir, missing)) {
        // Looks at the link itself, so a link to a folder is listed like a file.
        if (!fs::is_directory(entry.symlink_status())) {
            files.push_back(entry.path().lexically_relative(dir));
        }
    }
    std::ranges::sort(files);
    return files;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
{
    if (const char* current = std::getenv(name_.c_str())) {
        // Copied before the variable changes, which may invalidate the pointer; left empty, it
        // makes the destructor unset the variable.
        before_ = current;
    }
    set_variable(name_, value);
}

ScopedEnv::~ScopedEnv()
{
    set_variable(name_, before_);
}

} // namespace q7::test
