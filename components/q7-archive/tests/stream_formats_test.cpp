/*
 * Checks the gzip, LZMA and tar readers against archives made by bash with gzip, xz and tar. A
 * fresh directory for each test holds a file of numbers whose text is also kept in memory. Scripts
 * pack that file or cut the result short, and the readers must give back the same text or fail.
 */
#include "q7-archive/gzip.hpp"
#include "q7-archive/lzma.hpp"
#include "q7-archive/tar.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

namespace q7::archive {
namespace {

/// The samples come from the system's own tools, so that no fault of ours can cancel itself out.
class StreamFormats : public testing::Test {
protected:
    std::string shell(const std::string& script)
    {
        // With -e the script ends at a failing command, so a later success can't hide it.
        auto finished = os::run({.program = "bash", .args = {"-ec", script}, .dir = root}, {}).value();
        EXPECT_EQ(finished.exit_code, 0) << finished.err;
        return finished.out;
    }

    // These three initialise in this order: the script that makes the numbers runs in root, which
    // comes from temp.
    test::TempDir temp;
    fs::path root = temp.path();
    std::string numbers = shell("seq 100000 | tee numbers");
};

TEST_F(StreamFormats, GzipGoesBothWaysAndStopsAtTheLimit)
{
    const auto packed = shell("gzip < numbers");
    EXPECT_TRUE(is_gzip(packed));
    EXPECT_EQ(gunzip(packed, numbers.size()), numbers);
    EXPECT_FALSE(gunzip(packed, numbers.size() - 1));
    EXPECT_FALSE(gunzip(packed.substr(0, packed.size() - 1), numbers.size()));
    EXPECT_FALSE(gunzip("plain text", numbers.size()));
    EXPECT_EQ(gunzip(gzip(numbers), numbers.size()), numbers);
    EXPECT_EQ(gunzip(gzip(""), 0), "");
}

TEST_F(StreamFormats, LzmaDecodesAWholeFileAndNoCutOne)
{
    shell("xz --format=lzma -1 < numbers > whole; head -c 5000 whole > cut");
    std::string decoded;
    const auto collect = [&](std::string_view piece) -> Result<void> {
        decoded += piece;
        return {};
    };
    ASSERT_OK(decode_lzma_file(root / "whole", collect));
    EXPECT_EQ(decoded, numbers);
    // One input breaks off early and the other is plain text. The whole file is compared before
    // this loop because collect goes on appending to the same string.
    for (const auto* name : {"cut", "numbers"}) {
        const auto error = decode_lzma_file(root / name, collect).error();
        EXPECT_THAT(error.message, testing::StartsWith("lzma decompression failed: "));
        EXPECT_EQ(error.context.at("path"), root / name);
    }
}

TEST_F(StreamFormats, TarGivesKindsModesLinksAndContent)
{
    // Sorting by name puts java before same, so java is stored as the file and same as a hard link
    // to it.
    shell("mkdir jre; mv numbers jre/java; chmod 755 jre/java; ln jre/java jre/same; ln -s java jre/ünï;"
          "tar --sort=name --format=pax -czf whole jre; head -c 50000 whole > cut");
    std::vector<std::tuple<std::string, TarKind, std::string>> seen;
    const auto visit = [&](const TarEntry& entry) -> Result<void> {
        seen.emplace_back(entry.name, entry.kind, entry.link);
        if (entry.kind == TarKind::file && entry.is_executable()) {
            return entry.extract(root / "out" / entry.name, os::mode_executable);
        }
        return {};
    };
    EXPECT_EQ(read_tar_gz(root / "cut", visit).error().context.at("path"), root / "cut");
    EXPECT_FALSE(os::path_exists(root / "out/jre/java"));

    // The failed read may already have recorded entries that came before the cut.
    seen.clear();
    ASSERT_OK(read_tar_gz(root / "whole", visit));
    EXPECT_EQ(seen, (decltype(seen){{"jre/", TarKind::directory, ""},
                                    {"jre/java", TarKind::file, ""},
                                    {"jre/same", TarKind::hard_link, "jre/java"},
                                    {"jre/ünï", TarKind::symlink, "java"}}));
    EXPECT_EQ(shell("test -x out/jre/java; cat out/jre/java"), numbers);
}

} // namespace
} // namespace q7::archive
