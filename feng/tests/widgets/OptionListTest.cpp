// Option-list screens: the window of seven rows, the done button below the last row, disabled
// rows under up, down and back, the keyboard's guard on text entry, and the first initial choice.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/FEKeyboard.h"
#include "feng/widgets/TextEntry.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "runstate/FrameClock.h"
#include "WidgetObjects.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace
{

// Runs option lists over a loaded package of master strings and numbered row objects, handing them
// steps and messages directly. Rows bind to those objects as they are added, so the package must
// be loaded before a list is made. The tests then read the list's Current, the rows' places, the
// scripts and pictures of their objects, and the messages that Row keeps in Acts instead of
// changing a value. The clock, keyboard time, mouse and audio manager are globals shared with
// other tests, so they are set before use.
class Row : public FESelectorWidget
{
  public:
    explicit Row(bool enabled) : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, enabled) {}
    bool Act(const char *, uint32_t message) override
    {
        Acts.push_back(message);
        return true;
    }
    void Refresh() override {}
    std::vector<uint32_t> Acts;
};

// A text row that starts with "typed" and allows 16 characters, the length the text input's opener
// is later handed. Refresh does nothing, so the tests look at Text itself.
class Entry : public FETextEntryWidget
{
  public:
    Entry() : FETextEntryWidget(1, 0, 0, 0, 0, 0, 0, 0, 0, "typed", 16, true) {}
    void Refresh() override {}
};

class List : public UIWidgetMenu
{
  public:
    explicit List(const FEScreenCreateData *data) : UIWidgetMenu(data) {}
    // The enabled flag goes both to the row and to the list, so the two agree. The returned
    // pointer is for looking at the row; nothing here deletes it.
    Row *Add(bool enabled = true)
    {
        Row *row = new Row(enabled);
        AddOptionWidget(row, enabled);
        return row;
    }
};

// A package with the masters, a done button and the numbered objects of twelve rows.
struct OptionLists : ::testing::Test
{
    WidgetObjects Pkg{"UI_OptionListTest.fng"};
    // The package pointer is null, so the name is all that ties a list to Pkg here, and the two
    // names must match.
    FEScreenCreateData Data{"UI_OptionListTest.fng", nullptr, 0, 0, nullptr};

    void SetUp() override
    {
        // The masters set the lists' geometry. Rows start at y -150 and are 30 high, and the width
        // runs from the title's left edge at -250 to the data's right edge at 50 + 150 = 200,
        // which makes 450.
        Pkg.String("TITLE_MASTER", -250, -150, 175, 30);
        Pkg.String("DATA_MASTER", 50, -150, 150, 30);
        // Each row needs its own four objects; twelve sets cover the longest list here, which has
        // ten rows.
        for (int n = 1; n <= 12; n++)
        {
            char name[32];
            snprintf(name, sizeof(name), "OPTION_NAME_%d", n);
            Pkg.String(name);
            snprintf(name, sizeof(name), "OPTION_DATA_%d", n);
            Pkg.String(name, 50, 0, 150, 30);
            snprintf(name, sizeof(name), "LEFT_ARROW_%d", n);
            Pkg.Image(name);
            snprintf(name, sizeof(name), "RIGHT_ARROW_%d", n);
            Pkg.Image(name);
        }
        ASSERT_NE(Pkg.Load(), nullptr);
        // Both times are cleared so that the keyboard guard of one test cannot reach into the
        // next.
        TheFrameClock.RealTime4000 = 0;
        gFEKeyboardOpenTicks = 0;
        TheAudioManager = &Audio;
    }
    // Audio dies with the fixture, so the global pointer to it is dropped first.
    void TearDown() override { TheAudioManager = nullptr; }
    AudioManager Audio{};
    // Loads the package again with a done button (before any list is made).
    void AddDone()
    {
        // Seven rows of 30 from -150 end at 60, so a button with its top at 120 stays clear of a
        // full window.
        Pkg.Image("DONE_BUTTON", -50, 120, 100, 30);
        ASSERT_NE(Pkg.Load(), nullptr);
    }
};

TEST_F(OptionLists, RowsBindTheirNumberedObjectsFromOneAndADisabledRowIsStillLaidOut)
{
    List list(&Data);
    Row *first = new Row(true);
    // The result is the row's number, counted from one like the object names. The 1 passed in is
    // the arrow style checked below.
    EXPECT_EQ(list.AddOptionRow(first, 1), 1);
    FEObject *name1 = FEngFindObjectByName("UI_OptionListTest.fng", "OPTION_NAME_1");
    FEObject *data1 = FEngFindObjectByName("UI_OptionListTest.fng", "OPTION_DATA_1");
    ASSERT_TRUE(name1 && data1);
    EXPECT_EQ(first->Main, name1);
    EXPECT_EQ(first->Value, data1);
    EXPECT_EQ(first->LeftArrow, FEngFindObjectByName("UI_OptionListTest.fng", "LEFT_ARROW_1"));
    EXPECT_EQ(FEngGetTextureHash(first->LeftArrow), 0x9943D584u) << "style 1";
    EXPECT_EQ(FEngGetTextureHash(first->RightArrow), 0x9943D584u);

    Row *disabled = list.Add(false);
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(disabled->Main, FEngFindObjectByName("UI_OptionListTest.fng", "OPTION_NAME_2"));
    EXPECT_FLOAT_EQ(disabled->Y, first->Y + list.RowHeight + list.RowGap) << "laid out below the first";
    EXPECT_FALSE(disabled->Enabled);
    EXPECT_EQ(FEngGetTextureHash(disabled->LeftArrow), 0x374F6465u) << "a disabled row's arrows";
    EXPECT_EQ(FEngGetTextureHash(disabled->RightArrow), 0x760BDC9Du);
    // At 30 a row and with no gap the three rows sit at -150, -120 and -90; had the disabled row
    // taken no space, this one would be at -120.
    Row *third = list.Add(true);
    EXPECT_FLOAT_EQ(third->Y, disabled->Y + list.RowHeight + list.RowGap) << "the disabled row took its place";
}

TEST_F(OptionLists, SelectingRowNineOfTenShowsRowsFourToTen)
{
    List list(&Data);
    std::vector<Row *> rows;
    for (int i = 0; i < 10; i++)
        rows.push_back(list.Add());
    EXPECT_EQ(list.RowCount(), 10);
    EXPECT_FLOAT_EQ(list.RowHeight, 30.0f);
    EXPECT_FLOAT_EQ(list.LabelWidth, 200.0f + 250.0f);
    // Choices count from one, so 9 is rows[8]. Rows 3 to 9 would also hold it, but the window
    // expected is the last full one, rows 4 to 10.
    list.SelectInitialOption(9);
    EXPECT_EQ(list.Current, rows[8]);
    for (int i = 0; i < 10; i++)
    {
        // Index 3 is row 4, the top of the window at -150, and index 9 is row 10 at -150 + 30 * 6
        // = 30. Rows outside the window are hidden and parked.
        const bool inside = i >= 3;
        EXPECT_EQ(rows[i]->Hidden, inside ? 0 : 1) << "row " << i + 1;
        EXPECT_FLOAT_EQ(rows[i]->Y, inside ? -150.0f + 30.0f * (i - 3) : FE_WIDGET_PARKED_Y) << "row " << i + 1;
        EXPECT_EQ(WidgetObjects::Visible(rows[i]->Main), inside) << "row " << i + 1;
    }
    EXPECT_TRUE(FEngIsScriptRunning(rows[8]->Value, "Highlight"));
    // Row 1 is scrolled out of the window at this point, yet it keeps the enabled picture: hidden
    // and disabled are separate states.
    EXPECT_EQ(FEngGetTextureHash(rows[0]->LeftArrow), 0x367B3E04u) << "an enabled row's arrows";

    list.SelectInitialOption(2);
    EXPECT_EQ(list.Current, rows[8]) << "the first initial choice holds";
}

TEST_F(OptionLists, DownFromTheLastRowFocusesTheDoneButtonAndUpReturns)
{
    AddDone();
    List list(&Data);
    std::vector<Row *> rows;
    for (int i = 0; i < 3; i++)
        rows.push_back(list.Add());
    ASSERT_NE(list.DoneButton, nullptr);
    list.SelectInitialOption(3);
    list.NotificationMessage(FE_PAD_DOWN, nullptr, 1, nullptr);
    // A null Current is how the list stands while the done button has the focus, so code that
    // reads Current after a step must allow for it.
    EXPECT_EQ(list.Current, nullptr);
    EXPECT_TRUE(FEngIsScriptRunning(rows[2]->Main, "UnHighlight"));
    list.NotificationMessage(FE_PAD_DOWN, nullptr, 1, nullptr);
    EXPECT_EQ(list.Current, nullptr) << "nothing below the done button";
    list.NotificationMessage(FE_PAD_UP, nullptr, 1, nullptr);
    EXPECT_EQ(list.Current, rows[2]);
    EXPECT_TRUE(FEngIsScriptRunning(rows[2]->Main, "Highlight"));

    List wrapping(&Data);
    wrapping.WrapMode = 1;
    // The package still has its done button, so the pointer is cleared by hand; otherwise the step
    // down from the last row would stop at the button as it did above.
    wrapping.DoneButton = nullptr;
    Row *first = wrapping.Add();
    wrapping.Add();
    Row *last = wrapping.Add();
    wrapping.SelectInitialOption(3);
    wrapping.Step(1);
    EXPECT_EQ(wrapping.Current, first) << "without a done button the wrapping step goes round";
    wrapping.Step(-1);
    EXPECT_EQ(wrapping.Current, last);
}

TEST_F(OptionLists, DisabledRowsAreSkippedButCanEndTheListAndIgnoreBack)
{
    List list(&Data);
    Row *a = list.Add();
    Row *b = list.Add(false);
    Row *c = list.Add();
    Row *d = list.Add(false);
    EXPECT_TRUE(FEngIsScriptRunning(b->Main, "Disable"));
    EXPECT_EQ(FEngGetTextureHash(b->RightArrow), 0x760BDC9Du) << "a disabled row's arrows";
    list.SelectInitialOption(2);
    EXPECT_EQ(list.Current, a) << "a disabled choice falls back to the first enabled row";
    list.Step(1);
    EXPECT_EQ(list.Current, c) << "down skips the disabled row";
    // The disabled second row was passed over because an enabled row follows it. Nothing follows
    // the fourth, so the step lands on it although it is disabled.
    list.Step(1);
    EXPECT_EQ(list.Current, d) << "the disabled last row still ends the list";
    // The index counts from one and includes disabled rows, so the fourth row is 4 and not 2.
    EXPECT_EQ(list.SelectedIndex, 4);

    // The steps above may already have sounded, so later checks compare with this count and not
    // with zero.
    const int sounds = GetFrontEndSoundCount();
    list.NotificationMessage(FE_PAD_BACK, nullptr, 1, nullptr);
    list.NotificationMessage(FE_PAD_RIGHT, nullptr, 1, nullptr);
    EXPECT_TRUE(d->Acts.empty()) << "a disabled row does not act";
    EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "nor sound";

    list.Step(-1);
    EXPECT_EQ(list.Current, c);
    list.NotificationMessage(FE_PAD_BACK, nullptr, 1, nullptr);
    EXPECT_EQ(c->Acts, std::vector<uint32_t>{FE_PAD_BACK});
    // If the scheme had no back sound the count could not rise, so this is settled before the
    // count is checked.
    ASSERT_NE(FEngGetSoundId(FE_SOUND_BACK, list.SoundScheme), -1);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds + 1);
    list.Step(-1);
    EXPECT_EQ(list.Current, a) << "up skips it too";
}

std::vector<uint32_t> sOpened;
// Takes the place of the real text input: it notes the request and opens nothing, so the list
// waits until the test itself sends the closed message.
void Open(MenuScreen *, uint32_t valueHash, uint32_t maxLength, char *, char *, uint32_t mode)
{
    sOpened = {valueHash, maxLength, mode};
}

TEST_F(OptionLists, TextEntryWithinThreeQuartersOfASecondOfTheKeyboardIsIgnored)
{
    List list(&Data);
    Entry *entry = new Entry();
    list.AddValueWidget(entry);
    list.Add();
    list.SelectInitialOption(1);
    // The opener is a global, so the installed one is kept here and put back at the end of the
    // test.
    const FEWidgetTextInputOpener installed = gFEWidgetTextInputOpener;
    gFEWidgetTextInputOpener = Open;
    sOpened.clear();

    gFEKeyboardOpenTicks = 1000;
    // The clock runs at 4000 ticks a second, so three quarters of a second is 3000 ticks: 2999
    // after the keyboard opened is still refused, and 3000 is accepted.
    TheFrameClock.RealTime4000 = 1000 + 2999;
    list.NotificationMessage(FE_MESSAGE_START_TEXT_ENTRY, nullptr, 1, nullptr);
    EXPECT_TRUE(sOpened.empty());
    EXPECT_STREQ(entry->Text, "typed");
    EXPECT_EQ(list.InputEnabled, 1);

    TheFrameClock.RealTime4000 = 1000 + 3000;
    list.NotificationMessage(FE_MESSAGE_START_TEXT_ENTRY, nullptr, 1, nullptr);
    EXPECT_EQ(sOpened, (std::vector<uint32_t>{entry->Value->NameHash, 16u, 1u}));
    // The accepted start empties the text, where the refused one left it alone, and the list's
    // input stays off until the closed message arrives.
    EXPECT_STREQ(entry->Text, "");
    EXPECT_EQ(list.InputEnabled, 0);
    list.NotificationMessage(FE_PAD_DOWN, nullptr, 1, nullptr);
    EXPECT_EQ(list.Current, entry) << "no steps while the text input is open";
    list.NotificationMessage(FE_MESSAGE_TEXT_INPUT_CLOSED, nullptr, 1, nullptr);
    EXPECT_EQ(list.InputEnabled, 1);
    list.NotificationMessage(FE_PAD_DOWN, nullptr, 1, nullptr);
    EXPECT_NE(list.Current, entry) << "steps again once it closed";

    gFEWidgetTextInputOpener = installed;
    TheFrameClock.RealTime4000 = 0;
}

// The row's own text input: typed straight into its value String. Done keeps what was typed, a
// cancel gives the row back the text it had, and either lets the list step again.
TEST_F(OptionLists, ARowsTextInputTypesIntoItsValueAndACancelGivesTheOldTextBack)
{
    List list(&Data);
    Entry *entry = new Entry();
    list.AddValueWidget(entry);
    list.Add();
    list.SelectInitialOption(1);
    const FEWidgetTextInputOpener installed = gFEWidgetTextInputOpener;
    ASSERT_NE(installed, nullptr) << "rows open their own text input";
    gFEKeyboardOpenTicks = 0;
    // 10000 ticks are two and a half seconds after the keyboard's time of 0, well past the guard,
    // so both starts below are accepted.
    TheFrameClock.RealTime4000 = 10000;

    for (const bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancel" : "done");
        // The first pass leaves "ab" behind, so the old text is put back for the cancel to have
        // something to restore.
        std::strcpy(entry->Text, "typed");
        list.NotificationMessage(FE_MESSAGE_START_TEXT_ENTRY, nullptr, 1, nullptr);
        ASSERT_NE(list.TextInput, nullptr);
        EXPECT_EQ(list.TextInput->String, entry->Value);
        EXPECT_EQ(list.InputEnabled, 0);
        gFETypedText.Active = 1;
        // The third character ends the entry and is not typed: 27 is Escape, which cancels, and 13
        // is Enter, which accepts.
        for (const char c : {'a', 'b', (char)(cancel ? 27 : 13)})
            MenuScreen::HandleTypedCharacter(c);
        EXPECT_EQ(list.TextInput, nullptr) << "the entry ended";
        EXPECT_STREQ(entry->Text, cancel ? "typed" : "ab");
        EXPECT_EQ(list.InputEnabled, 1);
    }
    TheFrameClock.RealTime4000 = 0;
}

} // namespace

namespace
{

// Pixels of the 640 x 480 screen for a front-end point.
void PointAt(float x, float y)
{
    // The shift comes before the cast, so points on the screen are positive when their fraction is
    // cut off: (-100, -115) becomes pixel (220, 125).
    gFEngMouse.X = (int32_t)(x + 320.0f);
    gFEngMouse.Y = (int32_t)(y + 240.0f);
}

TEST_F(OptionLists, TheMouseFocusesRowsUnderItAndAPressActsOnce)
{
    AddDone();
    List list(&Data);
    Row *first = list.Add();
    Row *second = list.Add();
    list.SelectInitialOption(1);
    gFEngMouse = FEngMouseState();

    // The second row's top is at -150 + 30 = -120, so y -115 is five units into it. No button is
    // clicked or held: moving over a row is enough to focus it.
    PointAt(-100.0f, -115.0f); // inside the second row's rectangle
    list.NotificationMessage(FE_MESSAGE_MOUSE_NEWS, nullptr, 1, nullptr);
    EXPECT_EQ(list.Current, second);
    EXPECT_TRUE(FEngIsScriptRunning(first->Main, "UnHighlight"));

    // A press on the current row's right arrow acts once, however long the button is held.
    float left = 0, top = 0;
    FEngGetObjectTopLeft(second->RightArrow, &left, &top);
    PointAt(left + 5.0f, top + 5.0f);
    gFEngMouse.Clicked[0] = gFEngMouse.Held[0] = 1;
    list.NotificationMessage(FE_MESSAGE_MOUSE_NEWS, nullptr, 1, nullptr);
    // No front-end tick runs here to clear the click, so the test does it and leaves Held at 1,
    // like the frames after a press. The row acts on Clicked, so the five further messages add
    // nothing.
    gFEngMouse.Clicked[0] = 0;
    for (int frame = 0; frame < 5; frame++)
        list.NotificationMessage(FE_MESSAGE_MOUSE_NEWS, nullptr, 1, nullptr);
    EXPECT_EQ(second->Acts, std::vector<uint32_t>{FE_PAD_RIGHT});
    EXPECT_EQ(Pkg.Starts(second->RightArrow, "Blink"), 1);

    gFEngMouse.Held[0] = 0;
    // The button spans 120 to 150, so 135 is its middle. The mouse reaches the same state as a
    // step down past the last row, with no current row.
    PointAt(0.0f, 135.0f); // on the done button, below every row
    list.NotificationMessage(FE_MESSAGE_MOUSE_NEWS, nullptr, 1, nullptr);
    EXPECT_EQ(list.Current, nullptr);
    EXPECT_TRUE(FEngIsScriptRunning(second->Main, "UnHighlight"));
    gFEngMouse = FEngMouseState();
}

} // namespace
