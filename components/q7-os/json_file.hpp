#pragma once

#include "q7-base/record.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

namespace q7::os {

/// Fails as `read_file` does, or with a parse error whose `source` is the path.
template <class T = json::Value>
Result<T> read_json_file(const fs::path& path)
{
    return json::parse<T>(TRY(read_file(path)), path.native());
}

/// Writes the pretty form through `write_file_atomic`.
template <class T>
Result<void> write_json_file(const fs::path& path, const T& value, Mode mode = mode_default)
{
    const auto text = json::pretty(value);
    if (!text) {
        return ErrorInfo::from_json(text.error().message, path.native());
    }
    return write_file_atomic(path, *text, mode);
}

} // namespace q7::os
