#include "app/tests/test_app.hpp"
#include "app/toolsave/open_tools.hpp"
#include "app/toolsave/tool_saves.hpp"
#include "q7-archive/zip_reader.hpp"
#include "q7-archive/zip_writer.hpp"
#include "q7-base/digest.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/url.hpp"
#include "q7-os/files.hpp"
#include "q7-store/instances.hpp"
#include "tests/support/memory.hpp"

#include <fstream>

namespace q7::app {
namespace {

using test::must;

constexpr std::string_view window = "tool-banner";
constexpr std::size_t part_size = 4 * 1024 * 1024;

std::string origin()
{
    return "https://tools." + std::string(endpoints::maker_domain());
}

std::string zip_of(const std::vector<archive::ZipItem>& items)
{
    test::TempDir dir;
    must(archive::write_zip(dir.path() / "a.zip", items));
    return test::read(dir.path() / "a.zip");
}

std::string mod_jar()
{
    return zip_of({{"fabric.mod.json", std::string(R"({"id":"tower"})")}});
}

class ToolSaves : public TestApp {
protected:
    ToolSaves()
    {
        must(app.instances().create({.id = "a", .name = "a", .mc = "1.21.1"}));
        test::write(game() / "saves" / "W" / "level.dat", "level");
        app.part<OpenTools>().add(std::string(window), {.id = "banner", .title = "Banners"});
    }

    fs::path game() const { return app.paths().game_dir("a"); }

    Result<json::Value> send(Invocation call)
    {
        const auto reply = invoke(std::move(call));
        if (reply.ok) {
            return json::parse(reply.json, "reply");
        }
        return std::unexpected(test::must(json::parse<ErrorInfo>(reply.json, "reply")));
    }

    Result<json::Value> save(json::Object meta, std::string body, std::string_view from = window)
    {
        meta.push_back({"origin", origin()});
        meta.push_back({"instance", "a"});
        return send({.command = "tool_save",
                     .window = std::string(from),
                     .body = std::move(body),
                     .raw = true,
                     .headers = {{"x-q7-save", net::percent_encode(json::compact(json::Value(meta)))}}});
    }

    Result<json::Value> command(std::string name, json::Object args)
    {
        return send(
            {.command = std::move(name), .window = std::string(window), .body = json::compact(json::Value(args))});
    }

    Result<json::Value> part(const std::string& token, std::uint64_t index, std::string bytes)
    {
        return send({.command = "tool_save_chunk",
                     .window = std::string(window),
                     .body = std::move(bytes),
                     .raw = true,
                     .headers = {{"x-q7-chunk", token + ":" + std::to_string(index)}}});
    }

    /// Sends `file` in parts as a tool page does, and saves it; `parts` may reorder them.
    Result<json::Value> save_in_parts(std::string_view kind, std::string_view name, const fs::path& file,
                                      std::function<std::uint64_t(std::uint64_t)> order = {})
    {
        const auto size = must(os::file_info(file)).size;
        const auto begun = TRY(command("tool_save_begin", {{"origin", origin()},
                                                           {"id", "upload"},
                                                           {"kind", std::string(kind)},
                                                           {"name", std::string(name)},
                                                           {"size", size}}));
        const auto token = std::string(begun.text().value());
        std::ifstream in(file, std::ios::binary);
        Hasher hasher(Algorithm::sha256);
        std::string piece(part_size, '\0');
        for (std::uint64_t index = 0; in.read(piece.data(), part_size) || in.gcount() > 0; ++index) {
            piece.resize(static_cast<std::size_t>(in.gcount()));
            hasher.update(piece);
            TRY(part(token, order ? order(index) : index, piece));
            piece.resize(part_size);
        }
        TRY(command("tool_save_end", {{"token", token}, {"sha256", digest_override.value_or(hasher.finish_hex())}}));
        return save({{"kind", std::string(kind)}, {"chunk", token}}, "");
    }

    /// The token of a transfer of `bytes` in one part, finished.
    std::string finished_transfer(std::string_view kind, std::string_view name, const std::string& bytes)
    {
        const auto begun = must(command("tool_save_begin", {{"origin", origin()},
                                                            {"id", "upload"},
                                                            {"kind", std::string(kind)},
                                                            {"name", std::string(name)},
                                                            {"size", bytes.size()}}));
        const auto token = std::string(begun.text().value());
        must(part(token, 0, bytes));
        must(command("tool_save_end", {{"token", token}, {"sha256", digest_hex(Algorithm::sha256, bytes)}}));
        return token;
    }

    std::vector<std::string> leftovers() const
    {
        auto files = test::files_below(app.paths().tmp_dir() / "q7save");
        for (const auto& name : test::files_below(game() / "saves")) {
            if (name.starts_with(".")) {
                files.push_back(name);
            }
        }
        return files;
    }

    std::optional<std::string> digest_override;
};

TEST_F(ToolSaves, OnlyAFramedToolWindowOfAKorvanePageMaySave)
{
    // A page shown directly reaches no command at all.
    const auto direct = invoke({.command = "tool_save", .window = "toolx-banner", .raw = true});
    EXPECT_FALSE(direct.ok);
    EXPECT_EQ(direct.json, R"("Command tool_save not found")");
    for (const auto* from : {"main", "tool-other"}) {
        EXPECT_TRUE(test::failed(save({{"kind", "banner"}, {"name", "b.png"}}, "png", from), ErrorCode::unsupported,
                                 "not a tool window"))
            << from;
    }
    const auto stranger =
        send({.command = "tool_save",
              .window = std::string(window),
              .body = "png",
              .raw = true,
              .headers = {{"x-q7-save", net::percent_encode(R"({"kind":"banner","origin":"https://evil.example"})")}}});
    EXPECT_TRUE(test::failed(stranger, ErrorCode::unsupported, "not from a Korvane page"));
    for (const auto* bad : {"http://", "https://a.b."}) {
        EXPECT_TRUE(test::failed(send({.command = "tool_save",
                                       .window = std::string(window),
                                       .headers = {{"x-q7-save", bad + std::string(endpoints::maker_domain())}}}),
                                 ErrorCode::unsupported, ""));
    }
    const auto no_origin = send({.command = "tool_save",
                                 .window = std::string(window),
                                 .headers = {{"x-q7-save", net::percent_encode(R"({"kind":"banner"})")}}});
    EXPECT_TRUE(test::failed(no_origin, ErrorCode::unsupported, "origin"));
    EXPECT_TRUE(test::files_below(game() / "screenshots").empty());
}

TEST_F(ToolSaves, AFunctionComesWithItsDataPack)
{
    const auto first = must(save({{"kind", "function"}, {"world", "W"}, {"name", "tp.mcfunction"}}, "tp @s ~ ~1 ~"));
    EXPECT_EQ(first["path"].text(), "saves/W/datapacks/korvane-tools/data/korvane/function/tp.mcfunction");
    EXPECT_EQ(test::read(game() / "saves/W/datapacks/korvane-tools/pack.mcmeta"),
              R"({"pack":{"description":"Functions saved from Korvane tools","max_format":999,"min_format":4,)"
              R"("pack_format":48,"supported_formats":{"max_inclusive":999,"min_inclusive":4}}})");
    const auto second = must(save({{"kind", "function"}, {"world", "W"}, {"name", "tp.mcfunction"}}, "tp @s ~ ~2 ~"));
    EXPECT_EQ(second["path"].text(), "saves/W/datapacks/korvane-tools/data/korvane/function/tp-2.mcfunction");
    EXPECT_EQ(second["extra"][0].text(), "/function korvane:tp-2");
    EXPECT_EQ(test::read(game() / second["path"].text().value()), "tp @s ~ ~2 ~");

    EXPECT_TRUE(test::failed(save({{"kind", "function"}, {"world", "Gone"}, {"name", "tp.mcfunction"}}, "x"),
                             ErrorCode::unsupported, "that world doesn't exist"));
}

TEST_F(ToolSaves, AModNeedsTheConfirmationAndADescriptor)
{
    EXPECT_TRUE(test::failed(save({{"kind", "mod"}, {"name", "tower.jar"}}, mod_jar()), ErrorCode::unsupported,
                             "mods need an explicit confirmation"));
    EXPECT_TRUE(test::failed(save({{"kind", "mod"}, {"name", "tower.jar"}, {"mod_confirmed", true}},
                                  zip_of({{"assets/a.png", std::string("x")}})),
                             ErrorCode::unsupported, "not a Minecraft mod"));
    EXPECT_TRUE(test::files_below(game() / "mods").empty());

    const auto saved = must(save({{"kind", "mod"}, {"name", "tower.jar"}, {"mod_confirmed", true}}, mod_jar()));
    EXPECT_EQ(saved["path"].text(), "mods/tower.jar");
    EXPECT_EQ(test::read(game() / "mods/tower.jar"), mod_jar());
}

TEST_F(ToolSaves, CommandsAreKeptAsBlocksOfOneFile)
{
    EXPECT_EQ(must(save({{"kind", "command"}}, "/give @p dirt\r\n"))["path"].text(), "korvane/commands.txt");
    must(save({{"kind", "command"}}, "/time set day"));
    const auto blocks = test::read(game() / "korvane/commands.txt");
    EXPECT_TRUE(blocks.starts_with("# ")) << blocks;
    EXPECT_TRUE(blocks.contains(" · Banners\n/give @p dirt\n\n\n# ")) << blocks;
    EXPECT_TRUE(blocks.ends_with(" · Banners\n/time set day\n\n")) << blocks;
    EXPECT_TRUE(test::failed(save({{"kind", "text"}}, "\xff\xfe"), ErrorCode::unsupported, "not text"));
    EXPECT_TRUE(test::failed(save({{"kind", "text"}}, std::string(256 * 1024 + 1, 't')), ErrorCode::unsupported,
                             "file is too large"));
    EXPECT_TRUE(test::failed(save({{"kind", "song"}, {"name", "x.nbs"}}, ""), ErrorCode::unsupported, "empty file"));
}

TEST_F(ToolSaves, AWorldEditSchematicIsCopiedWhereWorldEditLooks)
{
    test::write(game() / "mods/worldedit.jar", zip_of({{"fabric.mod.json", std::string(R"({"id":"worldedit"})")}}));
    const auto saved = must(save({{"kind", "schematic"}, {"name", "castle.schem"}}, "castle"));
    EXPECT_EQ(saved["path"].text(), "schematics/castle.schem");
    EXPECT_EQ(saved["extra"][0].text(), "config/worldedit/schematics/castle.schem");
    EXPECT_EQ(test::read(game() / "config/worldedit/schematics/castle.schem"), "castle");

    const auto other = must(save({{"kind", "schematic"}, {"name", "tower.litematic"}}, "tower"));
    EXPECT_TRUE(other["extra"].items().empty());
}

TEST_F(ToolSaves, SavesNeverReplaceAFile)
{
    test::write(game() / "korvane/songs/x.nbs", "mine");
    EXPECT_EQ(must(save({{"kind", "song"}, {"name", "x.nbs"}}, "tool's"))["path"].text(), "korvane/songs/x (2).nbs");
    EXPECT_EQ(test::read(game() / "korvane/songs/x.nbs"), "mine");
}

TEST_F(ToolSaves, AWorldInPartsBecomesANewWorld)
{
    test::TempDir dir;
    must(archive::write_zip(dir.path() / "w.zip", {{"MyWorld/level.dat", std::string("level")},
                                                   {"MyWorld/region/r.0.0.mca", std::string(9 * 1024 * 1024, 'r')},
                                                   {"Other/level.dat", std::string("other")}}));
    const auto saved = must(save_in_parts("world", "w.zip", dir.path() / "w.zip"));
    EXPECT_EQ(saved["path"].text(), "saves/MyWorld");
    EXPECT_EQ(test::files_below(game() / "saves/MyWorld"), (std::vector<std::string>{"level.dat", "region/r.0.0.mca"}));
    EXPECT_FALSE(os::path_exists(game() / "saves/Other"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ToolSaves, ABrokenWorldLeavesNothingBehind)
{
    test::TempDir dir;
    const auto world = dir.path() / "w.zip";
    must(archive::write_zip(world, {{"MyWorld/level.dat", std::string("level")},
                                    {"MyWorld/region/r.0.0.mca", std::string(9 * 1024 * 1024, 'r')}}));

    EXPECT_TRUE(test::failed(save_in_parts("world", "w.zip", world, [](std::uint64_t index) { return index ^ 1; }),
                             ErrorCode::unsupported, "part out of order"));
    EXPECT_TRUE(leftovers().empty());

    digest_override = std::string(64, 'a');
    EXPECT_TRUE(test::failed(save_in_parts("world", "w.zip", world), ErrorCode::unsupported, "sha256 mismatch"));
    EXPECT_TRUE(leftovers().empty());
    digest_override.reset();

    must(archive::write_zip(world, {{"MyWorld/level.dat", std::string("level")},
                                    {"MyWorld/region/r.0.0.mca", std::string("r")},
                                    {"MyWorld/../x", std::string("out")}}));
    EXPECT_TRUE(
        test::failed(save_in_parts("world", "w.zip", world), ErrorCode::unsupported, "unsafe path in the world zip"));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(test::files_below(game() / "saves"), (std::vector<std::string>{"W/level.dat"}));
    EXPECT_FALSE(os::path_exists(game() / "x"));
}

TEST_F(ToolSaves, ATransferIsSavedOnlyAsWhatItWasBegunAs)
{
    const auto jar = mod_jar();
    const auto token = finished_transfer("mod", "tower.jar", jar);
    EXPECT_TRUE(test::failed(save({{"kind", "image"}, {"chunk", token}}, ""), ErrorCode::unsupported,
                             "transfer does not match"));
    EXPECT_TRUE(test::failed(save({{"kind", "mod"}, {"chunk", token}, {"mod_confirmed", true}}, ""),
                             ErrorCode::unsupported, "unknown or expired transfer"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ToolSaves, AFileSentInPartsIsMovedIntoPlaceNotCopied)
{
    const auto jar = mod_jar();
    const auto token = finished_transfer("mod", "tower.jar", jar);
    // A time that no file written now has marks the part file.
    ASSERT_EQ(leftovers().size(), 1U);
    const auto marked = fs::file_time_type::clock::now() - std::chrono::days(400);
    fs::last_write_time(app.paths().tmp_dir() / "q7save" / leftovers().front(), marked);

    const auto saved = must(save({{"kind", "mod"}, {"chunk", token}, {"mod_confirmed", true}}, ""));
    EXPECT_EQ(saved["path"].text(), "mods/tower.jar");
    EXPECT_EQ(test::read(game() / "mods/tower.jar"), jar);
    EXPECT_EQ(fs::last_write_time(game() / "mods/tower.jar"), marked);
    EXPECT_TRUE(leftovers().empty());
}

/// Marks the entry as a symbolic link made on Unix, whose content is its target.
std::string with_link(std::string zip, std::string_view name)
{
    for (auto at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 1)) {
        constexpr std::size_t made_by = 4, name_length = 28, external = 38, name_at = 46;
        const auto length = static_cast<unsigned char>(zip[at + name_length]) |
                            static_cast<unsigned char>(zip[at + name_length + 1]) << 8;
        if (zip.compare(at + name_at, length, name) == 0) {
            zip[at + made_by + 1] = 3;
            const std::uint32_t mode = 0120777U << 16;
            for (std::size_t byte = 0; byte < 4; ++byte) {
                zip[at + external + byte] = static_cast<char>((mode >> (8 * byte)) & 0xFF);
            }
        }
    }
    return zip;
}

TEST_F(ToolSaves, AWorldsEntriesAreTakenByTheirNormalNamesAndLinksBecomeFiles)
{
    const auto zip = with_link(zip_of({{"Island\\level.dat", std::string("level")},
                                       {"Island\\region\\r.0.0.mca", std::string("r")},
                                       {"Island/secrets", std::string("/etc/passwd")}}),
                               "Island/secrets");
    ASSERT_TRUE(must(archive::ZipReader::from_bytes(zip)).find("Island/secrets")->link);
    const auto saved = must(save({{"kind", "world"}, {"name", "island.zip"}}, zip));
    EXPECT_EQ(saved["path"].text(), "saves/Island");
    EXPECT_EQ(test::files_below(game() / "saves/Island"),
              (std::vector<std::string>{"level.dat", "region/r.0.0.mca", "secrets"}));
    EXPECT_TRUE(must(os::link_info(game() / "saves/Island/secrets")).is_file());
    EXPECT_EQ(test::read(game() / "saves/Island/secrets"), "/etc/passwd");
}

TEST_F(ToolSaves, BedrockFilesFindNoGameHere)
{
    EXPECT_TRUE(test::failed(save({{"kind", "bedrock"}, {"name", "pack.mcpack"}}, "pack"), ErrorCode::unsupported,
                             "Minecraft for Windows is not set up to open this file type"));
    EXPECT_TRUE(test::files_below(app.paths().tmp_dir()).empty());
}

/// A ZIP of a world named "Big" whose one region file holds `bytes` that do not compress, so that the archive is as
/// large as the world.
fs::path incompressible_world(const test::TempDir& dir, std::uint64_t bytes)
{
    const auto region = dir.path() / "r.0.0.mca";
    {
        std::ofstream out(region, std::ios::binary);
        std::uint64_t state = 88172645463325252ULL;
        std::vector<std::uint64_t> block(128 * 1024);
        for (std::uint64_t left = bytes; left > 0;) {
            for (auto& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            const auto count = std::min<std::uint64_t>(left, block.size() * sizeof(std::uint64_t));
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count));
            left -= count;
        }
    }
    must(archive::write_zip(dir.path() / "big.zip",
                            {{"Big/level.dat", std::string("level")}, {"Big/region/r.0.0.mca", region}}));
    fs::remove(region);
    return dir.path() / "big.zip";
}

TEST_F(ToolSaves, AWorldAsLargeAsAOneShotSaveMayBeIsHeldOnce)
{
    test::TempDir dir;
    constexpr std::uint64_t region_bytes = (512ULL << 20) - (1 << 20);
    auto body = test::read(incompressible_world(dir, region_bytes));
    ASSERT_LE(body.size(), 512U << 20);
    fs::remove(dir.path() / "big.zip");

    // The body is in memory already, as the request's is when the command begins.
    json::Value saved;
    const auto growth_mib =
        test::peak_growth_mib([&] { saved = must(save({{"kind", "world"}, {"name", "big.zip"}}, std::move(body))); });
    EXPECT_EQ(saved["path"].text(), "saves/Big");
    EXPECT_EQ(must(os::file_info(game() / "saves/Big/region/r.0.0.mca")).size, region_bytes);
    EXPECT_LT(growth_mib, 64U) << "the peak grew by " << growth_mib << " MiB";
    std::cout << "[ world of 512 MiB saved at once; peak resident size grew by " << growth_mib << " MiB ]\n";
}

TEST_F(ToolSaves, AHundredMebibyteWorldPassesInFlatMemory)
{
    test::TempDir dir;
    incompressible_world(dir, 100ULL << 20);

    json::Value saved;
    const auto growth_mib =
        test::peak_growth_mib([&] { saved = must(save_in_parts("world", "big.zip", dir.path() / "big.zip")); });
    EXPECT_EQ(saved["path"].text(), "saves/Big");
    EXPECT_EQ(must(os::file_info(game() / "saves/Big/region/r.0.0.mca")).size, 100ULL << 20);
    EXPECT_LT(growth_mib, 40U) << "the peak grew by " << growth_mib << " MiB";
    std::cout << "[ world of 100 MiB saved in parts; peak resident size grew by " << growth_mib << " MiB ]\n";
}

} // namespace
} // namespace q7::app
