#include "app/toolsave/transfers.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::app {
namespace {

using test::must;

constexpr std::uint64_t mib = 1024 * 1024;

class Transfers : public testing::Test {
protected:
    Result<std::string> begin(std::string_view window, std::string_view id, std::uint64_t size,
                              std::string_view kind = "world", std::string_view name = "w.zip")
    {
        return store.begin(window, "https://tools.example", id, kind, name, size);
    }

    std::vector<std::string> part_files() const { return test::files_below(dir.path()); }

    test::TempDir dir;
    Clock::time_point clock = Clock::now();
    TransferStore store{dir.path(), {}, [this] { return clock; }};
};

TEST_F(Transfers, EachWindowHasTwoAndAllTogetherOneGibibyte)
{
    EXPECT_TRUE(
        test::failed(begin("tool-c", "t", 10, "text"), ErrorCode::unsupported, "this kind is not sent in parts"));
    EXPECT_TRUE(test::failed(begin("tool-c", "", 10), ErrorCode::unsupported, "bad id"));
    EXPECT_TRUE(
        test::failed(begin("tool-c", "m", 65 * mib, "mod", "m.jar"), ErrorCode::unsupported, "file is too large"));
    EXPECT_TRUE(test::failed(begin("tool-c", "m", 0, "mod", "m.jar"), ErrorCode::unsupported, "empty file"));
    must(begin("tool-c", "b", 300 * mib, "bedrock", "b.mcpack"));
    store.drop_window("tool-c");

    must(begin("tool-a", "one", 500 * mib));
    must(begin("tool-a", "two", 500 * mib));
    EXPECT_TRUE(test::failed(begin("tool-a", "three", 1), ErrorCode::unsupported, "too many transfers at once"));
    // Beginning a file again replaces its old transfer.
    must(begin("tool-a", "two", 500 * mib));
    EXPECT_EQ(store.open_count(), 2U);
    EXPECT_TRUE(
        test::failed(begin("tool-b", "x", 30'000'000), ErrorCode::unsupported, "too much data in transfer at once"));
    must(begin("tool-b", "x", 24 * mib));
    EXPECT_EQ(part_files().size(), 3U);
}

TEST_F(Transfers, AnyBadPartEndsTheTransfer)
{
    const struct {
        std::vector<std::string> parts;
        std::string_view refusal;
    } cases[] = {
        {{"a", "b", "b"}, "part out of order"},
        {{"", "a"}, "bad part size"},
        {{std::string(4 * mib + 1, 'x')}, "bad part size"},
        {{"abcd", "efgh", "ij"}, "more data than announced"},
    };
    for (const auto& [parts, refusal] : cases) {
        const auto token = must(begin("tool-a", "w", 9));
        Result<std::uint64_t> last = 0;
        for (std::uint64_t index = 0; index < parts.size() && last; ++index) {
            last =
                store.append("tool-a", token, index == 2 && refusal == "part out of order" ? 1 : index, parts[index]);
        }
        EXPECT_TRUE(test::failed(last, ErrorCode::unsupported, refusal)) << refusal;
        EXPECT_TRUE(test::failed(store.finish("tool-a", token, std::string(64, '0')), ErrorCode::unsupported,
                                 "unknown or expired transfer"));
        EXPECT_TRUE(part_files().empty()) << refusal;
    }
}

TEST_F(Transfers, TheDigestProvesTheWholeFile)
{
    const auto token = must(begin("tool-a", "w", 6));
    EXPECT_TRUE(
        test::failed(store.append("tool-b", token, 0, "abc"), ErrorCode::unsupported, "unknown or expired transfer"));
    must(store.append("tool-a", token, 0, "abc"));
    EXPECT_TRUE(test::failed(store.take("tool-a", token), ErrorCode::unsupported, "transfer not finished"));
    must(store.append("tool-a", token, 1, "def"));
    const std::string digest = "  BEF57EC7F53A6D40BEB640A780A639C83BC29AC8A9816F1FC6C5C6DCD93C4721 ";
    EXPECT_EQ(must(store.finish("tool-a", token, digest)), 6U);
    EXPECT_EQ(must(store.finish("tool-a", token, digest)), 6U);
    EXPECT_EQ(test::read(must(store.take("tool-a", token))->path()), "abcdef");

    const auto short_digest = must(begin("tool-a", "v", 1));
    must(store.append("tool-a", short_digest, 0, "a"));
    EXPECT_TRUE(
        test::failed(store.finish("tool-a", short_digest, std::string(63, 'a')), ErrorCode::unsupported, "bad sha256"));
    EXPECT_TRUE(part_files().empty());
}

TEST_F(Transfers, ForgottenTransfersExpireAfterTenMinutes)
{
    const auto kept = must(begin("tool-a", "kept", 1));
    const auto left = must(begin("tool-a", "left", 1));
    clock += std::chrono::seconds(300);
    must(store.append("tool-a", kept, 0, "k"));
    clock += std::chrono::seconds(301);
    must(store.finish("tool-a", kept, digest_hex(Algorithm::sha256, "k")));
    EXPECT_TRUE(
        test::failed(store.append("tool-a", left, 0, "l"), ErrorCode::unsupported, "unknown or expired transfer"));
    EXPECT_EQ(part_files().size(), 1U);
}

TEST_F(Transfers, ABeginSparesTheFileThatASaveHasJustTaken)
{
    test::write(dir.path() / "left-by-a-crash.q7part", "old");
    const auto token = must(begin("tool-a", "w", 1));
    EXPECT_EQ(part_files().size(), 1U);
    must(store.append("tool-a", token, 0, "k"));
    must(store.finish("tool-a", token, digest_hex(Algorithm::sha256, "k")));
    const auto taken = must(store.take("tool-a", token));

    // The store is empty again, so a begin sweeps what earlier runs left: but not the file being saved.
    must(begin("tool-b", "next", 1));
    EXPECT_EQ(test::read(taken->path()), "k");
}

} // namespace
} // namespace q7::app
