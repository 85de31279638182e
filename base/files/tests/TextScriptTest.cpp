/*
 * Checks how TextScript splits text into tokens, walks them by command and argument, words its
 * errors and follows INCLUDESCRIPT lines. The in-memory tests feed literals through Parse, while
 * the file tests first write scripts into a temporary data folder and then read them by data name.
 * Messages arrive through CollectError, which appends to the shared gErrors list that SetUp
 * empties before each test. The order of calls within a walking test matters, because reads
 * advance a cursor that only moves forward.
 */
#include "base/MemoryPool.h"
#include "base/bVector.h"
#include "base/files/TextScript.h"
#include "base/files/tests/TestDataFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Global because the callback receives the message and nothing else, so it has no way to reach the
// fixture.
std::vector<std::string> gErrors;

void CollectError(const char *message)
{
    gErrors.push_back(message);
}

class TextScriptTest : public ::testing::Test
{
  protected:
    TextScript Script;

    void SetUp() override { gErrors.clear(); }

    // On a fresh Script the callback is set only after parsing, so gErrors shows what later
    // argument reads report. ParseFile uses the opposite order to catch parsing errors too.
    void Parse(const char *text)
    {
        Script.OpenFromMemory("test.txt", text, false);
        Script.SetErrorCallback(CollectError);
    }

    std::vector<std::string> Tokens()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Script.TokenCount; i++)
            out.push_back(Script.GetTokenText(i));
        return out;
    }
};

TEST_F(TextScriptTest, Tokens)
{
    // A word ending in a colon comes out in upper case, even when quoted, and a colon inside a
    // word does not split it. Within quotes, separators and // are plain text and a doubled quote
    // stands for one. A single slash starts no comment, which keeps path/to/file whole.
    struct Case
    {
        const char *text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,b=c", {"a", "b", "c"}},
        {"\"the words quoted\" x", {"the words quoted", "x"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"go: 1 // a comment, with=separators\n2", {"GO:", "1", "2"}},
        {"\"a // b\" path/to/file", {"a // b", "path/to/file"}},
        {"\r\n\t  last", {"last"}},
        {"mixed:Case: \"quoted:\"", {"MIXED:CASE:", "QUOTED:"}},
        {"", {}},
        {"// only a comment", {}},
    };
    // One Script serves all the cases, so each parse must also discard the tokens of the one
    // before; the two empty results at the end would show leftovers.
    for (const Case &c : cases)
    {
        Parse(c.text);
        EXPECT_EQ(Tokens(), c.tokens) << c.text;
    }
}

TEST_F(TextScriptTest, LinesAndDistances)
{
    Parse("START: 1 2\n\nNEXT: \"two\nlines\" 3\nEND:");
    ASSERT_EQ(Script.TokenCount, 7);
    EXPECT_EQ(Script.Tokens[0].Line, 1);
    EXPECT_EQ(Script.Tokens[3].Line, 3);
    EXPECT_EQ(Script.Tokens[5].Line, 3); // the line feed inside quotes is not counted
    EXPECT_EQ(Script.Tokens[6].Line, 4);
    // Distance counts tokens from this one to the next command, or to the end of the script:
    // START: at 0 and NEXT: at 3 give 3, and END: at 6 of 7 gives 1.
    EXPECT_EQ(Script.Tokens[0].Distance, 3);
    EXPECT_EQ(Script.Tokens[1].Distance, 2);
    EXPECT_EQ(Script.Tokens[6].Distance, 1);
    EXPECT_TRUE(Script.Tokens[3].IsCommand);
}

TEST_F(TextScriptTest, WalkingCommandsAndArguments)
{
    Parse("START: 1 2 3\nMOVE: 0x10 -0x10 +5 -7 hello\nsize: 70000 -40000\nVEC: 1.5 -2 3e1\nEND:");
    EXPECT_STREQ(Script.GetNextCommand(), "START:");
    EXPECT_EQ(Script.GetNextInt(), 1);
    EXPECT_STREQ(Script.GetNextCommand(), "MOVE:"); // skips 2 and 3
    EXPECT_EQ(Script.GetNextInt(), 16);
    EXPECT_EQ(Script.GetNextInt(), 0); // hexadecimal takes no sign
    // The 0 for -0x10 comes without a message and the 0 for +5 below comes with one, so the return
    // value alone cannot tell a rejected argument from a zero.
    EXPECT_TRUE(gErrors.empty());
    EXPECT_EQ(Script.GetNextInt(), 0); // +5 is not a number here
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "Expected a number but found +5 in line 2 in test.txt\n");
    EXPECT_EQ(Script.GetNextInt(), -7);
    EXPECT_STREQ(Script.GetNextArgumentIfAny(), "hello");
    // The next token is SIZE:, a command, so the optional read gives null rather than stepping
    // into it.
    EXPECT_EQ(Script.GetNextArgumentIfAny(), nullptr);
    EXPECT_EQ(Script.GetNextInt(), 0); // missing
    EXPECT_EQ(gErrors.back(), "Not enough arguments in line 2 in test.txt\n");

    EXPECT_STREQ(Script.FindCommand("Size:"), "SIZE:");
    gErrors.clear();
    // An out-of-range value is reported but still returned, cut to 16 bits: 70000 - 65536 = 4464,
    // and -40000 + 65536 = 25536.
    EXPECT_EQ(Script.GetNextShort(), (int16_t)70000);
    EXPECT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(Script.GetNextShort(), (int16_t)-40000);
    EXPECT_EQ(gErrors.size(), 2u);

    EXPECT_STREQ(Script.FindCommand("vec:"), "VEC:");
    bVector3 v;
    Script.GetNextVector(&v);
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, -2.0f);
    EXPECT_FLOAT_EQ(v.z, 30.0f);
    EXPECT_FALSE(Script.HasArgument());
    EXPECT_EQ(Script.FindCommand("START:"), nullptr); // the cursor only moves forward
    EXPECT_EQ(Script.GetNextCommand(), nullptr);
    EXPECT_STREQ(Script.GetLocation(), "line 5 in test.txt"); // the last token read

    TextScript fresh;
    fresh.OpenFromMemory("fresh.txt", "A: 1", false);
    EXPECT_STREQ(fresh.GetLocation(), "fresh.txt"); // before the first token
}

TEST_F(TextScriptTest, ErrorMessagesStayInTheirBuffer)
{
    std::string text = "N: ";
    text += std::string(600, 'x');
    Parse(text.c_str());
    Script.GetNextCommand();
    EXPECT_EQ(Script.GetNextInt(), 0);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0].size(), (size_t)TEXTSCRIPT_MESSAGE_LENGTH - 1);
    EXPECT_EQ(gErrors[0].compare(0, 28, "Expected a number but found "), 0);

    // A file name longer than a record holds is cut, and the location fits.
    std::string name(200, 'n');
    Script.OpenFromMemory(name.c_str(), "A: b", false);
    EXPECT_EQ(strlen(Script.Files[0].Name), (size_t)TEXTSCRIPT_NAME_LENGTH - 1);
}

class TextScriptFileTest : public TextScriptTest
{
  protected:
    TestDataFolder Data;

    void SetUp() override
    {
        // The base SetUp must still run to empty gErrors. If Create fails, the fatal failure makes
        // GoogleTest skip the test body.
        TextScriptTest::SetUp();
        ASSERT_TRUE(Data.Create("ts"));
    }

    void WriteText(const char *name, const char *text)
    {
        ASSERT_TRUE(Data.Write(name, text, strlen(text)));
    }

    // Reads a file and parses it into Script, errors going to gErrors.
    void ParseFile(const char *name)
    {
        Script.SetErrorCallback(CollectError);
        int size = 0;
        char *text = (char *)bReadWholeFile(name, &size, 0);
        ASSERT_NE(text, nullptr);
        Script.Parse(name, text, size);
        // Tests read tokens after this free, so Script must not keep pointers into the text.
        bFree(text);
    }
};

TEST_F(TextScriptFileTest, FileWithoutFinalSeparator)
{
    WriteText("SCRIPTS\\END.TXT", "START: 12 last"); // no terminator, no line feed
    ASSERT_TRUE(Script.Open("SCRIPTS\\END.TXT", false));
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"START:", "12", "last"}));
    EXPECT_FALSE(Script.Open("SCRIPTS\\NONE.TXT", false));
    // A failed Open also drops the tokens of the script opened before it.
    EXPECT_EQ(Script.TokenCount, 0);
}

TEST_F(TextScriptFileTest, IncludesUpToFourFiles)
{
    WriteText("S\\ONE.TXT", "ONE: 1");
    WriteText("S\\TWO.TXT", "TWO: 2");
    WriteText("S\\THREE.TXT", "THREE: 3");
    WriteText("S\\FOUR.TXT", "FOUR: 4");
    WriteText("S\\MAIN.TXT", "BEGIN:\nINCLUDESCRIPT: S\\ONE.TXT\nINCLUDESCRIPT: S\\TWO.TXT\n"
                             "INCLUDESCRIPT: S\\THREE.TXT\nINCLUDESCRIPT: S\\FOUR.TXT\nLAST: 9\n");
    ASSERT_TRUE(Script.Open("S\\MAIN.TXT", false));
    Script.SetErrorCallback(CollectError);
    // The main file takes a slot too, so ONE, TWO and THREE fill the other three.
    EXPECT_EQ(Script.FileCount, 4);
    EXPECT_STREQ(Script.FindCommand("three:"), "THREE:");
    EXPECT_EQ(Script.GetNextInt(), 3);
    EXPECT_STREQ(Script.GetLocation(), "line 1 in S\\THREE.TXT");
    EXPECT_EQ(Script.FindCommand("FOUR:"), nullptr); // the fifth file was refused

    // The refusal is reported through the callback when one is set while parsing.
    TextScript reported;
    reported.SetErrorCallback(CollectError);
    int size = 0;
    char *text = (char *)bReadWholeFile("S\\MAIN.TXT", &size, 0);
    ASSERT_NE(text, nullptr);
    reported.Parse("S\\MAIN.TXT", text, size);
    bFree(text);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "Too many nested INCLUDESCRIPT commands at line 5 in S\\MAIN.TXT\n");
}

// A missing included file is reported where it is named and takes none of the four file slots.
TEST_F(TextScriptFileTest, MissingIncludeIsReportedAndTakesNoSlot)
{
    WriteText("S\\ONE.TXT", "ONE: 1");
    WriteText("S\\MAIN.TXT", "BEGIN:\nINCLUDESCRIPT: S\\NONE.TXT\nINCLUDESCRIPT: S\\ONE.TXT\nLAST: 9\n");
    ParseFile("S\\MAIN.TXT");
    EXPECT_EQ(Script.FileCount, 2);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "Cannot read INCLUDESCRIPT file S\\NONE.TXT at line 2 in S\\MAIN.TXT\n");
    EXPECT_STREQ(Script.FindCommand("ONE:"), "ONE:");
    EXPECT_STREQ(Script.FindCommand("LAST:"), "LAST:");
}

TEST_F(TextScriptFileTest, SelfIncludeEnds)
{
    WriteText("S\\LOOP.TXT", "X: 1\nINCLUDESCRIPT: S\\LOOP.TXT\n");
    ParseFile("S\\LOOP.TXT");
    // The four-file limit ends the recursion: each of the four copies gives one X: before its
    // include line, and only the include in the last copy is refused.
    EXPECT_EQ(Script.FileCount, 4);
    EXPECT_EQ(gErrors.size(), 1u);
    int commands = 0;
    while (Script.FindCommand("X:"))
        commands++;
    EXPECT_EQ(commands, 4);
}

} // namespace
