/*
 * Checks that the pickers take their answers from the environment when it is set, and from the
 * fake desktop otherwise.
 */
#include "app/tests/test_app.hpp"
#include "app/window/pickers.hpp"

namespace q7::app {
namespace {

TEST(Pickers, TheStandInsAnswerEveryDialogInTurn)
{
    FakeDesktop desktop;
    EXPECT_EQ(pick_png(desktop), std::nullopt);
    EXPECT_EQ(pick_folder(desktop), std::nullopt);

    const test::ScopedEnv files("Q7_TEST_PICK_FILE", "/a.png|/b.zip");
    const test::ScopedEnv folder("Q7_TEST_PICK_FOLDER", "/saves");
    const auto first = pick_png(desktop);
    const auto second = pick_modpack(desktop);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Earlier picks in the same process may have moved the counter, so either piece may come
    // first.
    EXPECT_TRUE(*first == "/a.png" || *first == "/b.zip");
    // With two pieces, the third pick comes round to the first again.
    EXPECT_EQ(pick_instance_or_pack(desktop), first);
    EXPECT_EQ(pick_folder(desktop), fs::path("/saves"));

    const test::ScopedEnv empty("Q7_TEST_PICK_FILE", "");
    EXPECT_EQ(pick_mod_or_pack(desktop), std::nullopt);
}

} // namespace
} // namespace q7::app
