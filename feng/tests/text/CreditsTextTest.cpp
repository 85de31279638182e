// The credits reader: which file a language and territory read, files of every size and byte
// order (a file shorter than a character, an odd last byte, no final line break, big-endian
// behind a byte-order mark), blank lines, and where long lines break.
#include "feng/text/CreditsText.h"

#include "tools/DemoShellScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string Narrow(const wchar16 *line)
{
    std::string s;
    for (; line != nullptr && *line != 0; line++)
        s += *line < 0x80 ? (char)*line : '?';
    return s;
}

// Every line the reader gives, in order.
std::vector<std::string> Lines(CreditsText &text)
{
    std::vector<std::string> lines;
    for (const wchar16 *l = text.First(); l != nullptr; l = text.Next())
        lines.push_back(Narrow(l));
    return lines;
}

std::vector<uint8_t> Little(const std::string &text)
{
    std::vector<uint8_t> out;
    for (char c : text)
    {
        out.push_back((uint8_t)c);
        out.push_back(0);
    }
    return out;
}

std::vector<std::string> Wrapped(const std::string &line, int width = CREDITS_WRAP_WIDTH)
{
    CreditsText text;
    const std::vector<uint8_t> bytes = Little(line + "\r\n");
    EXPECT_TRUE(text.LoadBytes(bytes.data(), (int)bytes.size()));
    text.Wrap(width);
    return Lines(text);
}

TEST(CreditsText, TheLanguageAndTerritoryPickTheFile)
{
    const struct
    {
        int Language, Territory, Second;
        const char *File;
    } cases[] = {
        {0, 0, 0, "CREDITS\\NA_ENGLISH.TXT"}, {0, 0, 5, "CREDITS\\NA_ENGLISH.TXT"},
        {0, 5, 5, "CREDITS\\UK_ENGLISH.TXT"}, {0, 3, 1, "CREDITS\\UK_ENGLISH.TXT"},
        {0, 5, 9, "CREDITS\\UK_ENGLISH.TXT"}, {0, 5, 4, "CREDITS\\GERMAN.TXT"},
        {0, 5, 10, "CREDITS\\GERMAN.TXT"},    {0, 1, 0, "CREDITS\\GERMAN.TXT"},
        {2, 0, 0, "CREDITS\\GERMAN.TXT"},     {1, 0, 5, "CREDITS\\FRENCH.TXT"},
        {10, 5, 5, "CREDITS\\JAPANESE.TXT"},  {11, 0, 0, "CREDITS\\UNKNOWN.TXT"},
    };
    for (const auto &c : cases)
    {
        char name[CREDITS_NAME_SIZE];
        BuildCreditsFileName(name, (int)sizeof(name), c.Language, c.Territory, c.Second);
        EXPECT_STREQ(name, c.File) << c.Language << " " << c.Territory << " " << c.Second;
    }
}

TEST(CreditsText, FilesOfAnySizeReadWholeCharactersOnly)
{
    const struct
    {
        std::vector<uint8_t> Bytes;
        bool Loads;
        std::vector<std::string> Lines;
    } cases[] = {
        {{}, false, {}},
        {{'A'}, false, {}},                                    // shorter than a character
        {{'A', 0}, true, {"A"}},                               // no line break: the line stays whole
        {{'A', 0, 'B', 0, 'C'}, true, {"AB"}},                 // the odd last byte is no character
        {{'A', 0, '\n', 0, 'B', 0, 'C', 0}, true, {"A", "BC"}}, // the last line keeps its last character
        {{0xFF, 0xFE}, true, {}},                              // a byte-order mark and nothing else
        {{'\r', 0, '\n', 0}, true, {}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        CreditsText text;
        EXPECT_EQ(text.LoadBytes(cases[i].Bytes.data(), (int)cases[i].Bytes.size()), cases[i].Loads) << i;
        EXPECT_EQ(text.Empty(), !cases[i].Loads) << i;
        text.Wrap(CREDITS_WRAP_WIDTH);
        EXPECT_EQ(Lines(text), cases[i].Lines) << i;
    }
    CreditsText missing;
    EXPECT_FALSE(missing.Load("CREDITS\\NO_SUCH_FILE.TXT"));
    EXPECT_EQ(missing.First(), nullptr);
    EXPECT_EQ(missing.Next(), nullptr);
}

TEST(CreditsText, BigEndianReadsAsLittleEndianAndBlankLinesLeaveNoGap)
{
    const std::vector<std::string> lines = {"ROLL CALL", "", "", "Driving Model", "Tyres \xfc and Springs", "", "End"};
    for (const char *ends : {"\r\n", "\n", "\r", "\n\r"})
    {
        const std::vector<uint8_t> little = EncodeCreditsText(lines, false, ends);
        const std::vector<uint8_t> big = EncodeCreditsText(lines, true, ends);
        ASSERT_EQ(big[0], 0xFE);
        CreditsText a, b;
        ASSERT_TRUE(a.LoadBytes(little.data(), (int)little.size()));
        ASSERT_TRUE(b.LoadBytes(big.data(), (int)big.size()));
        a.Wrap(CREDITS_WRAP_WIDTH);
        b.Wrap(CREDITS_WRAP_WIDTH);
        const std::vector<std::string> expected = {"ROLL CALL", "Driving Model", "Tyres ? and Springs", "End"};
        EXPECT_EQ(Lines(a), expected) << "line ends " << (int)ends[0];
        EXPECT_EQ(Lines(b), expected) << "line ends " << (int)ends[0];
        // The same characters, the non-ASCII one included.
        const wchar16 *la = a.First(), *lb = b.First();
        for (int n = 0; n < 2; n++)
            la = a.Next(), lb = b.Next();
        ASSERT_EQ(Narrow(la), "Tyres ? and Springs");
        ASSERT_NE(la, nullptr);
        EXPECT_EQ(la[6], 0xFC);
        EXPECT_EQ(lb[6], 0xFC);
    }
}

TEST(CreditsText, LongLinesBreakAtTheirSpacesAndShortOnesNever)
{
    const std::string a45(45, 'a'), a60(60, 'a');
    const struct
    {
        std::string Line;
        std::vector<std::string> Lines;
    } cases[] = {
        {a45, {a45}},
        {std::string(20, 'b') + " " + std::string(24, 'c'), {std::string(20, 'b') + " " + std::string(24, 'c')}},
        {a60, {a60}},                          // no space at all
        {"   " + a60, {"   " + a60}},          // spaces only before the first character
        {std::string(30, 'x') + " " + std::string(30, 'y'), {std::string(30, 'x'), std::string(30, 'y')}},
        // Breaks at the last space run before the count passes the width, the run removed.
        {"one two three four five six seven eight nine ten eleven twelve",
         {"one two three four five six seven eight nine", "ten eleven twelve"}},
        {std::string(40, 'p') + "   " + std::string(10, 'q'), {std::string(40, 'p'), std::string(10, 'q')}},
        // No space before the width: the first space after it breaks.
        {std::string(50, 'r') + " s", {std::string(50, 'r'), "s"}},
        // The rest is a line of its own and breaks again.
        {a45.substr(0, 40) + " " + std::string(40, 'm') + " " + std::string(20, 'n'),
         {a45.substr(0, 40), std::string(40, 'm'), std::string(20, 'n')}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Wrapped(c.Line), c.Lines) << c.Line;
}

} // namespace
