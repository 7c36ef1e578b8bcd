#include "q7-loader/forge/jar.hpp"

#include "q7-base/text.hpp"
#include "q7-base/units.hpp"

namespace q7::loader {
namespace {

/// Far above any real entry, the largest of which are jars of some ten megabytes.
constexpr std::uint64_t max_entry_size = 512 * MiB;

} // namespace

Result<Jar> Jar::open(const fs::path& path)
{
    auto zip = archive::ZipReader::open(path);
    if (failed_with(zip, ErrorCode::parse)) {
        return ErrorInfo(ErrorCode::parse, "broken installer: " + zip.error().message).with_detail("path", path);
    }
    return Jar(path, TRY(std::move(zip)));
}

Result<std::string> Jar::read(std::string_view entry, const ErrorInfo& if_missing)
{
    const auto* found = zip_.find(entry);
    if (!found) {
        return if_missing;
    }
    return zip_.read(*found, max_entry_size);
}

Result<std::string> Jar::main_class()
{
    const auto lacks = [&](std::string_view what) {
        return ErrorInfo(ErrorCode::parse, "processor jar has no " + std::string(what)).with_detail("jar", path_);
    };
    const auto wrapped = TRY(read("META-INF/MANIFEST.MF", lacks("MANIFEST")));
    // A manifest's long line goes on after a line end and a blank.
    const auto manifest = text::replace_all(text::replace_all(wrapped, "\r\n", "\n"), "\n ", "");
    for (const auto line : text::lines(manifest)) {
        if (const auto name = text::strip_prefix(line, "Main-Class:")) {
            return text::to_valid_utf8(text::trim(*name));
        }
    }
    return lacks("Main-Class");
}

} // namespace q7::loader
