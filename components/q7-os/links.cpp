/*
 * Makes, reads and compares links by thin calls to the system, turning failures of the first four
 * functions into errors that name the link. The two questions at the end answer false instead of
 * failing.
 */
#include "q7-os/links.hpp"

#include "q7-os/files.hpp"
#include "q7-os/syscall.hpp"

#include <unistd.h>

namespace q7::os {

Result<void> create_hard_link(const fs::path& existing, const fs::path& link)
{
    return checked(::link(existing.c_str(), link.c_str()), link);
}

Result<void> create_symlink(const fs::path& text, const fs::path& link)
{
    return checked(::symlink(text.c_str(), link.c_str()), link);
}

Result<void> create_relative_symlink(const fs::path& target, const fs::path& link)
{
    // The system resolves ".." from where the link really lies, so the folders on both sides are resolved first.
    const auto real_folder = [](const fs::path& path) { return real_path(absolute_path(path).parent_path()); };
    // Only the folders are resolved, so a target that is itself a link stays the target. For
    // target "/a/b/t" and link "/a/c/l", with no links among the folders, the text is "../b/t".
    const auto real_target = real_folder(target) / absolute_path(target).filename();
    return os::create_symlink(real_target.lexically_relative(real_folder(link)), link);
}

Result<fs::path> read_link(const fs::path& link)
{
    std::error_code error;
    auto text = fs::read_symlink(link, error);
    if (error) {
        return ErrorInfo::from_io(error, link);
    }
    return text;
}

bool is_link(const fs::path& path)
{
    const auto info = link_info(path);
    return info && info->is_symlink();
}

bool same_file(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error);
}

} // namespace q7::os
