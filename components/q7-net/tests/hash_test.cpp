/*
 * Checks that files and bytes are hashed and compared correctly, using the well-known digests of
 * "abc".
 */
#include "q7-net/hash.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::net {
namespace {

constexpr auto abc_sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
constexpr auto abc_md5 = "900150983cd24fb0d6963f7d28e17f72";

TEST(Hash, AFileGetsSha1AndWhatIsWanted)
{
    const test::TempDir dir;
    // Naming `md5` asks for that digest; `sha1` comes without asking.
    const auto hashed = test::must(hash_file(test::write(dir / "f", "abc"), {.md5 = ""}));
    EXPECT_EQ(hashed.size, 3U);
    EXPECT_EQ(hashed.hashes, (Hashes{.sha1 = abc_sha1, .md5 = abc_md5}));
    EXPECT_FAILS(hash_file(dir / "missing"), ErrorCode::not_found);
}

TEST(Hash, TheFirstDigestThatDiffersIsNamed)
{
    EXPECT_OK(check_bytes_hashes("abc", {}, "f"));
    // Upper-case digits match as well.
    EXPECT_OK(check_bytes_hashes("abc", {.md5 = "900150983CD24FB0D6963F7D28E17F72"}, "f"));
    // `sha1` is right while `md5` and `sha256` both differ, so the message must name `md5`.
    EXPECT_FAILS(check_bytes_hashes("abc", {.sha1 = abc_sha1, .md5 = "00", .sha256 = "00"}, "f"),
                 ErrorCode::hash_mismatch, std::string("md5 doesn't match | actual=") + abc_md5 + " | expected=00");
    // A digest given on one side only is a mismatch.
    EXPECT_FAILS(check_hashes({.sha512 = "00"}, {}, "f"), ErrorCode::hash_mismatch, "sha512");
}

} // namespace
} // namespace q7::net
