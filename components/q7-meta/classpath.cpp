/*
 * Joins jar paths into one classpath string with the separator of the given system, or fails on
 * the first path that contains it.
 */
#include "q7-meta/classpath.hpp"

#include "q7-base/text.hpp"

#include <fmt/core.h>

namespace q7::meta {

std::string_view classpath_separator(Os os)
{
    return os == Os::windows ? ";" : ":";
}

Result<std::string> join_classpath(std::span<const fs::path> jars, Os os)
{
    const auto separator = classpath_separator(os);
    std::vector<std::string_view> entries;
    for (const auto& jar : jars) {
        // On Linux "/a:b/x.jar" is refused, while "/a;b/x.jar" passes.
        if (entries.emplace_back(jar.native()).contains(separator)) {
            return ErrorInfo(ErrorCode::unsupported,
                             fmt::format("Java can't load files from a folder with \"{}\" in its path", separator))
                .with_detail("path", jar);
        }
    }
    return text::join(entries, separator);
}

} // namespace q7::meta
