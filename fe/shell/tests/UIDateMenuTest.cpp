// The date entry screen on the demo's "UI_DateEntry.fng" over a list package: a day past the
// end of February shrinks to 28 or 29 by the year's leap rule, the year wraps between 1900 and
// the row's last year both ways, back leaves the row's date alone and tells the list, accept
// hands the row the date shown.
#include "fe/shell/UIDateMenu.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/widgets/FEWidget.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The row's parent, the list screen and the pushed package must all use this one name, or the date
// entry's answer would not reach ListScreen.
const char *kList = "UI_Options.fng";

// The owner handed to the date entry screen. Its text becomes the header, its parent package is
// where the answer goes, and the refresh count shows whether an accepted date was taken up.
class DateRow : public FEDateWidget
{
  public:
    DateRow() : FEDateWidget(0, 0, 0, 0, 0, 0, 0, 0, true) { ParentPackage = kList; }
    bool Act(const char *, uint32_t) override { return false; }
    void Refresh() override { Refreshes++; }
    const char *GetText() const override { return "BIRTHDAY"; }
    int Refreshes = 0;
};

// Global because the factory creates the list screen and the tests hold no pointer to it. It
// outlives a test, so SetUp empties it.
std::vector<uint32_t> gListHeard;

class ListScreen : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        // Other messages are dropped so that the exact comparisons of gListHeard see nothing but
        // the date entry's answers.
        if (message == DATE_ENTRY_ACCEPTED || message == DATE_ENTRY_BACKED_OUT)
            gListHeard.push_back(message);
    }
};
MenuScreen *CreateListScreen(const FEScreenCreateData *data) { return new ListScreen(data); }

struct DateEntry : ::testing::Test
{
    FEngTestFiles Files;
    DateRow Row;

    void SetUp() override
    {
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, kList);
        AddDemoFrontEndPackage(w, DATE_ENTRY_PACKAGE);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{DATE_ENTRY_PACKAGE, CreateUIDateMenu}, {kList, CreateListScreen}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
        ASSERT_TRUE(FEngPushPackage(kList, nullptr, 1, nullptr));
        // Cleared after the list is pushed, so nothing heard while it opens is counted.
        gListHeard.clear();
    }
    void TearDown() override
    {
        // The date entry lies over the list and goes first. Most tests have closed it by now, so
        // this pop often finds nothing to take down.
        FEngPopPackage(DATE_ENTRY_PACKAGE);
        FEngPopPackage(kList);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
    }
    // Writes the date into the row before the push, because the screen reads it from its owner on
    // opening. It uses EXPECT since a fatal ASSERT cannot be used in a function that returns a
    // value; callers check the pointer instead.
    UIDateMenu *Open(int day, int month, int year)
    {
        Row.Day = day;
        Row.Month = month;
        Row.Year = year;
        EXPECT_TRUE(FEngPushPackage(DATE_ENTRY_PACKAGE, nullptr, 1, &Row));
        return gCurrentDateMenu;
    }
    // DATA_1 holds the month, DATA_2 the day and DATA_3 the year, each as text without leading
    // zeros.
    static std::string Shown(const char *field)
    {
        return FEngTestObjects::Text(FEngFindObjectByName(DATE_ENTRY_PACKAGE, field));
    }
    static void Press(uint32_t message) { FEngSendMessageToPackage(message, DATE_ENTRY_PACKAGE); }
};

TEST_F(DateEntry, TheDayShrinksToFebruaryByTheLeapRule)
{
    struct Case
    {
        // 2000 is a leap year because 400 divides it, 1900 is not because only 100 does, 1999 is
        // not divisible by 4, and 2012 is an ordinary leap year.
        int Year;
        const char *Day;
    } cases[] = {{2000, "29"}, {1900, "28"}, {1999, "28"}, {2012, "29"}};
    for (const Case &c : cases)
    {
        // January 31 is one step from February, so a single press leaves a day that the new month
        // lacks.
        UIDateMenu *menu = Open(31, 1, c.Year);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Shown("Header_text"), "BIRTHDAY");
        EXPECT_EQ(Shown("DATA_2"), "31");
        Press(FE_PAD_UP); // the month is current first
        EXPECT_EQ(Shown("DATA_1"), "2") << c.Year;
        EXPECT_EQ(Shown("DATA_2"), c.Day) << c.Year;
        FEngPopPackage(DATE_ENTRY_PACKAGE);
        EXPECT_EQ(gCurrentDateMenu, nullptr) << "the menu is forgotten when it goes";
    }
}

TEST_F(DateEntry, TheYearWrapsBetween1900AndTheLastYear)
{
    ASSERT_NE(Open(10, 5, 1900), nullptr);
    // The fields run month, day, year and wrap, so one step left of the first lands on the last.
    Press(FE_PAD_LEFT); // from the month back round to the year
    EXPECT_EQ(gCurrentDateMenu->Current, DATE_FIELD_YEAR);
    // Down from 1900 wraps to 2015, up wraps back to 1900, and a second up is a plain step to
    // 1901.
    Press(FE_PAD_DOWN);
    EXPECT_EQ(Shown("DATA_3"), "2015");
    Press(FE_PAD_UP);
    EXPECT_EQ(Shown("DATA_3"), "1900");
    Press(FE_PAD_UP);
    EXPECT_EQ(Shown("DATA_3"), "1901");
    // The day wraps by the month's length.
    Press(FE_PAD_RIGHT);
    // The first right wraps from the year to the month, the second goes on to the day.
    Press(FE_PAD_RIGHT);
    EXPECT_EQ(gCurrentDateMenu->Current, DATE_FIELD_DAY);
    // Nine presses take the day from 10 to 1; the tenth wraps it to the end of the month.
    for (int i = 0; i < 10; i++)
        Press(FE_PAD_DOWN);
    EXPECT_EQ(Shown("DATA_2"), "31") << "May has 31 days";
}

TEST_F(DateEntry, BackKeepsTheRowsDateAndAcceptHandsItOver)
{
    ASSERT_NE(Open(14, 7, 1995), nullptr);
    // The screen now moves on to August 15 while the row must still hold July 14, which shows that
    // the edits are kept apart from the row until accept.
    Press(FE_PAD_UP);
    Press(FE_PAD_RIGHT);
    Press(FE_PAD_UP);
    Press(FE_PAD_BACK);
    EXPECT_FALSE(FEngIsPackageActive(DATE_ENTRY_PACKAGE));
    EXPECT_EQ(gListHeard, (std::vector<uint32_t>{DATE_ENTRY_BACKED_OUT}));
    EXPECT_EQ(Row.Day, 14);
    EXPECT_EQ(Row.Month, 7);
    EXPECT_EQ(Row.Year, 1995);
    EXPECT_EQ(Row.Refreshes, 0);

    // The same edits run again from the same date. The list's messages and the refresh count carry
    // over from the first half, hence back() below and a total of one refresh.
    ASSERT_NE(Open(14, 7, 1995), nullptr);
    Press(FE_PAD_UP);
    Press(FE_PAD_RIGHT);
    Press(FE_PAD_UP);
    Press(FE_PAD_ACCEPT);
    EXPECT_FALSE(FEngIsPackageActive(DATE_ENTRY_PACKAGE));
    EXPECT_EQ(gListHeard.back(), DATE_ENTRY_ACCEPTED);
    EXPECT_EQ(Row.Day, 15);
    EXPECT_EQ(Row.Month, 8);
    EXPECT_EQ(Row.Year, 1995);
    EXPECT_EQ(Row.Refreshes, 1) << "the row shows what it took";
}

TEST_F(DateEntry, WithoutAnOwnerTheScreenStillCloses)
{
    // With no owner the screen shows its own starting date, December 31, 1980. Accept then has no
    // row to fill and no parent to tell, so the list hears nothing.
    ASSERT_TRUE(FEngPushPackage(DATE_ENTRY_PACKAGE, nullptr, 1, nullptr));
    ASSERT_NE(gCurrentDateMenu, nullptr);
    EXPECT_EQ(Shown("DATA_1"), "12");
    EXPECT_EQ(Shown("DATA_2"), "31");
    EXPECT_EQ(Shown("DATA_3"), "1980");
    Press(FE_PAD_ACCEPT);
    EXPECT_FALSE(FEngIsPackageActive(DATE_ENTRY_PACKAGE)) << "nobody to hand the date to, but no trap";
    EXPECT_TRUE(gListHeard.empty());
}

} // namespace
