// The online screens' texts that name a label: "0x" and up to eight hexadecimal digits read as
// the label's text in the loaded language; anything else is kept as written.
#include "fe/shell/LabelText.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(LabelText, AHexadecimalLabelReadsAsItsTextAndOtherTextsStay)
{
    const LanguageTableFixture english(DemoLanguage("ENGLISH"));
    ASSERT_TRUE(english.Loaded());
    struct Case
    {
        const char *Text;
        const char *Shown;
        int IsLabel;
    };
    const Case cases[] = {
        {"0xD87133BC", "PLAYER 1", 1},  {"0xd87133bd", "PLAYER 2", 1},     {"0XE76CD783", "AUDIO", 1},
        {"LOBBY 3", "LOBBY 3", 0},      {"0x", "0x", 0},                   {"0xD87133BG", "0xD87133BG", 0},
        {"0x1D87133BC", "0x1D87133BC", 0}, {"x0D87133BC", "x0D87133BC", 0}, {"", "", 0},
    };
    for (const Case &c : cases)
    {
        int isLabel = -1;
        EXPECT_EQ(std::string(ResolveLabelText(c.Text, &isLabel)), c.Shown) << c.Text;
        EXPECT_EQ(isLabel, c.IsLabel) << c.Text;
    }
    int isLabel = -1;
    EXPECT_STREQ(ResolveLabelText(nullptr, &isLabel), "");
    EXPECT_EQ(isLabel, 0);
    EXPECT_STREQ(ResolveLabelText("0x1", nullptr), ResolveLabelText("0x00000001", nullptr))
        << "a label without its own text reads as the fallback's, however it is written";
}

} // namespace
