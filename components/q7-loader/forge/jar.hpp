#pragma once

#include "q7-archive/zip_reader.hpp"

namespace q7::loader {

/// An installer, or one of its tools.
class Jar {
public:
    static Result<Jar> open(const fs::path& path);

    const fs::path& path() const { return path_; }
    bool has(std::string_view entry) const { return zip_.find(entry) != nullptr; }
    /// Fails with `if_missing` when there is no such entry.
    Result<std::string> read(std::string_view entry, const ErrorInfo& if_missing);

    /// The class that its manifest names to be run.
    Result<std::string> main_class();

private:
    Jar(fs::path path, archive::ZipReader zip) : path_(std::move(path)), zip_(std::move(zip)) {}

    fs::path path_;
    archive::ZipReader zip_;
};

} // namespace q7::loader
