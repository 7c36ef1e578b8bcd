/*
 * Checks which URLs each of the three openers accepts, without a browser ever starting. One table
 * sends every URL through all three, so a row shows how their rules differ, and the two checks at
 * the end pin the code and the detail of a refusal.
 */
#include "app/links/openers.hpp"
#include "q7-model/endpoints.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::app {
namespace {

TEST(Openers, EachHasItsOwnRule)
{
    // With no opener to start, a link that is accepted fails with the code `process`.
    const test::TempDir no_programs;
    const test::ScopedEnv path("PATH", no_programs.path());
    const auto accepts = [](auto open, const std::string& url) { return failed_with(open(url), ErrorCode::process); };

    const auto site = endpoints::maker_site() + "/";
    // Pads the site's address with `a` to an exact length, which puts rows on both sides of each
    // limit: 512 bytes pass as a help page and 513 do not, 2047 pass elsewhere and 2048 do not.
    // `bytes` must not be less than the length of `site`, as the subtraction is unsigned.
    const auto of_length = [&](std::size_t bytes) { return site + std::string(bytes - site.size(), 'a'); };
    struct Case {
        std::string url;
        bool external, kvn, help;
    };
    const std::vector<Case> cases{
        {of_length(512), true, true, true},
        {of_length(513), true, true, false},
        {of_length(2047), true, true, false},
        {of_length(2048), false, false, false},
        {site + "`", true, true, false},
        {site + "\\", true, false, false},
        {"https://example.com/", true, false, false},
        {site + "a\u00A0b", false, false, false},
        {site + "a\nb", false, false, false},
        {site + "<", false, false, false},
        {"HTTPS" + site.substr(5), false, false, false},
        {"file:///etc/passwd", false, false, false},
    };
    for (const auto& [url, external, kvn, help] : cases) {
        EXPECT_EQ(accepts(open_https_url, url), external) << url;
        EXPECT_EQ(accepts(open_kvn_page, url), kvn) << url;
        EXPECT_EQ(accepts(open_help_page, url), help) << url;
    }
    EXPECT_FAILS(open_kvn_page("https://example.com/"), ErrorCode::unsupported, "reason=notkvn");
    EXPECT_FAILS(open_help_page("https://example.com/"), ErrorCode::unsupported, "reason=badHelpUrl");
}

} // namespace
} // namespace q7::app
