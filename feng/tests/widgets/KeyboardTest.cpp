// The on-screen keyboard: the layouts by language, the characters of the keys by mode, shift
// and caps lock, the maximum, and done straight after opening with a starting text.
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/tests/widgets/WidgetTestPackage.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/FEKeyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Tests FEKeyboard against a small package that holds its control and letter objects. A test sets
// the shared TheFEDatabase.KeyboardRequest, or leaves it as SetUp made it, and then makes a
// keyboard. Key indexes run over the symbol keys first and the letter keys after them. The tests
// read what the keys would type through KeyCharacter, or send characters to Insert and messages to
// NotificationMessage and look at Buffer. The request and the language outlive a test, so TearDown
// resets both.
struct Keyboard : ::testing::Test
{
    WidgetTestPackage Pkg{FE_KEYBOARD_PACKAGE};
    FEScreenCreateData Data{FE_KEYBOARD_PACKAGE, nullptr, 0, 0, nullptr};
    char Buffer[256] = {};

    void SetUp() override
    {
        char name[32];
        for (int i = 1; i <= FE_KEYBOARD_CONTROL_KEYS; i++)
        {
            // Numbers are padded to two digits and count from 1, as in KB_CONTROL_BUTTON_01: 20
            // characters and the terminator, which fits in 32.
            snprintf(name, sizeof(name), "KB_CONTROL_BUTTON_%.2d", i);
            Pkg.AddCentred(name, FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        }
        for (int i = 1; i <= FE_KEYBOARD_LETTER_KEYS; i++)
        {
            snprintf(name, sizeof(name), "KB_LETTER_%.2d", i);
            Pkg.AddCentred(name, FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
        }
        ASSERT_NE(Pkg.Load(), nullptr);
        TheFEDatabase.KeyboardRequest = FEKeyboardRequest{};
        TheFEDatabase.KeyboardRequest.Buffer = Buffer;
    }
    void TearDown() override
    {
        // The request must not keep pointing at Buffer, which goes away with the fixture.
        TheFEDatabase.KeyboardRequest = FEKeyboardRequest{};
        SetCurrentLanguage(-1);
    }
    // The characters the letter keys type now.
    static std::string Letters(const FEKeyboard &k)
    {
        std::string s;
        // A key without a character adds a zero character, so positions in the string stay equal
        // to key offsets.
        for (int i = 0; i < FE_KEYBOARD_LETTER_KEYS; i++)
            s += (char)k.KeyCharacter(FE_KEYBOARD_SYMBOL_KEYS + i);
        return s;
    }
    static std::string Symbols(const FEKeyboard &k)
    {
        std::string s;
        // A zero is written as '#', so a '#' in an expected string can mean a key that types
        // nothing.
        for (int i = 0; i < FE_KEYBOARD_SYMBOL_KEYS; i++)
            s += k.KeyCharacter(i) != 0 ? (char)k.KeyCharacter(i) : '#';
        return s;
    }
    // Matches what the keys type at this moment, so the case of the letter has to fit the current
    // shift and caps state; -1 means no letter key types it.
    static int LetterKey(const FEKeyboard &k, char c)
    {
        for (int i = 0; i < FE_KEYBOARD_LETTER_KEYS; i++)
            if (k.KeyCharacter(FE_KEYBOARD_SYMBOL_KEYS + i) == c)
                return FE_KEYBOARD_SYMBOL_KEYS + i;
        return -1;
    }
};

TEST_F(Keyboard, TheLayoutFollowsTheLanguage)
{
    struct Case
    {
        int Language;
        // One character for each letter key by row: 13, 11 and 10, 34 in all.
        const char *Keys;
    } cases[] = {
        {0, "qwertyuiop[]\\asdfghjkl;'zxcvbnm,./"}, {1, "azertyuiop[]\\qsdfghjklm'wxcvbn;,./"},
        {2, "qwertzuiop[]\\asdfghjkl;'yxcvbnm,./"}, {8, "qwertyuiop[]\\asdfghjkl;'zxcvbnm,./"},
        {-1, "qwertyuiop[]\\asdfghjkl;'zxcvbnm,./"},
    };
    for (const Case &c : cases)
    {
        SetCurrentLanguage(c.Language);
        FEKeyboard k(&Data);
        EXPECT_EQ(Letters(k), c.Keys) << "language " << c.Language;
    }
}

TEST_F(Keyboard, KeysTypeByModeAndRestrictedModesKeepLetters)
{
    TheFEDatabase.KeyboardRequest.Mode = 4;
    FEKeyboard email(&Data);
    EXPECT_EQ(Symbols(email), "@1234567890-_");
    // The length 34 is given because the text holds zero characters, at which a plain C string
    // would end.
    EXPECT_EQ(Letters(email), std::string("qwertyuiop\0\0\0asdfghjkl\0\0zxcvbnm.\0\0", 34))
        << "the comma key types a full stop";
    TheFEDatabase.KeyboardRequest.Mode = 1;
    FEKeyboard digits(&Data);
    EXPECT_EQ(Symbols(digits), "#1234567890##");
    // Offset 31 is 13 + 11 keys of the upper rows and the seven letters z to m.
    EXPECT_EQ(digits.KeyCharacter(FE_KEYBOARD_SYMBOL_KEYS + 31), 0) << "nothing on the comma key";
    TheFEDatabase.KeyboardRequest.Mode = 0;
    FEKeyboard free(&Data);
    EXPECT_EQ(Symbols(free), "`1234567890-=");
    free.Shift = 1;
    // Positions 4 and 6, the keys of 4 and 6, show '#' because they type nothing when shifted.
    EXPECT_EQ(Symbols(free), "~!@##%#&*()_+") << "no dollar and no caret";
    SetCurrentLanguage(1);
    TheFEDatabase.KeyboardRequest.Mode = 4;
    FEKeyboard french(&Data);
    // AZERTY has six letters, w to n, before this key, so its offset is 13 + 11 + 6 = 30.
    EXPECT_EQ(french.KeyCharacter(FE_KEYBOARD_SYMBOL_KEYS + 30), '.') << "AZERTY marks its semicolon key";
}

TEST_F(Keyboard, ShiftRaisesOneLetterAndCapsLockTurnsItRound)
{
    FEKeyboard k(&Data);
    // The keys are looked up before shift is turned on, while they still type lower case; the
    // indexes stay valid afterwards.
    const int a = LetterKey(k, 'a'), b = LetterKey(k, 'b');
    k.ToggleShift();
    k.Insert(k.KeyCharacter(a));
    // The first Insert used up the shift, so this key types a small b.
    k.Insert(k.KeyCharacter(b));
    EXPECT_STREQ(Buffer, "Ab");
    k.ToggleCaps();
    k.Insert(k.KeyCharacter(a));
    k.ToggleShift();
    k.Insert(k.KeyCharacter(b));
    k.Insert(' ');
    EXPECT_STREQ(Buffer, "AbAb ") << "caps lock with shift gives lower case";
    k.Delete();
    EXPECT_STREQ(Buffer, "AbAb");
}

TEST_F(Keyboard, AtTheMaximumNothingIsAddedButShiftStillClears)
{
    TheFEDatabase.KeyboardRequest.MaxLength = 3;
    FEKeyboard k(&Data);
    k.Insert('x');
    k.Insert('y');
    k.Insert('z');
    k.ToggleShift();
    k.Insert(k.KeyCharacter(LetterKey(k, 'q')));
    EXPECT_STREQ(Buffer, "xyz");
    EXPECT_EQ(k.Shift, 0);
}

TEST_F(Keyboard, DoneRightAfterOpeningWithAStartingTextGivesAnEmptyText)
{
    strcpy(Buffer, "Player");
    {
        FEKeyboard k(&Data);
        EXPECT_TRUE(gFEKeyboardActive);
        // Control button 02 is the done key; no key was pressed before it, so the starting text is
        // dropped and not accepted.
        k.NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, Pkg.Find("KB_CONTROL_BUTTON_02"), 1, nullptr);
        EXPECT_STREQ(Buffer, "");
        EXPECT_FALSE(gFEKeyboardActive);
    }
    strcpy(Buffer, "Player");
    FEKeyboard k(&Data);
    k.Insert('Q');
    EXPECT_STREQ(Buffer, "Q") << "the first key replaces the starting text";
    k.NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, Pkg.Find("KB_CONTROL_BUTTON_02"), 1, nullptr);
    EXPECT_STREQ(Buffer, "Q");
}

TEST_F(Keyboard, ModeThreeIgnoresDoneWhileEmptyAndKeepsCapsLock)
{
    TheFEDatabase.KeyboardRequest.Mode = 3;
    FEKeyboard k(&Data);
    k.NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, Pkg.Find("KB_CONTROL_BUTTON_02"), 1, nullptr);
    EXPECT_TRUE(gFEKeyboardActive) << "done ignored";
    k.ToggleCaps();
    // In this mode the shift toggle leaves Shift at 0, so the first letter key goes on typing a
    // capital.
    k.ToggleShift();
    EXPECT_EQ(k.Caps, 1);
    EXPECT_EQ(k.Shift, 0);
    EXPECT_EQ(k.KeyCharacter(FE_KEYBOARD_SYMBOL_KEYS), 'Q');
    k.NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    EXPECT_FALSE(gFEKeyboardActive) << "back cancels";
}

} // namespace
