#include "q7-base/time.hpp"
#include "q7-skin/png.hpp"
#include "q7-skin/tests/pictures.hpp"
#include "q7-skin/wardrobe.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <thread>

namespace q7::skin {
namespace {

using pictures::plain_rgba;
using q7::test::must;

std::string picture(std::uint8_t alpha = 255)
{
    return plain_rgba(64, 32, alpha);
}

class Wardrobes : public testing::Test {
protected:
    Wardrobe load() { return must(load_wardrobe(home.path())); }
    std::vector<std::string> textures() { return q7::test::files_below(home / "skins/tex"); }

    q7::test::TempDir home;
};

TEST_F(Wardrobes, AddsEachPictureOnceForEachKind)
{
    EXPECT_TRUE(load().skins.empty());
    EXPECT_FALSE(fs::exists(wardrobe_path(home.path())));

    const auto skin = must(add_wardrobe_skin(home.path(), picture(), "  Red  ", SkinModel::slim));
    EXPECT_EQ(skin.label, "Red");
    EXPECT_TRUE(skin.legacy);
    EXPECT_EQ(skin.id, "s" + skin.hash.substr(0, 12));
    EXPECT_TRUE(parse_rfc3339(skin.added) && skin.added.size() == 25 && skin.added[22] == ':') << skin.added;
    const auto again = must(add_wardrobe_skin(home.path(), picture(), "Blue", SkinModel::classic));
    EXPECT_EQ(again.label, "Red");
    EXPECT_EQ(again.model, SkinModel::slim);

    const auto cape = must(add_wardrobe_cape(home.path(), picture(), "Red"));
    EXPECT_EQ(cape.id, "c" + skin.hash.substr(0, 12));
    EXPECT_EQ(load().skins.size(), 1);
    EXPECT_EQ(textures(), std::vector{skin.hash + ".png"});
    EXPECT_EQ(must(read_wardrobe_texture(home.path(), skin.hash)),
              must(check_skin_png(picture(), TextureKind::skin)).png);

    must(remove_wardrobe_item(home.path(), skin.id));
    EXPECT_EQ(textures().size(), 1) << "the cape still shows it";
    must(remove_wardrobe_item(home.path(), cape.id));
    EXPECT_TRUE(textures().empty());
}

TEST_F(Wardrobes, WearsOnlyWhatItHolds)
{
    const auto skin = must(add_wardrobe_skin(home.path(), picture(), "Skin", SkinModel::classic));
    const auto cape = must(add_wardrobe_cape(home.path(), picture(7), "Cape"));
    must(wear_wardrobe(home.path(), Wear{skin.id}, Wear{cape.id}));
    EXPECT_EQ(load().worn_skin()->id, skin.id);

    const auto before = q7::test::read(wardrobe_path(home.path()));
    EXPECT_FAILS(wear_wardrobe(home.path(), TakeOff{}, Wear{skin.id}), ErrorCode::not_found,
                 "not in the wardrobe | id=" + skin.id + " | reason=notInWardrobe");
    EXPECT_EQ(q7::test::read(wardrobe_path(home.path())), before);

    const auto off = must(wear_wardrobe(home.path(), TakeOff{}, Keep{}));
    EXPECT_EQ(off.wearing.skin, std::nullopt);
    EXPECT_EQ(off.wearing.cape, cape.id);
    EXPECT_EQ(must(remove_wardrobe_item(home.path(), cape.id)).wearing.cape, std::nullopt);

    const auto updated = must(update_wardrobe_item(home.path(), skin.id, "Renamed", SkinModel::slim));
    EXPECT_EQ(updated.skins.at(0).label, "Renamed");
    EXPECT_EQ(updated.skins.at(0).model, SkinModel::slim);
    EXPECT_FAILS(update_wardrobe_item(home.path(), "s000000000000", std::nullopt, std::nullopt), ErrorCode::not_found,
                 "notInWardrobe");
}

TEST_F(Wardrobes, LabelsAreOneToThirtyTwoCharacters)
{
    EXPECT_EQ(must(check_label("  Red  ")), "Red");
    const std::string chinese = [] {
        std::string text;
        for (int n = 0; n < 32; ++n) {
            text += "皮";
        }
        return text;
    }();
    EXPECT_EQ(must(check_label(chinese)), chinese);
    for (const auto* const label : {"", "   ", "Red\tSteve", "123456789012345678901234567890123"}) {
        EXPECT_FAILS(check_label(label), ErrorCode::other, "name must be 1–32 characters | reason=badLabel") << label;
    }
    EXPECT_FAILS(add_wardrobe_skin(home.path(), picture(), "", SkinModel::classic), ErrorCode::other, "badLabel");
    EXPECT_FAILS(check_texture_hash(home.path(), std::string(64, 'A')), ErrorCode::unsafe_path, "invalid texture hash");
    EXPECT_FAILS(check_texture_hash(home.path(), "../wardrobe"), ErrorCode::unsafe_path);
}

TEST_F(Wardrobes, AFileThatDoesNotReadIsKept)
{
    const auto file = wardrobe_path(home.path());
    for (const auto* const text : {R"({"skins":[{"id":"s1","label":"A","hash":"h","model":"Slim","added":"t"}]})",
                                   R"({"skins":[],"skins":[]})"}) {
        q7::test::write(file, text);
        EXPECT_FAILS(load_wardrobe(home.path()), ErrorCode::parse, "source=" + file.native());
        EXPECT_FAILS(add_wardrobe_skin(home.path(), picture(), "A", SkinModel::classic), ErrorCode::parse);
        EXPECT_EQ(q7::test::read(file), text);
    }
    q7::test::write(file, R"({"skins":[{"id":"s1","label":"A","hash":"h","model":"slim","added":"t"}],"capes":[)"
                          R"({"id":"c1","label":"B","hash":"h","added":"t","extra":1}]})");
    const auto read = load();
    EXPECT_FALSE(read.skins.at(0).legacy);
    EXPECT_EQ(read.capes.at(0).id, "c1");
}

TEST_F(Wardrobes, OverlappingChangesLoseNothing)
{
    constexpr int count = 8;
    std::vector<std::jthread> threads;
    for (int n = 0; n < count; ++n) {
        threads.emplace_back([&, n] {
            EXPECT_OK(
                add_wardrobe_skin(home.path(), picture(static_cast<std::uint8_t>(n + 1)), "S", SkinModel::classic));
        });
    }
    threads.clear();
    EXPECT_EQ(load().skins.size(), count);
    EXPECT_EQ(textures().size(), count);
}

} // namespace
} // namespace q7::skin
