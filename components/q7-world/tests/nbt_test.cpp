/*
 * Tests the NBT reader and writer on hand-written bytes, and the server list on a real file. The
 * helpers build files from hex or at an exact size, so that a limit is tried at its last good
 * value and one beyond. The first test covers what must survive a round trip, the next two what
 * must be refused, and the last one edits a list step by step, each step building on the one
 * before.
 */
#include "q7-archive/gzip.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-os/failure.hpp"
#include "q7-world/big_endian.hpp"
#include "q7-world/nbt.hpp"
#include "q7-world/servers.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::world {
namespace {

using test::must;

// Blanks are only there to group the digits in the tests.
std::string bytes(std::string_view hex)
{
    return from_hex(text::replace_all(hex, " ", "")).value();
}

/// A root that holds a list of empty compounds, `tags` tags in all: each costs one byte on disk.
std::string empty_compounds(std::uint32_t tags)
{
    // The root and the list are the other two tags. For 3 tags the count is 1: one zero byte ends
    // that compound, and the last zero ends the root.
    const auto count = tags - 2;
    return bytes("0a0000 090000 0a") + to_big_endian(count) + std::string(count, '\0') + '\0';
}

// Two levels are 0a0000 0a0000 00 00: each compound opens with an empty name, and as many end
// bytes close them.
std::string nested(std::size_t levels)
{
    return bytes(text::join(std::vector<std::string>(levels, "0a0000"), "")) + std::string(levels, '\0');
}

TEST(Nbt, WritesBackWhatItRead)
{
    // A repeated name, a NaN with a payload, an empty list of an unknown type, three arrays and Modified UTF-8.
    const auto file = bytes("0a0000 01000161ff 020001610102 050001667fc00001 0900016c2a00000000 0700016200000002ff01"
                            "0b0001690000000100000007 0c00016a000000018000000000000000"
                            "08000173000b41c080c3a9eda080edb080 00");
    // Plain, compressed and with bytes behind the root: all three must read alike, and what
    // follows the root is not written back.
    for (const auto& stored : {file, archive::gzip(file), file + "rest"}) {
        const auto root = must(read_nbt(stored));
        EXPECT_EQ(to_hex(write_nbt(root, Compression::none)), to_hex(file));
        // Two tags are called "a", a byte of -1 and a short of 258. The look-up gives the first,
        // while the file keeps both.
        EXPECT_EQ(root["a"].integer(), -1);
        // Eight bytes in UTF-8: "A", the zero, two for "é" and four for U+10000. The file spends
        // eleven on them, with two for the zero and three for each half of the surrogate pair.
        EXPECT_EQ(root["s"].text(), std::string("A\0é\U00010000", 8));
    }
    EXPECT_OK(read_nbt(nested(512)));
    EXPECT_OK(read_nbt(empty_compounds(max_nbt_tags)));

    // U+10000 takes six bytes in Modified UTF-8, which makes 65,537 and passes the 65,535 that a
    // 16-bit length can tell. The first half of the pair would still fit, but the character has to
    // go as a whole.
    const auto long_text = write_nbt(NbtCompound{{"s", std::string(65'531, 'a') + "\U00010000"}}, Compression::gzip);
    // The time in the gzip header is zero, so it does not vary from one write to the next.
    EXPECT_EQ(to_hex(long_text.substr(0, 10)), "1f8b08000000000000ff");
    EXPECT_EQ(must(read_nbt(long_text))["s"].text(), std::string(65'531, 'a'));
    // Half a surrogate pair is no character and is read as the replacement character.
    EXPECT_EQ(must(read_nbt(bytes("0a0000 08000173 0003eda080 00")))["s"].text(), "\uFFFD");
}

TEST(Nbt, SaysWhatIsBroken)
{
    // Some cases differ by little: an array that claims 1,000,000 longs has a wrong length, while
    // one that claims 2 with a single byte behind it runs out of data. The last two are small when
    // packed and break a limit only once unpacked.
    const std::pair<std::string, const char*> cases[] = {
        {"", "hết dữ liệu"},
        {bytes("09"), "gốc không phải compound"},
        {bytes("0a0000 090000 00 00000001"), "kiểu thẻ lạ 0"},
        {bytes("0a0000 090000 01 ffffffff"), "độ dài sai"},
        {bytes("0a0000 0c0000 000f4240"), "độ dài sai"},
        {bytes("0a0000 0c0000 00000002 00"), "hết dữ liệu"},
        {bytes("0a0000 080000 0002eda0 00"), "chuỗi Modified UTF-8 sai"},
        {nested(513), "lồng quá sâu"},
        {archive::gzip(std::string((64 * MiB) + 1, '\0')), "gzip: "},
        {archive::gzip(empty_compounds(max_nbt_tags + 1)), "quá nhiều thẻ"},
    };
    for (const auto& [file, detail] : cases) {
        EXPECT_FAILS(read_nbt(file), ErrorCode::parse, std::string("broken NBT: ") + detail);
    }
}

TEST(Nbt, AFileIsReadNoFurtherThanItMayUnpackTo)
{
    const test::TempDir dir;
    const auto file = test::write(dir / "level.dat", nested(1));
    // The start is a valid root and bytes behind a root are ignored, so only the size can be what
    // is refused.
    fs::resize_file(file, (64 * MiB) + 1);
    EXPECT_TRUE(os::failed_with(read_nbt_file(file), std::errc::file_too_large));
}

TEST(ServerList, AnEditKeepsWhatTheGameStored)
{
    const test::TempDir game;
    // `acceptTextures` is a tag that the server list code never names, and `hidden` is a long
    // instead of a byte; the edits must get along with both.
    const NbtCompound stored{
        {"icon", "png"}, {"ip", "a.example"}, {"hidden", std::int64_t{-1}}, {"acceptTextures", NbtByte{1}}};
    const auto before =
        write_nbt(NbtCompound{{"servers", NbtList{.items = {stored}}}, {"other", 1.5}}, Compression::none);
    test::write(game / "servers.dat", before);

    ASSERT_OK(edit_server_entry(game.path(), 0, " First ", "a.example"));
    // Checked at once, because the next change replaces the old file again.
    EXPECT_EQ(test::read(game / "servers.dat_old"), before);
    ASSERT_OK(add_server_entry(game.path(), "Second", " b.example:1 "));
    EXPECT_EQ(json::compact(must(read_server_list(game.path()))),
              R"([{"name":"First","ip":"a.example","icon":"png","hidden":true},)"
              R"({"name":"Second","ip":"b.example:1","icon":null,"hidden":false}])");

    // The address differs in case alone, which is enough to drop the icon.
    ASSERT_OK(edit_server_entry(game.path(), 0, "First", "A.example"));
    ASSERT_OK(remove_server_entry(game.path(), 1));
    // One server is left, so index 1 no longer exists.
    EXPECT_FAILS(remove_server_entry(game.path(), 1), ErrorCode::not_found, "server not found | index=1");
    const auto root = must(read_nbt_file(game / "servers.dat"));
    const auto& server = std::get<NbtList>(root["servers"]).items.at(0);
    EXPECT_TRUE(root["other"].exists() && server["acceptTextures"].flag() && !server["icon"].exists());

    // A change to a broken file has to fail and leave its bytes alone.
    test::write(game / "servers.dat", "junk");
    EXPECT_FAILS(add_server_entry(game.path(), "a", "a"), ErrorCode::parse, "servers.dat");
    EXPECT_EQ(test::read(game / "servers.dat"), "junk");
}

} // namespace
} // namespace q7::world
