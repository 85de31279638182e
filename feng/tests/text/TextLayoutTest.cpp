// Metrics and glyph layout of String texts in a font made for the cases.
#include "feng/text/FETextLayout.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// 'A' and 'B' 60 wide (50-wide glyphs), 'C' 30, a space 10, '^' 8, 'i' a 2-wide glyph, the
// trade-mark sign; 'A' then 'B' kerns by -5. Line height 16.
class TextLayoutTest : public ::testing::Test
{
protected:
    // The font goes in as a registered chunk and comes back by the hash of its name in capitals,
    // the way a String finds its font. The assert ends a case here, so a body can use Font without
    // a null check.
    void SetUp() override
    {
        FEngFontDesc font;
        font.Name = "LAYOUT_TEST";
        font.Texture = "LAYOUT_TEX";
        font.LineHeight = 16.0f;
        // Each row gives the character, its advance, the left and top of its cell in the texture,
        // then the cell's width and height. 'A' advances 60 but draws 50, from 16 across.
        font.Glyphs = {{' ', 10, 0, 0, 0, 16},   {'A', 60, 16, 0, 50, 16},  {'B', 60, 80, 0, 50, 16},
                       {'C', 30, 140, 0, 28, 16}, {'^', 8, 170, 0, 8, 16},   {'i', 3, 180, 0, 2, 16},
                       {0x2122, 20, 190, 0, 16, 16}};
        // The amount is a signed number kept in 16 unsigned bits: -5 is stored as 65531 and has to
        // be read back as signed to put the B at 60 - 5 = 55.
        font.Kerning = {'A', 'B', (uint16_t)-5};
        ChunkWriter w;
        AddFEngFontChunk(w, font);
        Files.Register(w);
        Font = FEngFindFont(FEHashUpper("LAYOUT_TEST"));
        ASSERT_NE(Font, nullptr);
    }

    std::vector<FEGlyphQuad> Layout(const std::vector<wchar16> &chars, uint32_t flags, int wrap = 0,
                                    uint32_t justification = 0)
    {
        // Copied because the layout reads up to a zero, which the callers' lists leave out.
        std::vector<wchar16> text = chars;
        text.push_back(0);
        // Zeroed, so the text has only the flags, wrap width and justification a case asks for; 0
        // for the last two means no wrapping and a text that starts at the origin.
        FEObject o = {};
        o.Flags = flags;
        o.MaxWidth = (uint32_t)wrap;
        o.Justification = justification;
        std::vector<FEGlyphQuad> quads;
        // 256 by 64 is the texture size that U and V are divided by. The callback has no captures,
        // so the list to fill travels through the context pointer.
        FEngLayoutString(Font, 256, 64, text.data(), &o,
                         [](void *c, const FEGlyphQuad &q) { ((std::vector<FEGlyphQuad> *)c)->push_back(q); }, &quads);
        return quads;
    }

    static std::vector<wchar16> W(const char *s)
    {
        std::vector<wchar16> out;
        // The step through uint8_t keeps a character above 127 from being sign-extended into
        // another 16-bit code.
        for (; *s != 0; s++)
            out.push_back((uint8_t)*s);
        return out;
    }

    FEngTestFiles Files;
    const FEFont *Font = nullptr;
};

TEST_F(TextLayoutTest, NewlinesBreakLinesUnlessTheyAreCharacters)
{
    const std::vector<FEGlyphQuad> two = Layout(W("AB^AB"), 0);
    // The '^' ends the line without a glyph of its own, so five characters give four quads.
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[2].X0, 0.0f);
    EXPECT_EQ(two[2].Y0, two[0].Y0 + 16.0f);
    const std::vector<FEGlyphQuad> one = Layout(W("AB^AB"), FE_TEXT_NEWLINE_IS_CHAR);
    ASSERT_EQ(one.size(), 5u);
    // 60 for A, less 5 of kerning, plus 60 for B: the pen stands at 115.
    EXPECT_EQ(one[2].X0, 115.0f) << "'^' drawn after the kerned B";
    EXPECT_EQ(one[4].Y0, one[0].Y0);

    const std::vector<wchar16> text = {'A', 'B', '^', 'A', 'B', 0};
    EXPECT_EQ(FEngLineCount(Font, text.data(), 0, 0), 2);
    EXPECT_EQ(FEngLineCount(Font, text.data(), FE_TEXT_NEWLINE_IS_CHAR, 0), 1);
    // The extra leading of 2 goes between lines and not under the last: (16 + 2) + 16.
    EXPECT_EQ(FEngTextHeight(Font, text.data(), 2), 18.0f + 16.0f);
    const wchar16 empty[1] = {0};
    // An empty text still has the height of one line.
    EXPECT_EQ(FEngTextHeight(Font, empty, 2), 16.0f);
    EXPECT_EQ(FEngWidestLine(Font, text.data(), 0), 115.0f);
}

// Words of 60 in a wrap width of 100 break at the space; with flag 0x200 a wordless line breaks
// before the character that reaches the width.
TEST_F(TextLayoutTest, WrappingAtSpacesOrAtTheReachingCharacter)
{
    // A and the space take 70 and B would make 130, so the line breaks at the space, which gets no
    // quad. B, space and C then come to exactly 100.
    const std::vector<FEGlyphQuad> words = Layout(W("A B C"), 0, 100);
    ASSERT_EQ(words.size(), 4u); // A, then B, space, C on the next line
    EXPECT_EQ(words[1].X0, 0.0f);
    EXPECT_EQ(words[1].Y0, words[0].Y0 + 16.0f);
    EXPECT_EQ(words[3].Y0, words[1].Y0) << "the second line keeps its last word: nothing follows it";
    const std::vector<wchar16> abc = {'A', ' ', 'B', ' ', 'C', 0};
    EXPECT_EQ(FEngLineCount(Font, abc.data(), 0, 100), 2);
    bool wrapped = false;
    // The width is that of the first line alone, without the space it broke at.
    EXPECT_EQ(FEngLineWidth(Font, abc.data(), 0, 100, &wrapped), 60.0f);
    EXPECT_TRUE(wrapped);

    // Three Cs take 90 and the fourth would make 120.
    const std::vector<FEGlyphQuad> anywhere = Layout(W("CCCCC"), FE_TEXT_WRAP_ANYWHERE, 100);
    ASSERT_EQ(anywhere.size(), 5u);
    EXPECT_EQ(anywhere[3].X0, 0.0f) << "the fourth C reached 100: it starts the next line";
    EXPECT_EQ(anywhere[3].Y0, anywhere[0].Y0 + 16.0f);
    const std::vector<FEGlyphQuad> noSpace = Layout(W("CCCCC"), 0, 100);
    EXPECT_EQ(noSpace[3].Y0, noSpace[0].Y0) << "no space: the whole reaching run stays on the line";
    // The break comes after the character that reached the width, so the fifth C opens the next
    // line.
    EXPECT_EQ(noSpace[4].X0, 0.0f);
}

TEST_F(TextLayoutTest, TokensTakeNoSpaceAndCutKerning)
{
    const std::vector<FEGlyphQuad> kerned = Layout(W("AB"), 0);
    ASSERT_EQ(kerned.size(), 2u);
    EXPECT_EQ(kerned[1].X0, 55.0f);
    // The name between the two '$' signs gives no quads and moves nothing: B stands at A's full
    // advance of 60, not at the kerned 55.
    const std::vector<FEGlyphQuad> token = Layout(W("A$ICON$B"), 0);
    ASSERT_EQ(token.size(), 2u);
    EXPECT_EQ(token[1].X0, 60.0f) << "no kerning after a token";
    const std::vector<FEGlyphQuad> lead = Layout(W("$ICON$ AB"), 0);
    // The space has a quad too, which makes three; it starts at 0, as if the token were not there.
    ASSERT_EQ(lead.size(), 3u);
    EXPECT_EQ(lead[0].X0, 0.0f);
    EXPECT_EQ(lead[1].X0, 10.0f);
    EXPECT_EQ(Layout(W("A$C$B"), 0).size(), 2u);
    // The font has no '$', so the three quads are A, C and B.
    EXPECT_EQ(Layout(W("A$C$B"), 0x800).size(), 3u) << "tokens off: the name's letters show";
}

TEST_F(TextLayoutTest, MappedCharactersNarrowGlyphsAndJustification)
{
    const std::vector<FEGlyphQuad> mapped = Layout({0xFF41, 153}, 0);
    ASSERT_EQ(mapped.size(), 2u);
    // The quad takes one texel more than the cell on each side: 16 - 1 = 15, 16 + 50 + 1 = 67, and
    // 0 + 16 + 1 = 17 down.
    EXPECT_FLOAT_EQ(mapped[0].U0, 15.0f / 256.0f) << "0xFF41 draws 'A'";
    EXPECT_FLOAT_EQ(mapped[0].U1, 67.0f / 256.0f);
    EXPECT_FLOAT_EQ(mapped[0].V1, 17.0f / 64.0f);
    EXPECT_FLOAT_EQ(mapped[1].U0, 189.0f / 256.0f) << "153 draws the trade-mark sign";
    const std::vector<FEGlyphQuad> narrow = Layout(W("i"), 0);
    ASSERT_EQ(narrow.size(), 1u);
    // A 2-wide glyph gets a quad 4 wide, more than its own advance of 3.
    EXPECT_EQ(narrow[0].X1 - narrow[0].X0, 4.0f);
    // 1 centres across and 4 centres down: half of 115 and half of 16 lie before the origin.
    // Below, 2 and 8 put the whole text before it.
    const std::vector<FEGlyphQuad> centred = Layout(W("AB"), 0, 0, 1 | 4);
    EXPECT_EQ(centred[0].X0, -57.5f);
    EXPECT_EQ(centred[0].Y0, -8.0f);
    const std::vector<FEGlyphQuad> right = Layout(W("AB"), 0, 0, 2 | 8);
    EXPECT_EQ(right[0].X0, -115.0f);
    EXPECT_EQ(right[0].Y0, -16.0f);
}

TEST_F(TextLayoutTest, StringGeometryIsMeasuredInItsFont)
{
    FEObject *s = FECreateObject(FE_OBJECT_STRING, 84);
    float *size = s->PropFloats(FE_PROP_SIZE, 3);
    // Only the scale across is changed, so the height stays at one line while the width becomes 2
    // * 115.
    size[0] = 2.0f, size[1] = 1.0f, size[2] = 1.0f;
    s->Justification = 1; // centred across
    const uint16_t ab[] = {'A', 'B', 0};
    FEngSetObjectText(s, ab);
    float x = 0, y = 0, w = 0, h = 0;
    EXPECT_FALSE(FEngGetStringRect(s, &x, &y, &w, &h)) << "no font yet";
    // A String names its font by the same hash SetUp looks it up with; until it does, there is
    // nothing to measure with.
    s->ResourceHandle = FEHashUpper("LAYOUT_TEST");
    ASSERT_TRUE(FEngGetStringRect(s, &x, &y, &w, &h));
    EXPECT_FLOAT_EQ(w, 230.0f) << "A and B kerned, twice as wide";
    EXPECT_FLOAT_EQ(h, 16.0f);
    EXPECT_FLOAT_EQ(x, -115.0f);
    FEDestroyObject(s);
}

} // namespace
