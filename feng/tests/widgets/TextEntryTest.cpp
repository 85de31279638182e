// Typing into a String: the typed-character filter by mode, Enter that does not count as the
// entry's first key, Escape giving the starting text back, Backspace and the maximum, a name
// that may not end empty, and passwords shown as stars.
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/tests/widgets/WidgetTestPackage.h"
#include "feng/widgets/TextEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The package and the screen data both use this name, so the screen finds its field in the package
// the fixture loads.
const char *kPackage = "UI_TextTest.fng";

// A screen that records the messages passed on to it. The typed text has to be copied while the
// message is handled, because the global record is wiped once the entry ends.
class Owner : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        Heard.push_back(message);
        if (message == FE_MESSAGE_TEXT_ENTRY_DONE || message == FE_MESSAGE_TEXT_ENTRY_CANCEL)
            Result = gFETypedText.TypedText;
    }
    std::vector<uint32_t> Heard;
    std::string Result;
};

struct TextEntry : ::testing::Test
{
    WidgetTestPackage Pkg{kPackage};
    FEScreenCreateData Data{kPackage, nullptr, 0, 0, nullptr};
    FEObject *Field = nullptr;

    void SetUp() override
    {
        const int field = Pkg.AddCentred("NAME_FIELD", FE_OBJECT_STRING, 0.0f, 0.0f, 300.0f, 20.0f);
        ASSERT_NE(Pkg.Load(), nullptr);
        Field = Pkg.At(field);
    }
    // Opens an entry and lets the two ticks pass that make it take keys.
    static void Open(Owner &owner, int mode, const char *text, int maximum)
    {
        // The entry is opened by the hash of the String's name, so the package has to be loaded
        // before.
        owner.BeginTextInput(FEHashUpper("NAME_FIELD"), mode, text, maximum);
        EXPECT_FALSE(MenuScreen::HandleTypedCharacter('x')) << "no keys before the second tick";
        owner.HandleMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
        owner.HandleMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
    }
    static void Type(const char *keys)
    {
        // The cast keeps characters above 127 positive, as the filter expects codes from 0 to 255.
        for (const char *k = keys; *k != 0; k++)
            MenuScreen::HandleTypedCharacter((uint8_t)*k);
    }
};

TEST_F(TextEntry, TheFilterFollowsTheMode)
{
    // The modes differ mostly in punctuation and in codes above 127: mode 0 takes 200 but not 191,
    // mode 5 refuses 200, and mode 4 takes '.', '@' and '_' but neither '-' nor a space. The codes
    // 0 and 300 are refused even in mode 0.
    struct Case
    {
        int Mode;
        int Character;
        bool Allowed;
    } cases[] = {
        {0, 'q', true},  {0, '7', true},  {0, '-', true},  {0, '"', true}, {0, 200, true},  {0, 191, false},
        {3, '~', true},  {4, '.', true},  {4, '@', true},  {4, '_', true}, {4, '-', false}, {4, ' ', false},
        {5, ' ', true},  {5, ',', true},  {5, '-', false}, {5, 200, false}, {1, '.', false}, {7, 'Z', true},
        {0, 0, false},   {0, 300, false},
    };
    FEngTextInputObject target;
    for (const Case &c : cases)
    {
        gFETypedText.Start(&target, c.Mode, "", 10);
        EXPECT_EQ(gFETypedText.IsAllowed(c.Character), c.Allowed) << "mode " << c.Mode << " char " << c.Character;
    }
    gFETypedText.Active = 0;
    EXPECT_FALSE(gFETypedText.IsAllowed('a')) << "nothing without an active entry";
    // The record is global and would otherwise keep pointing to the local target after the test.
    gFETypedText.Target = nullptr;
}

TEST_F(TextEntry, EnterCountsFromTheSecondKeyAndAcceptsTheTypedText)
{
    Owner owner(&Data);
    Open(owner, 0, "Ab", 5);
    Type("\r");
    EXPECT_TRUE(owner.Heard.empty()) << "the Enter that opened the entry is not an accept";
    // From "Ab" the keys give "Abcd", Backspace leaves "Abc", and e and f fill the five places, so
    // g and h are dropped.
    Type("cd\befgh");
    EXPECT_STREQ(gFETypedText.TypedText, "Abcef") << "Backspace removes, the maximum of 5 stops";
    Type("\r");
    EXPECT_EQ(owner.Heard, (std::vector<uint32_t>{FE_MESSAGE_TEXT_ENTRY_DONE}));
    EXPECT_EQ(owner.Result, "Abcef");
    EXPECT_EQ(owner.TextInput, nullptr) << "the entry has ended";
    EXPECT_FALSE(MenuScreen::HandleTypedCharacter('z'));
    EXPECT_STREQ(FEngTestObjects::Text(Field).c_str(), "Abcef") << "the field keeps the text, without the cursor";
    EXPECT_STREQ(gFETypedText.TypedText, "") << "the record is wiped";
}

TEST_F(TextEntry, EscapeGivesTheStartingTextBack)
{
    Owner owner(&Data);
    Open(owner, 0, "Old", 20);
    // Three Backspaces remove "Old" before "New" is typed. The owner reads the result from the
    // typed text, so that has to be set back before the cancel message is sent.
    Type("\b\b\bNew");
    Type("\x1b");
    EXPECT_EQ(owner.Heard, (std::vector<uint32_t>{FE_MESSAGE_TEXT_ENTRY_CANCEL}));
    EXPECT_EQ(owner.Result, "Old");
}

TEST_F(TextEntry, ANameMayNotEndEmptyAndBackspaceOnNothingIsHarmless)
{
    Owner owner(&Data);
    Open(owner, 6, "", 7);
    // The last Enter is past the rule about the first key, so only the empty text can be the
    // reason for refusing it. The entry stays open and takes the name typed next.
    Type("\b\r\r");
    EXPECT_TRUE(owner.Heard.empty()) << "refused while empty";
    Type("Ed\r");
    EXPECT_EQ(owner.Result, "Ed");
}

TEST_F(TextEntry, APasswordShowsStarsWithTheBlinkingCursor)
{
    Owner owner(&Data);
    Open(owner, 5, "", 20);
    Type("pw 1");
    FEngTextInputObject *input = owner.TextInput;
    ASSERT_NE(input, nullptr);
    // Refresh draws first and counts afterwards: at 44 it still draws the bar and moves to 45, so
    // the next call draws the space. A full blink takes 90 calls.
    input->Blink = 44;
    input->Refresh(true);
    EXPECT_STREQ(FEngTestObjects::Text(Field).c_str(), "****|");
    input->Refresh(true);
    EXPECT_STREQ(FEngTestObjects::Text(Field).c_str(), "**** ") << "45 to 89 show a space";
    input->Blink = 89;
    input->Refresh(true);
    EXPECT_EQ(input->Blink, 0) << "the counter wraps after 89";
    // Ends the entry while the owner still exists, so that the global record is not left in use
    // for the next test.
    owner.EndTextInput();
}

// Ten pixels a character: the 300-wide field holds 30.
bool MeasureTenEach(const FEObject *string, float *width, float *height)
{
    *width = 10.0f * (float)FEngTestObjects::Text(string).size();
    *height = 10.0f;
    return true;
}

TEST_F(TextEntry, ALongTextDropsItsStartToKeepTheCursorInView)
{
    // The measuring function is a global hook, so the old one is kept and put back at the end.
    const FEngStringMeasure saved = gFEngStringMeasure;
    gFEngStringMeasure = MeasureTenEach;
    Field->MaxWidth = 300;
    Owner owner(&Data);
    Open(owner, 0, "", 100);
    // Growing one key at a time, the text shows whole until it no longer fits.
    Type("abc");
    // At 0 the counter is in the half that draws the bar, which makes the expected text certain.
    owner.TextInput->Blink = 0;
    owner.TextInput->Refresh(true);
    Type("d");
    owner.TextInput->Refresh(true);
    EXPECT_EQ(FEngTestObjects::Text(Field), "abcd|");
    Type("\b\b\b\b");
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    Type(typed.c_str());
    owner.TextInput->Blink = 0;
    owner.TextInput->Refresh(true);
    // The field has room for 30 characters and the cursor takes one, so the last 29 of the 40
    // typed remain. Only the drawing is cut, and once the cursor is gone 30 letters fit.
    EXPECT_EQ(FEngTestObjects::Text(Field), typed.substr(typed.size() - 29) + "|") << "the end and the cursor show";
    Type("\r");
    EXPECT_EQ(owner.Result, typed) << "the whole text is accepted";
    EXPECT_EQ(FEngTestObjects::Text(Field), typed.substr(typed.size() - 30)) << "without the cursor";
    gFEngStringMeasure = saved;
}

TEST_F(TextEntry, TypingStopsAtTheLimitOf255)
{
    Owner owner(&Data);
    Open(owner, 6, "", 1000);
    EXPECT_EQ(gFETypedText.MaxLength, 255) << "the limit is capped";
    // 300 keys go past the capped limit by 45. Length and the real string size are both checked,
    // so the terminator must still follow the last character kept.
    for (int i = 0; i < 300; i++)
        MenuScreen::HandleTypedCharacter('a' + i % 26);
    EXPECT_EQ(gFETypedText.Length, 255);
    EXPECT_EQ(std::string(gFETypedText.TypedText).size(), 255u);
    owner.EndTextInput();
}

TEST_F(TextEntry, AClosingDialogEndsTheEntryAndReachesTheScreen)
{
    Owner owner(&Data);
    Open(owner, 0, "Start", 20);
    Type("ed");
    owner.HandleMessage(FE_MESSAGE_DISMISS_DIALOG, nullptr, 0, nullptr);
    EXPECT_EQ(owner.Heard, (std::vector<uint32_t>{FE_MESSAGE_DISMISS_DIALOG})) << "no accept, no cancel";
    EXPECT_EQ(owner.TextInput, nullptr);
    EXPECT_STREQ(gFETypedText.TypedText, "");
    EXPECT_STREQ(gFETypedText.EditText, "");
    EXPECT_FALSE(MenuScreen::HandleTypedCharacter('z')) << "no entry takes keys";
    // The ticks have moved the blink counter, so either half of the blink may be showing. Unlike
    // after Enter, the String does not keep what was typed.
    const std::string shown = FEngTestObjects::Text(Field);
    EXPECT_TRUE(shown == "|" || shown == " ") << "the String shows the wiped text: " << shown;
}

} // namespace
