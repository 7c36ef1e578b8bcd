/*
 * Checks an address or prepares a folder, then hands it to the desktop. The two openers for the
 * maker's own pages apply their narrower test first and then go through `open_https_url`, so its
 * rules hold for them as well.
 */
#include "app/links/openers.hpp"

#include "q7-base/text.hpp"
#include "q7-content/links.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::size_t max_url_bytes = 2047;
constexpr std::size_t max_help_url_bytes = 512;

bool is_plain_https_url(std::string_view url)
{
    // Spaces, control characters, quotes and angle brackets are refused anywhere in the address.
    // It is decoded into characters first, so Unicode spaces are caught too.
    const auto is_unsafe = [](char32_t c) {
        return text::is_unicode_space(c) || text::is_control(c) || std::u32string_view(U"\"'<>").contains(c);
    };
    return url.starts_with("https://") && url.size() <= max_url_bytes &&
           std::ranges::none_of(text::to_chars(url), is_unsafe);
}

bool is_help_url(std::string_view url)
{
    // Tighter than for other pages: at most 512 bytes and no backtick.
    return url.size() <= max_help_url_bytes && !url.contains('`') && content::is_korvane_url(url);
}

ErrorInfo only_maker(std::string_view links, std::string_view reason)
{
    return ErrorInfo(ErrorCode::unsupported,
                     fmt::format("only {} {} can be opened here", endpoints::maker_domain(), links))
        .with_detail("reason", reason);
}

} // namespace

Result<void> open_https_url(const std::string& url)
{
    if (!is_plain_https_url(url)) {
        return ErrorInfo(ErrorCode::unsupported, "only https links can be opened").with_detail("url", url);
    }
    return os::open_with_desktop(url);
}

Result<void> open_kvn_page(const std::string& url)
{
    if (!content::is_korvane_url(url)) {
        return only_maker("pages", "notkvn").with_detail("url", url);
    }
    return open_https_url(url);
}

Result<void> open_help_page(const std::string& url)
{
    if (!is_help_url(url)) {
        return only_maker("help links", "badHelpUrl");
    }
    return open_https_url(url);
}

Result<void> open_in_explorer(const fs::path& folder)
{
    // The folder may not exist yet, and the desktop needs one to show.
    TRY(os::create_dirs(folder));
    const auto opened = os::open_with_desktop(folder);
    // A failure to open gets the path added, so the message can name the folder.
    return opened ? opened : opened.error().with_detail("path", folder);
}

} // namespace q7::app
