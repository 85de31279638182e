// Icon scrollers, grids and scroll lists on front-end objects: layout, the selection animation
// driven by the real-time clock, mouse hits, grid moves and the scroll list highlight.
#include "customization/CustomizationLinks.h"
#include "customization/widgets/IconScroller.h"
#include "customization/widgets/ScrollList.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <gtest/gtest.h>

// Stands in for the real-time clock; static storage lets the lambda in SetUp read it without a
// capture.
static uint32_t sTicks = 0;

// Fixture with one package holding a header image and five buttons named ICON, and a scroller
// whose items are laid out around Centre at (0, 10). Each item is 100 by 50 with a spacing of 20,
// which the expected positions in the tests follow from.
class IconScrollerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The counter outlives each test, so it has to start again from zero here.
        sTicks = 0;
        gCustomizationLinks.GetRealTicks = [] { return sTicks; };
        // The icons are the package's buttons, on a running front-end engine that takes the focus.
        for (int i = 0; i < 6; i++)
            Loaded.Image(i == 0 ? "HEADER" : "ICON", 0.0f, 0.0f, 100.0f, 50.0f, i > 0);
        Package = Loaded.Load();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use Package
        // without checking it.
        ASSERT_NE(Package, nullptr);
        ASSERT_EQ(Package->ButtonCount, 5u);
        for (int i = 0; i < 6; i++)
        {
            Objects[i] = Loaded.At(i);
            // Gives the objects a known colour before they become items; the reset test recolours
            // one and expects this value back.
            FEngSetObjectColor(Objects[i], 0xFF102030);
        }
        Centre = Made.Make("CENTRE", FE_OBJECT_IMAGE, 0.0f, 10.0f, 0.0f, 0.0f);
        Scroller.Object = Centre;
        Scroller.Package = Package;
        Scroller.PackageName = Package->Name;
        // Lower case on purpose of the lookup: the package's buttons are named ICON, and items are
        // still found, so the match ignores case.
        Scroller.ItemObjectName = "icon";
        Scroller.Spacing = 20.0f;
    }
    void TearDown() override
    {
        Loaded.Unload();
        // The links are shared by the whole program, so the fake clock must not stay installed
        // after the test.
        ResetCustomizationLinks();
    }
    // Item indices start at 1, so the default of 0 disables none. A failed ASSERT_NE leaves only
    // this helper, not the test that called it.
    void Add(int count, int disabledIndex = 0)
    {
        for (int i = 1; i <= count; i++)
            ASSERT_NE(Scroller.AddItem(nullptr, i, i != disabledIndex, true, 0.0f), nullptr);
    }
    // The clock counts 4000 ticks a second and the added half rounds to the nearest tick: 0.0625 s
    // becomes 250.
    static void SetSeconds(float seconds) { sTicks = (uint32_t)(seconds * 4000.0f + 0.5f); }

    FEngLoadedPackage Loaded{"UI_Test.fng"};
    FEngTestObjects Made;
    FEObject *Objects[6] = {};
    FEObject *Centre = nullptr;
    FEPackage *Package = nullptr;
    IconScroller Scroller;
};

TEST_F(IconScrollerTest, ThreeItemsAreLaidOutAroundTheCentre)
{
    Add(3);
    // Each item advances the offset by its width plus the spacing, 100 + 20, so the second starts
    // at 120.
    EXPECT_EQ(Scroller.GetItem(2)->Offset, 120.0f);
    Scroller.Layout();
    // Three items and two gaps are 3 * 100 + 2 * 20 = 340 wide, so the row starts at -170 and each
    // next item lies 120 further right.
    const float lefts[3] = {-170.0f, -50.0f, 70.0f};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(FEngTestObjects::Left(Objects[i + 1]), lefts[i]) << i;
        EXPECT_EQ(FEngTestObjects::Top(Objects[i + 1]), 10.0f - 25.0f) << i;
    }
    Scroller.Horizontal = 0;
    Scroller.Layout();
    // Stacked vertically the group is 190 high and is centred on 10, so the first top is -85;
    // across, each item is centred on 0 by its own width.
    EXPECT_EQ(FEngTestObjects::Top(Objects[1]), 10.0f - (2 * 20.0f + 3 * 50.0f) / 2.0f);
    EXPECT_EQ(FEngTestObjects::Left(Objects[1]), -50.0f);

    // A fourth template is left; the fifth item is the last the package can take.
    Add(2);
    EXPECT_EQ(Scroller.AddItem(nullptr, 6, true, true, 0.0f), nullptr);
    float left, top, width, height;
    Scroller.Header = Objects[0];
    Scroller.GroupBounds(&left, &top, &width, &height);
    // The stacked items span -50 to 50 and the header still lies at 0 to 100, so the bounds run
    // from -50 to 100, a width of 150.
    EXPECT_EQ(left, -50.0f);
    EXPECT_EQ(width, 150.0f);
}

TEST_F(IconScrollerTest, SelectionAnimatesOnceAndSelectingAgainDoesNotRestart)
{
    Add(3);
    Scroller.Layout();
    ASSERT_TRUE(Scroller.SelectIndex(2));
    // The focus goes to a button of the item's name (the last of the package's "ICON" buttons).
    ASSERT_NE(FEngGetCurrentButton(Package->Name), nullptr) << "the selection takes the focus";
    EXPECT_EQ(FEngGetCurrentButton(Package->Name)->NameHash, FEHashUpper("ICON"));
    IconItem *second = Scroller.GetItem(2);
    // The clock moves on before the second selection, so a restarted animation would show a start
    // time of 0.0625 instead of 0.
    SetSeconds(0.0625f);
    EXPECT_FALSE(Scroller.SelectIndex(2));
    EXPECT_EQ(second->Animation.StartTime, 0.0f);
    Scroller.Animate(0.0625f);
    // The values fit a linear growth from 1.0 to 1.25 over 0.125 s: halfway the scale is 1.125 and
    // the width 112.5, and by 0.2 s it has stopped at 125.
    EXPECT_FLOAT_EQ(second->Scale, 1.125f);
    EXPECT_FLOAT_EQ(FEngTestObjects::Width(Objects[2]), 112.5f);
    EXPECT_EQ(Scroller.Moving, 1);
    Scroller.Animate(0.2f);
    EXPECT_EQ(second->Animation.Done, 1);
    EXPECT_FLOAT_EQ(FEngTestObjects::Width(Objects[2]), 125.0f);

    // Moving on shrinks the old item back to 1.0.
    SetSeconds(1.0f);
    ASSERT_TRUE(Scroller.SelectIndex(3));
    // Exactly 0.125 s after the second selection, when both the shrinking and the growing item
    // have reached their end values.
    Scroller.Animate(1.125f);
    EXPECT_FLOAT_EQ(second->Scale, 1.0f);
    EXPECT_FLOAT_EQ(Scroller.GetItem(3)->Scale, 1.25f);

    // An animation without a duration does nothing.
    IconItem *first = Scroller.GetItem(1);
    first->Animation = {0.0f, 0.0f, 1.0f, 2.0f, 0};
    Scroller.Animate(5.0f);
    EXPECT_EQ(first->Scale, 1.0f);
    EXPECT_EQ(first->Animation.Done, 0);
}

TEST_F(IconScrollerTest, DisabledItemsAreSelectedOnlyWhenForced)
{
    Add(3, 2);
    EXPECT_FALSE(Scroller.SelectIndex(2));
    // Index 4 fails for another reason than index 2: there are only three items.
    EXPECT_FALSE(Scroller.SelectIndex(4));
    Scroller.Forced = 1;
    EXPECT_TRUE(Scroller.SelectIndex(2));
}

TEST_F(IconScrollerTest, MouseSelectionScrollingAndReset)
{
    Add(3);
    Scroller.Layout();
    // The mouse is in screen coordinates with (320, 240) at the origin of the objects. This point
    // becomes (80, 0), inside the third item's 70 to 170 across and -15 to 35 down.
    EXPECT_TRUE(Scroller.SelectUnderMouse(320.0f + 80.0f, 240.0f)); // inside the third item
    EXPECT_EQ(Scroller.Current, Scroller.GetItem(3));
    // The third item is already current, so the same hit no longer counts as a selection.
    EXPECT_FALSE(Scroller.SelectUnderMouse(320.0f + 80.0f, 240.0f));
    EXPECT_FALSE(Scroller.SelectUnderMouse(0.0f, 0.0f));
    // ItemAt takes coordinates already relative to the centre; -100 falls within the first item's
    // -170 to -70.
    EXPECT_EQ(Scroller.ItemAt(-100.0f, 0.0f), Scroller.GetItem(1));
    EXPECT_EQ(Scroller.ItemCentreX(Scroller.GetItem(2)), 0.0f);

    Scroller.ScrollToItem(Scroller.GetItem(2));
    // The target is the second item's offset of 120 negated: the content moves left to bring that
    // item to the start.
    EXPECT_EQ(Scroller.ScrollTarget, -120.0f);
    EXPECT_EQ(Scroller.Scrolling, 1);

    Scroller.RestoreCentres();
    // Back at the package's own position, which was 0 before Layout moved the object to -170.
    EXPECT_EQ(FEngTestObjects::Left(Objects[1]), 0.0f);
    FEngSetObjectColor(Objects[2], 0x80FFFFFF);
    Scroller.ResetItems();
    EXPECT_EQ(Scroller.Count(), 0);
    EXPECT_EQ(Scroller.Cleared, 1);
    EXPECT_EQ(FEngTestObjects::Left(Objects[2]), 6969.0f);
    EXPECT_EQ(FEngGetObjectARGB(Objects[2]), 0xFF102030u);
}

TEST_F(IconScrollerTest, GridWrapsWithinRowsAndInTheShortLastRow)
{
    Add(5); // rows 1 2 3 / 4 5
    Scroller.Forced = 1;
    IconGrid grid = {&Scroller, 3};
    struct Case
    {
        int From;
        uint32_t Message;
        int To;
    };
    const Case cases[] = {
        {1, FE_PAD_LEFT, 3}, {3, FE_PAD_RIGHT, 1}, {2, FE_PAD_RIGHT, 3}, {5, FE_PAD_RIGHT, 4},
        {4, FE_PAD_LEFT, 5}, {2, FE_PAD_DOWN, 5}, {5, FE_PAD_DOWN, 2},   {1, FE_PAD_UP, 4},
        {2, FE_PAD_UP, 5},   {4, FE_PAD_UP, 1},
    };
    for (const Case &c : cases)
    {
        // Current is set directly so that no case depends on where the one before it ended.
        Scroller.Current = Scroller.GetItem(c.From);
        // Both moves get each message, so a row also fails if the move for the other axis reacts
        // to it. From 5, right wraps to 4 because the last row holds only two items.
        grid.MoveHorizontal(c.Message);
        grid.MoveVertical(c.Message);
        EXPECT_EQ(Scroller.IndexOf(Scroller.Current), c.To) << c.From << " by " << c.Message;
    }
    // Up from the third column: the last row has none there, so the row above it.
    Scroller.Current = Scroller.GetItem(3);
    EXPECT_FALSE(grid.MoveVertical(FE_PAD_UP)); // that is the top row itself
    EXPECT_EQ(Scroller.IndexOf(Scroller.Current), 3);

    IconGrid noColumns = {&Scroller, 0};
    EXPECT_FALSE(noColumns.MoveHorizontal(FE_PAD_LEFT));
    EXPECT_FALSE(noColumns.MoveVertical(FE_PAD_UP));
    // Eight columns put all five items in one row, which leaves no other row to move to.
    IconGrid oneRow = {&Scroller, 8};
    EXPECT_FALSE(oneRow.MoveVertical(FE_PAD_DOWN));
}

TEST(ScrollListTest, HighlightSkipsDisabledRowsAndStopsAtTheEnds)
{
    // Four rows, the first two of them the package's buttons.
    FEngLoadedPackage package("UI_List.fng");
    for (int i = 0; i < 4; i++)
        package.Image("ROW", 0.0f, 20.0f * i, 200.0f, 18.0f, i < 2);
    ASSERT_NE(package.Load(), nullptr);
    ScrollList list;
    FEObject *objects[4] = {};
    ScrollListRow rows[4] = {};
    const uint8_t enabled[4] = {1, 0, 1, 0};
    for (int i = 0; i < 4; i++)
    {
        objects[i] = package.At(i);
        rows[i].Objects[0] = objects[i];
        rows[i].Enabled = enabled[i];
        // Each row carries its own address as data, so GetCurrentData shows which row is current.
        rows[i].Data = &rows[i];
        list.Rows.AddTail(&rows[i]);
    }
    list.Current = &rows[0];
    EXPECT_TRUE(list.MoveHighlight(1));
    EXPECT_EQ(list.Current, &rows[2]);
    // Positions count from 1 and include disabled rows, so the third row is 3 although only one
    // enabled row precedes it.
    EXPECT_EQ(list.CurrentPosition, 3);
    EXPECT_EQ(package.Starts(objects[0], "UnHighlight"), 1);
    EXPECT_EQ(package.Starts(objects[2], "Highlight"), 1);
    EXPECT_FALSE(list.MoveHighlight(1)); // row 3 is the last enabled one
    EXPECT_EQ(list.Current, &rows[2]);
    EXPECT_TRUE(list.MoveHighlight(-1));
    EXPECT_FALSE(list.MoveHighlight(-1));
    EXPECT_EQ(list.GetCurrentData(), &rows[0]);

    list.UpdateBounds();
    // The last row starts at 60 and is 18 high, so the list reaches 78.
    EXPECT_EQ(list.Height, 78.0f);
    EXPECT_EQ(list.Width, 200.0f);
    list.Frozen = 1;
    // Would change the height if the bounds were measured again; a frozen list must keep 78.
    FEngSetObjectHeight(objects[3], 500.0f);
    list.UpdateBounds();
    EXPECT_EQ(list.Height, 78.0f);

    ScrollListItem items[2] = {};
    items[0].Name = "FIRST";
    items[1].Name = "SECOND";
    items[1].Object = objects[1];
    // All four images share the name ROW, so this one gets a hash of its own to tell it apart when
    // the focus is looked up.
    objects[1]->NameHash = 0x1234;
    list.Items.AddTail(&items[0]);
    list.Items.AddTail(&items[1]);
    EXPECT_EQ(list.FindItemByName("SECOND"), &items[1]);
    EXPECT_EQ(list.FindItemByName("THIRD"), nullptr);
    EXPECT_EQ(list.IndexOf(&items[1]), 2);
    ScrollListItem loose = {};
    // Zero means the item isn't in the list, which is why real indices start at 1.
    EXPECT_EQ(list.IndexOf(&loose), 0);
    list.Recount();
    EXPECT_EQ(list.ItemCount, 2);
    EXPECT_EQ(list.RowCount, 4);

    list.RememberedIndex = 2;
    // The remembered index alone isn't enough: without a package there is nothing to give the
    // focus to. With one, index 2 leads to the second item's object.
    EXPECT_FALSE(list.SetCurrentButtonFromPackage());
    list.Package = package.Package();
    EXPECT_TRUE(list.SetCurrentButtonFromPackage());
    EXPECT_EQ(FEngGetCurrentButton("UI_List.fng"), objects[1]);
    EXPECT_FALSE(list.SetCurrentButtonByIndex(1)); // an item without an object
}
