// Scroll bars, scroll lists and scrolling text: what a full window hides, the arrows' repeat
// limit, stepping over disabled entries, wrapping back on a short list, and a later text that
// outgrows the buffer of the first; the window moved by the wheel, entries moved and disabled.
#include "base/StringHash.h"
#include "feng/FEPackage.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FEScrollList.h"
#include "feng/widgets/FEScrollingText.h"
#include "runstate/FrameClock.h"
#include "WidgetObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The fixture keeps its own pointers to the six parts, so a test can compare them with what Init
// bound and read what Update drew. The mouse state is global and is cleared before and after each
// test, since a button left held would press an arrow in the next one.
struct ScrollBars : ::testing::Test
{
    WidgetObjects Pkg;
    FEObject *Backing = nullptr, *Handle = nullptr, *Arrow1 = nullptr, *Arrow2 = nullptr;
    FEObject *End1 = nullptr, *End2 = nullptr;
    FEScrollBar Bar;

    void SetUp() override
    {
        // Positions are in units from the screen's centre. The backing runs from -100 to 100 and
        // the handle is 20 tall, which leaves it 180 units of travel.
        Pkg.Image("bar_Backing", 100, -100, 10, 200);
        Pkg.Image("bar_Handle", 100, -100, 10, 20);
        Pkg.Image("bar_Arrow_1", 100, -120, 10, 10);
        Pkg.Image("bar_Arrow_2", 100, 110, 10, 10);
        Pkg.Image("bar_Backing_End_1");
        Pkg.Image("bar_Backing_End_2");
        ASSERT_NE(Pkg.Load(), nullptr);
        Backing = Pkg.Find("bar_Backing");
        Handle = Pkg.Find("bar_Handle");
        Arrow1 = Pkg.Find("bar_Arrow_1");
        Arrow2 = Pkg.Find("bar_Arrow_2");
        End1 = Pkg.Find("bar_Backing_End_1");
        End2 = Pkg.Find("bar_Backing_End_2");
        Bar.Init(Pkg.Name(), "bar", true, false, false);
        gFEngMouse = FEngMouseState();
    }
    void TearDown() override { gFEngMouse = FEngMouseState(); }
};

TEST_F(ScrollBars, AWindowShowingEveryEntryHidesTheHandleAndArrows)
{
    ASSERT_EQ(Bar.Backing, Backing);
    ASSERT_EQ(Bar.BackingEnd2, End2);
    // Update takes the rows in the window, the number of entries and the window's position,
    // counted from 1. Seven rows for seven entries leave nothing to scroll to.
    Bar.Update(7, 7, 1);
    EXPECT_FALSE(WidgetObjects::Visible(Handle));
    EXPECT_FALSE(WidgetObjects::Visible(Arrow1));
    EXPECT_FALSE(WidgetObjects::Visible(Arrow2));

    Bar.Update(7, 10, 4); // the last of four positions: the handle at the backing's end
    EXPECT_TRUE(WidgetObjects::Visible(Handle));
    EXPECT_TRUE(WidgetObjects::Visible(Arrow1));
    // Ten entries in a window of seven give 10 - 7 = 3 steps, and position 4 is three steps from
    // the first. The handle's top moves the whole 180 units, from -100 to 80, and its bottom meets
    // the backing's at 100.
    EXPECT_FLOAT_EQ(WidgetObjects::Top(Handle), -100.0f + 3.0f * (200.0f - 20.0f) / 3.0f);
    Bar.Update(7, 10, 0);
    EXPECT_FALSE(WidgetObjects::Visible(Handle)) << "no position, no handle";
    Bar.Update(1, 0, 1);
    EXPECT_FALSE(WidgetObjects::Visible(Arrow2)) << "no entries";
}

TEST_F(ScrollBars, HoldingAnArrowStepsAtMostEverySixteenthOfASecond)
{
    Bar.Update(7, 10, 1);
    // The arrow's centre is (105, 115) in units; adding 320 and 240 moves the origin from the
    // screen's centre to the corner the mouse counts from.
    gFEngMouse.X = 320 + 105; // on the second arrow, in pixels
    gFEngMouse.Y = 240 + 115;
    gFEngMouse.Held[0] = 1;
    std::vector<int> steps;
    // The clock counts 4000 to the second, so a sixteenth is 250. A gap of exactly 250 is still
    // too short, which makes 300 the nearest allowed one on these frames: steps at 1000, 1300,
    // 1600 and 1900 would pass.
    for (int t = 1000; t <= 2000; t += 50) // a frame every 1/80 s
    {
        TheFrameClock.RealTime4000 = t;
        if (Bar.Tick() == FE_SCROLL_FORWARD)
            steps.push_back(t);
    }
    // Without a least number of steps the loop below would pass on a bar that never repeats.
    ASSERT_GE(steps.size(), 3u);
    for (size_t i = 1; i < steps.size(); i++)
        EXPECT_GT(steps[i] - steps[i - 1], 250) << "steps at " << steps[i - 1] << " and " << steps[i];
    TheFrameClock.RealTime4000 = 0;
}

// Lists of rows of one String each over the given entries. The package holds the rows of up to
// kLists lists, each list's rows 20 units apart from the top.
struct Lists : ::testing::Test
{
    // These bound what Make can hand out in one test: a fourth list would index past the strings
    // that SetUp added.
    static constexpr int kLists = 3, kRows = 3;
    WidgetObjects Pkg;
    // Rows of the lists made so far, in order of making: after lists of three and two rows, the
    // second list's are Texts[3] and Texts[4].
    std::vector<FEObject *> Texts;
    int Made = 0;

    void SetUp() override
    {
        for (int l = 0; l < kLists; l++)
            for (int r = 0; r < kRows; r++)
            {
                char name[16];
                snprintf(name, sizeof(name), "ROW_%d_%d", l, r);
                Pkg.String(name, 0, 20.0f * r, 100, 18);
            }
        ASSERT_NE(Pkg.Load(), nullptr);
    }

    // Builds a list over the next block of strings, with one entry per element of enabled, and the
    // caller owns it. Fewer flags than rows leave rows without an entry; more make the list
    // scroll.
    FEScrollList *Make(int rows, const std::vector<bool> &enabled, bool wrap)
    {
        EXPECT_TRUE(Made < kLists && rows <= kRows);
        FEScrollList *list = new FEScrollList(Pkg.Name(), nullptr, nullptr, true, false, wrap, false);
        for (int r = 0; r < rows; r++)
        {
            // A block starts at Made * kRows even if an earlier list used fewer rows, so the
            // second list begins at string 3. This relies on SetUp adding the strings list by
            // list.
            Texts.push_back(Pkg.At(Made * kRows + r));
            FEHighlightGroup *row = new FEHighlightGroup();
            row->AddMember(Texts.back());
            list->AddItem(row);
        }
        Made++;
        for (size_t e = 0; e < enabled.size(); e++)
        {
            char text[16];
            snprintf(text, sizeof(text), "entry %d", (int)e + 1);
            // The flag is written on the entry itself and not through DisableItem, so the write
            // moves no selection.
            list->AddEntry(text, 0, 0)->Enabled = enabled[e] ? 1 : 0;
        }
        return list;
    }
};

// The selection starts on entry 1 and takes two steps. The third finds nothing enabled ahead, and
// must leave both the selection and the window as they are.
TEST_F(Lists, SteppingForwardStopsOnTheLastEnabledEntry)
{
    std::unique_ptr<FEScrollList> list(Make(3, {true, true, true, false, false}, false));
    EXPECT_EQ(list->AreaHeight, 58.0f) << "the area is the union of the rows";
    EXPECT_TRUE(list->SelectNext());
    EXPECT_TRUE(list->SelectNext());
    EXPECT_FALSE(list->SelectNext());
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 3);
    EXPECT_EQ(list->TopIndex, 1) << "entry 3 is still inside the window";
    // Last means the end of the list, not the last entry that can be selected: two disabled ones
    // still follow.
    EXPECT_FALSE(list->IsCurrentLast());
    EXPECT_STREQ(WidgetObjects::Text(Texts[2]).c_str(), "entry 3");
    EXPECT_TRUE(FEngIsScriptRunning(Texts[2], "Highlight"));
    EXPECT_EQ(Pkg.Starts(Texts[1], "UnHighlight"), 1);
    EXPECT_TRUE(FEngIsScriptRunning(Texts[1], "Enable")) << "enabled rows other than the current one";

    std::unique_ptr<FEScrollList> longer(Make(2, {true, true, true, true}, false));
    // SelectIndex counts from 0, EntryIndex and TopIndex from 1, so index 3 is entry 4. Two rows
    // ending on it put the top at 4 - 2 + 1 = 3. Two steps back reach entry 2, above that window,
    // and pull the top up to 2.
    longer->SelectIndex(3);
    EXPECT_EQ(longer->EntryIndex(longer->CurrentEntry), 4);
    EXPECT_EQ(longer->TopIndex, 3) << "the window follows forward steps";
    EXPECT_TRUE(longer->IsCurrentLast());
    EXPECT_TRUE(longer->SelectPrev());
    EXPECT_TRUE(longer->SelectPrev());
    EXPECT_EQ(longer->TopIndex, 2) << "and back steps";
}

TEST_F(Lists, WrappingBackOnAShortListKeepsTheTopAtTheFirstEntry)
{
    // Two entries in three rows: putting the last entry on the bottom row would give a top of 2 -
    // 3 + 1 = 0, before the list. The top has to be held at 1, and FirstVisible has to agree with
    // it.
    std::unique_ptr<FEScrollList> list(Make(3, {true, true}, true));
    EXPECT_TRUE(list->SelectPrev());
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 2);
    EXPECT_EQ(list->TopIndex, 1);
    EXPECT_EQ(list->FirstVisible, list->EntryHead);
    EXPECT_STREQ(WidgetObjects::Text(Texts[0]).c_str(), "entry 1");
    EXPECT_FALSE(WidgetObjects::Visible(Texts[2])) << "a row without an entry is hidden";
    EXPECT_TRUE(list->SelectNext());
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 1) << "forward past the last wraps to the first";

    // Here the same sum gives 5 - 2 + 1 = 4 and stands, so entry 5 lands on the second row, the
    // last one in Texts.
    std::unique_ptr<FEScrollList> full(Make(2, {true, true, true, true, true}, true));
    EXPECT_TRUE(full->SelectPrev());
    EXPECT_EQ(full->TopIndex, 4) << "the last page of a long list";
    EXPECT_STREQ(WidgetObjects::Text(Texts[Texts.size() - 1]).c_str(), "entry 5");
}

TEST_F(Lists, EntryTextsAreCutAndLabelsShowTheirLanguageText)
{
    std::unique_ptr<FEScrollList> list(Make(1, {}, false));
    std::string longText(300, 'x');
    // An entry keeps at most 127 characters and the terminator; a longer text is cut, not refused.
    ScrollerDatumNode *entry = list->AddEntry(longText.c_str(), 0, 7);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(strlen(entry->Text), 127u);
    // Indices start at 1, which leaves 0 for no entry.
    EXPECT_EQ(list->EntryIndex(nullptr), 0);
    list->EntryHead->Value = 0x1234u;
    list->Refresh(true);
    EXPECT_EQ(Texts[0]->LabelHash, 0x1234u);
    list->DeleteAllEntries();
    EXPECT_EQ(list->EntryCount, 0);
    EXPECT_EQ(list->CurrentEntry, nullptr);
    EXPECT_FALSE(list->SelectNext()) << "an empty list does not move";
}

struct ScrollingTexts : ::testing::Test
{
    void SetUp() override
    {
        // With 10 for each character, line breaks can be worked out by hand: "aaa" takes 30 and
        // "aaa aaa" takes 70, too much for the boxes below, so it breaks at the space.
        FEngFontDesc font;
        font.Name = "SCROLL_TEST";
        font.Texture = "SCROLL_TEX";
        font.LineHeight = 16.0f;
        font.Glyphs = {{' ', 10, 0, 0, 0, 16}, {'a', 10, 16, 0, 8, 16}};
        ChunkWriter w;
        AddFEngFontChunk(w, font);
        Files.Register(w);
        Font = FEngFindFont(FEHashUpper("SCROLL_TEST"));
        ASSERT_NE(Font, nullptr);
    }
    // Widens a plain string to zero-ended 16-bit characters, since the size of wchar_t differs
    // between platforms. The cast through uint8_t keeps characters above 127 from being
    // sign-extended. In the calls below the array is gone when the statement ends, so the later
    // checks hold only if SetText keeps its own copy.
    static std::vector<wchar16> W(const char *s)
    {
        std::vector<wchar16> out;
        for (; *s != 0; s++)
            out.push_back((uint8_t)*s);
        out.push_back(0);
        return out;
    }
    FEngTestFiles Files;
    const FEFont *Font = nullptr;
};

TEST_F(ScrollingTexts, ALaterLongerTextKeepsTheLinesThatFitTheFirstBuffer)
{
    FEScrollingText text;
    text.Init(nullptr, 16.0f + 35.0f, 3, "Body_Text_%d", Font); // room for three 'a's a line
    text.SetText(W("aaa aaa^^aa").data());
    // The space becomes a break because both words do not fit one line, and each ^ ends a line:
    // "aaa", "aaa", "" and "aa".
    ASSERT_EQ(text.GetLineCount(), 4) << "two lines, an empty paragraph, one more";
    const int size = text.BufferSize;
    // Four offsets of 4 bytes, then two bytes for each character and terminator: 16 + 24 = 40.
    EXPECT_EQ(size, 4 * 4 + 2 * (4 + 4 + 1 + 3));
    EXPECT_EQ(text.GetLine(2)[0], 0);

    // Four lines in a window of three allow only the tops 0 and 1, so the second message in either
    // direction has no effect.
    text.HandleMessage(text.ScrollDownMessage);
    text.HandleMessage(text.ScrollDownMessage);
    EXPECT_EQ(text.TopLine, 1) << "the last window of three lines";
    text.HandleMessage(text.ScrollUpMessage);
    text.HandleMessage(text.ScrollUpMessage);
    EXPECT_EQ(text.TopLine, 0);

    text.SetText(W("aaa aaa aaa aaa aaa aaa").data());
    EXPECT_EQ(text.BufferSize, size) << "the buffer is never regrown";
    // Each line takes 4 bytes of offset and 8 of characters: 40 bytes hold three of the six.
    EXPECT_EQ(text.GetLineCount(), 3);
    // A fourth line would need 48 bytes. Checking letters and terminators shows that the offsets
    // and the characters, which share the buffer, have not run into each other.
    for (int i = 0; i < text.GetLineCount(); i++)
    {
        const wchar16 *line = text.GetLine(i);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line[0], 'a');
        EXPECT_EQ(line[2], 'a');
        EXPECT_EQ(line[3], 0) << "line " << i << " intact";
    }
    EXPECT_EQ(text.GetLine(3), nullptr);

    // A null text drops the lines but leaves the buffer in place, so another reservation is
    // refused.
    text.SetText(nullptr);
    EXPECT_EQ(text.GetLineCount(), 0);
    EXPECT_FALSE(text.ReserveBuffer(64)) << "a buffer exists";
}

// A text that fits its box never moves; a longer one stops at either end, and each step blinks
// the scroll bar's arrow of its direction.
TEST_F(ScrollingTexts, AFittingTextStaysAndALongerOneStopsAtItsEndsBlinkingTheArrowOfItsWay)
{
    WidgetObjects pkg("UI_ScrollText.fng");
    for (const char *part : {"bar_Backing", "bar_Handle", "bar_Arrow_1", "bar_Arrow_2", "bar_Backing_End_1",
                             "bar_Backing_End_2"})
        pkg.Image(part, 100, -100, 10, 10);
    ASSERT_NE(pkg.Load(), nullptr);
    const FEObject *up = pkg.Find("bar_Arrow_1");
    const FEObject *down = pkg.Find("bar_Arrow_2");
    // The texts below point to this bar, so it is declared before them and destroyed after them.
    FEScrollBar bar;
    bar.Init(pkg.Name(), "bar", true, false, false);

    FEScrollingText fits;
    fits.Init(nullptr, 16.0f + 35.0f, 3, "Body_Text_%d", Font);
    fits.ScrollBar = &bar;
    fits.SetText(W("aaa aaa aaa").data());
    ASSERT_EQ(fits.GetLineCount(), 3);
    for (uint32_t message : {fits.ScrollDownMessage, fits.ScrollUpMessage})
        fits.HandleMessage(message);
    EXPECT_EQ(fits.TopLine, 0);
    EXPECT_EQ(pkg.Starts(up, "Blink") + pkg.Starts(down, "Blink"), 0) << "nothing moves, nothing blinks";

    FEScrollingText longer;
    longer.Init(nullptr, 16.0f + 35.0f, 3, "Body_Text_%d", Font);
    longer.ScrollBar = &bar;
    longer.SetText(W("aaa aaa aaa aaa aaa").data());
    ASSERT_EQ(longer.GetLineCount(), 5);
    // Five lines in a window of three give the tops 0 to 2. The third and the sixth step push
    // against an end: the top stays but the arrow still blinks, unlike with the text that fits.
    const struct
    {
        bool Down;
        int Top;
        const FEObject *Blinks;
    } steps[] = {{true, 1, down}, {true, 2, down}, {true, 2, down}, {false, 1, up}, {false, 0, up}, {false, 0, up}};
    for (const auto &step : steps)
    {
        const int before = pkg.Starts(step.Blinks, "Blink");
        const int other = pkg.Starts(step.Blinks == up ? down : up, "Blink");
        // A blink still running is not started again: each step starts from still arrows.
        FEngSetObjectScript(const_cast<FEObject *>(up), "Static", true);
        FEngSetObjectScript(const_cast<FEObject *>(down), "Static", true);
        longer.HandleMessage(step.Down ? longer.ScrollDownMessage : longer.ScrollUpMessage);
        EXPECT_EQ(longer.TopLine, step.Top) << (step.Down ? "down" : "up");
        EXPECT_EQ(pkg.Starts(step.Blinks, "Blink"), before + 1) << (step.Down ? "down" : "up");
        EXPECT_EQ(pkg.Starts(step.Blinks == up ? down : up, "Blink"), other);
    }
}

} // namespace

namespace
{

// The rows cover 0 to 18, 20 to 38 and 40 to 58 units, so 45 and 25 fall inside the third and the
// second. Four entries over three rows leave one place to scroll, which the wheel uses. The
// fixture does not touch the mouse, so the test clears it before and after.
TEST_F(Lists, TheMouseOverARowMakesItsEntryCurrentAndTheWheelSteps)
{
    std::unique_ptr<FEScrollList> list(Make(3, {true, false, true, true}, false));
    gFEngMouse = FEngMouseState();
    gFEngMouse.X = 320 + 50;
    gFEngMouse.Y = 240 + 45; // over the third row
    list->HandleMouse();
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 3);
    gFEngMouse.Y = 240 + 25; // over the second row, whose entry is disabled
    list->HandleMouse();
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 3);
    gFEngMouse.Y = 240 + 45;
    gFEngMouse.Wheel = -1; // towards the user: the next entry
    list->HandleMouse();
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 4);
    EXPECT_EQ(list->TopIndex, 2);
    gFEngMouse.X = 320 + 500; // outside the list: the wheel does nothing
    gFEngMouse.Wheel = 1;
    list->HandleMouse();
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 4);
    gFEngMouse = FEngMouseState();
}

} // namespace

namespace
{

// The entries' texts in list order.
std::vector<std::string> Order(const FEScrollList &list)
{
    std::vector<std::string> order;
    // Following Next from the head also checks the forward links: an entry lost by a move would be
    // missing from the result.
    for (const ScrollerDatumNode *e = list.EntryHead; e != nullptr; e = e->Next)
        order.push_back(e->Text);
    return order;
}

TEST_F(Lists, StepsStopWhereNothingSelectableIsLeftAndDoNothingOnAnEmptyList)
{
    std::unique_ptr<FEScrollList> list(Make(3, {true, true, false, false, false}, false));
    ASSERT_TRUE(list->SelectNext());
    EXPECT_FALSE(list->SelectNext()) << "the rest cannot be selected";
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 2);
    EXPECT_EQ(list->TopIndex, 1);
    // Only entry 2 is enabled, so a wrapping search comes round to where it began. It has to stop
    // there and report no move instead of circling for ever.
    std::unique_ptr<FEScrollList> wrapping(Make(2, {false, true, false}, true));
    wrapping->SelectIndex(1);
    ASSERT_EQ(wrapping->EntryIndex(wrapping->CurrentEntry), 2);
    EXPECT_FALSE(wrapping->SelectNext()) << "wrapping finds only the entry it left";
    EXPECT_FALSE(wrapping->SelectPrev());
    // Wrapping is on so that the empty list is tried with the search that would start again from
    // the other end.
    std::unique_ptr<FEScrollList> empty(Make(3, {}, true));
    EXPECT_FALSE(empty->SelectNext());
    EXPECT_FALSE(empty->SelectPrev());
    EXPECT_EQ(empty->CurrentEntry, nullptr);
}

TEST_F(Lists, WrappingBackFromTheFirstShowsTheLastPage)
{
    std::unique_ptr<FEScrollList> list(Make(3, {true, true, true, true, true, true, true}, true));
    ASSERT_TRUE(list->SelectPrev());
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 7);
    EXPECT_EQ(list->TopIndex, 7 - 3 + 1);
    EXPECT_EQ(list->EntryIndex(list->FirstVisible), 5);
    EXPECT_EQ(list->CurrentRow, list->GetRow(2));
    ASSERT_TRUE(list->SelectNext());
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 1);
    EXPECT_EQ(list->TopIndex, 1);
}

// Six entries over three rows allow the tops 1 to 4. ScrollWindow moves the window alone, while
// CurrentRow and OutOfView tell where the selection lies in it. A step made while the entry is out
// of view is spent on bringing it back.
TEST_F(Lists, TheWheelMovesTheWindowAndTheNextStepBringsItBack)
{
    std::unique_ptr<FEScrollList> list(Make(3, {true, true, true, true, true, true}, false));
    list->SelectNext(); // entry 2, the window 1..3
    list->ScrollWindow(1);
    EXPECT_EQ(list->TopIndex, 2);
    EXPECT_FALSE(list->OutOfView) << "entry 2 still shows";
    EXPECT_EQ(list->CurrentRow, list->GetRow(0));
    list->ScrollWindow(1);
    EXPECT_EQ(list->TopIndex, 3);
    EXPECT_TRUE(list->OutOfView);
    EXPECT_EQ(list->CurrentRow, nullptr) << "no row shows the current entry";
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 2) << "the wheel does not move the selection";
    list->ScrollWindow(1);
    list->ScrollWindow(1); // stops at the last page
    EXPECT_EQ(list->TopIndex, 4);
    EXPECT_EQ(FEngTestObjects::Text(Texts[0]), "entry 4");
    // The step only brings the window back to the current entry.
    EXPECT_FALSE(list->SelectNext());
    EXPECT_FALSE(list->OutOfView);
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 2);
    // Entry 2 lies above the window 4..6, so the top moves up just far enough to show it on the
    // first row.
    EXPECT_EQ(list->TopIndex, 2);
    EXPECT_EQ(list->CurrentRow, list->GetRow(0));
    ASSERT_TRUE(list->SelectNext());
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 3);
    list->ScrollToBottom();
    EXPECT_EQ(list->TopIndex, 4);
    list->ScrollToTop();
    EXPECT_EQ(list->TopIndex, 1);
    // Entry 3 is inside the window 1..3, so scrolling alone puts it in view again.
    EXPECT_FALSE(list->OutOfView);
    std::unique_ptr<FEScrollList> shortList(Make(3, {true, true}, false));
    shortList->ScrollWindow(1);
    EXPECT_EQ(shortList->TopIndex, 1) << "a list that fits its rows does not scroll";
}

// MoveItem carries the current entry one place down or up and the selection stays on it. Going
// from place 1 to 4 and back crosses both edges of the two-row window and replaces both head and
// tail.
TEST_F(Lists, MovingTheCurrentEntryReordersTheListAndTheWindowFollows)
{
    std::unique_ptr<FEScrollList> list(Make(2, {true, true, true, true}, false));
    EXPECT_FALSE(list->MoveItem(-1, true)) << "the first cannot go up";
    EXPECT_EQ(Order(*list), (std::vector<std::string>{"entry 1", "entry 2", "entry 3", "entry 4"}));
    ASSERT_TRUE(list->MoveItem(1, true));
    EXPECT_EQ(Order(*list), (std::vector<std::string>{"entry 2", "entry 1", "entry 3", "entry 4"}));
    EXPECT_EQ(list->TopIndex, 1);
    EXPECT_EQ(FEngTestObjects::Text(Texts[0]), "entry 2");
    EXPECT_EQ(list->CurrentRow, list->GetRow(1));
    ASSERT_TRUE(list->MoveItem(1, true)); // past the window's bottom edge
    EXPECT_EQ(Order(*list), (std::vector<std::string>{"entry 2", "entry 3", "entry 1", "entry 4"}));
    // The entry is third now, and 3 - 2 + 1 = 2 is the first top that shows it, on the lower row.
    EXPECT_EQ(list->TopIndex, 2);
    EXPECT_EQ(FEngTestObjects::Text(Texts[1]), "entry 1");
    ASSERT_TRUE(list->MoveItem(1, true));
    EXPECT_FALSE(list->MoveItem(1, true)) << "the last cannot go down";
    EXPECT_EQ(Order(*list), (std::vector<std::string>{"entry 2", "entry 3", "entry 4", "entry 1"}));
    // A move to the end has to change the tail and the outer links too; a stale Next on the tail
    // would lead a walk on past the end.
    EXPECT_EQ(list->EntryTail, list->CurrentEntry);
    EXPECT_EQ(list->EntryHead->Prev, nullptr);
    EXPECT_EQ(list->EntryTail->Next, nullptr);
    // Back up to the top, the window following it up.
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(list->MoveItem(-1, true));
    EXPECT_EQ(Order(*list), (std::vector<std::string>{"entry 1", "entry 2", "entry 3", "entry 4"}));
    EXPECT_EQ(list->TopIndex, 1);
    EXPECT_EQ(list->EntryHead, list->CurrentEntry);
}

TEST_F(Lists, DisablingTheCurrentEntryMovesTheSelectionOn)
{
    std::unique_ptr<FEScrollList> list(Make(3, {true, true, true}, false));
    list->SelectIndex(2); // the last
    // Nothing follows entry 3, so the search for another entry turns back and finds entry 2.
    list->DisableItem(list->CurrentEntry);
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 2) << "the last steps back";
    EXPECT_FALSE(list->EntryTail->Enabled);
    list->DisableItem(list->EntryHead);
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 2) << "another entry leaves the selection";
    // Entries 1 and 3 are disabled already, so the selection stays on entry 2 although it is now
    // disabled too. Code that uses CurrentEntry cannot assume an enabled entry.
    list->DisableItem(list->CurrentEntry);
    EXPECT_EQ(list->EntryIndex(list->CurrentEntry), 2) << "nowhere to go";
    EXPECT_FALSE(list->SelectNext());
    EXPECT_FALSE(list->SelectPrev());
}

// One object joins through AddMember and the other is only set as Main, so the scripts have to
// reach a row's objects by both ways.
TEST(HighlightGroups, EnableAndDisableRunTheirScriptOnEveryMemberAndMarkTheRow)
{
    FEngTestObjects objects;
    FEHighlightGroup row;
    FEObject *a = objects.Make("RowA", FE_OBJECT_IMAGE, 0, 0, 10, 10);
    FEObject *b = objects.Make("RowB", FE_OBJECT_STRING, 0, 0, 10, 10);
    ASSERT_TRUE(row.AddMember(a));
    row.Main = b;
    row.Disable();
    EXPECT_EQ(row.Enabled, 0);
    EXPECT_EQ(FEngTestObjects::Current(a), FEHashUpper("Disable"));
    EXPECT_EQ(FEngTestObjects::Current(b), FEHashUpper("Disable"));
    row.Enable();
    EXPECT_EQ(row.Enabled, 1);
    EXPECT_EQ(objects.Starts(a, "Enable"), 1);
    EXPECT_EQ(objects.Starts(b, "Enable"), 1);
}

} // namespace
