#include "app/skins/pick_skin.hpp"

#include <gtest/gtest.h>

namespace q7::app {
namespace {

TEST(SkinLabels, ComeFromTheFileName)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/p/Red Steve.png", "Red Steve"},
        {"/p/.png", ".png"},
        {"/p/   .png", "Skin"},
        {"/p/a\tb.png", "ab"},
        {"/p/\xff.png", "\xef\xbf\xbd"},
        {"/p/1234567890123456789012345678901234567890.png", "12345678901234567890123456789012"},
    };
    for (const auto& [file, label] : cases) {
        EXPECT_EQ(label_of_file(file), label) << file;
    }
}

} // namespace
} // namespace q7::app
