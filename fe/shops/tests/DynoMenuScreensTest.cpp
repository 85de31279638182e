// The dyno menus on the demo packages: the input of the building tick is ignored, back before a set
// asks to leave, leaving returns by the entry point with screen exit 6, a running dyno ignores back
// and start, the save item shows only while a set differs from the car's, the main menu's items
// lead on (while test-driving only the driving port's input), locked categories open nothing, and
// saving stores the five sets before the profile save.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "customization/tuning/TuningSettingTexts.h"
#include "fe/shops/CarTunePauseScreen.h"
#include "fe/shops/ChooseTuningCategory.h"
#include "fe/shops/ChooseTuningSetting.h"
#include "fe/shops/ShopScreenSupport.h"
#include "fe/shops/TuningMenuScreen.h"
#include "fe/shops/TuningSlidersMenu.h"
#include "fe/shops/TuningGraphMenu.h"
#include "fe/shops/DynoRunResultsScreen.h"
#include "fe/shops/DynoRunChartScreen.h"
#include "customization/tuning/TuningLinks.h"
#include "customization/tuning/DynoRunRecord.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/screens/FEScreenLinks.h"
#include "tools/LanguageWriter.h"
#include "base/Timer.h"
#include "customization/tuning/TuningWidgets.h"
#include "performance/TuningSettings.h"
#include "feng/FrontEndState.h"
#include "feng/screens/MemcardOperation.h"
#include "performance/PerformanceLinks.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/coordinator/UnitsOption.h"
#include "tools/DemoPerformanceShopData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Runs a tuning visit on the demo career car with a race coordinator of its own, so tests can read
// which screen exit a menu queued. Tests open screens with OpenMenu and Close, and call Begin
// again where a visit has ended.
class DynoMenuScreensTest : public ShopScreensTest
{
  protected:
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        // The packages here are the main menu, the set menu and the category menu. Tests that open
        // the sliders, graphs, chart or results add those packages themselves before opening them.
        for (const char *name : {TUNING_DYNO_MAIN_PACKAGE, TUNING_SETTING_PACKAGE, TUNING_MASTER_PACKAGE})
            Files.Add(DemoPerformanceShopPackage(name));
        ASSERT_TRUE(FERegisterScreenRows(kTuningMenuScreens, TUNING_MENU_SCREENS));
        // The global points at a member of this fixture, so TearDown sets it back to null before
        // the member is destroyed.
        TheRaceCoordinator = &Coordinator;
        Begin();
    }
    // The tuning context and links are global. The visit is ended and the flags cleared while the
    // coordinator and the garage still exist, and the base class goes last.
    void TearDown() override
    {
        TheTuningContext.End();
        TheTuningContext.DynoRunActive = 0;
        TheTuningContext.GarageTuning = 0;
        TheRaceCoordinator = nullptr;
        ResetTuningLinks();
        ShopScreensTest::TearDown();
    }
    // A tuning visit of the demo career car; its working ride's settings stand in for the world car's.
    void Begin()
    {
        TuningContext &context = TheTuningContext;
        context.Begin(0, &Garage().CareerCars[0]);
        // This is a pointer into the working ride and not a copy, so a value written through
        // LiveSettings changes the working ride too. TuningSlidersTest points it elsewhere to keep
        // the two apart.
        context.LiveSettings = &context.WorkingRide.GetPerformance().GetTuningSettings();
        context.ChosenSet = TUNING_NO_SET;
        context.GarageTuning = 1;
        context.DynoRunActive = 0;
        // Zero stands for no exit queued, so a test that expects none is not misled by an earlier
        // one.
        Coordinator.LastScreenExit = 0;
    }
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
    // null screen is still returned, so callers assert on it before they use it.
    template <typename Screen> Screen *OpenMenu(const char *package)
    {
        Screen *screen = Open<Screen>(package);
        EXPECT_NE(screen, nullptr) << package;
        // A screen ignores input in the tick it was built in. Without this step the first message
        // a test sends would be dropped.
        TheFrameClock.RealTickCount++; // later input is the player's
        return screen;
    }
    // Pops the package, runs a frame and drops open dialogs, so the next DialogYes reports only
    // what the next screen asks.
    void Close(const char *package)
    {
        FEngPopPackage(package);
        Frame();
        FEResetDialogs();
    }

    RaceCoordinator Coordinator;
};

TEST_F(DynoMenuScreensTest, BackBeforeASetAsksToLeaveAndTheBuildingTicksInputIsIgnored)
{
    // Opened with Open and not OpenMenu, so the clock still stands at the building tick and the
    // first back must be ignored. The same message is sent again after the clock has moved.
    ChooseTuningSetting *screen = Open<ChooseTuningSetting>(TUNING_SETTING_PACKAGE);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Scroller.Count(), TUNING_SETS);
    screen->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    EXPECT_EQ(DialogYes(), 0u) << "the input of the building tick";
    TheFrameClock.RealTickCount++;
    screen->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    EXPECT_EQ(DialogYes(), TUNING_MSG_LEAVE);
    // Back has only asked the question at this point. The screen must not already be on its way
    // out before the player answers.
    EXPECT_FALSE(IsShopForwardRunning(TUNING_SETTING_PACKAGE));
    screen->NotificationMessage(TUNING_MSG_STAY, nullptr, 1, nullptr);
    // The answered question is dropped, so the expectation of no dialog below concerns the second
    // back and not this one.
    FEResetDialogs();

    // With a set chosen, back goes back.
    TheTuningContext.ChosenSet = 2;
    // The same message that asked to leave now starts the forward at once, because ChosenSet is 2
    // and there is a set to go back to.
    screen->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    EXPECT_EQ(DialogYes(), 0u);
    EXPECT_TRUE(IsShopForwardRunning(TUNING_SETTING_PACKAGE));
}

TEST_F(DynoMenuScreensTest, LeavingReturnsByTheEntryPointWithExitSix)
{
    // The position in this array is the ReturnTarget value: 0 the crib, 1 the performance
    // categories, 2 the customise categories.
    const char *const targets[3] = {"UI_CareerCrib.fng", "UI_ChoosePerformanceCategory.fng",
                                    "UI_ChooseCustomizeCategory.fng"};
    for (int target = 0; target < 3; target++)
    {
        // Leaving ends the visit and clears the context's car, so each pass needs a new one. The
        // return target is written afterwards and before the screen opens.
        Begin();
        TheTuningContext.ReturnTarget = target;
        ChooseTuningSetting *screen = OpenMenu<ChooseTuningSetting>(TUNING_SETTING_PACKAGE);
        ASSERT_NE(screen, nullptr);
        screen->NotificationMessage(TUNING_MSG_LEAVE, nullptr, 1, nullptr);
        // The leave message alone is enough for the whole exit: the package named by the entry
        // point is current, the exit is queued and the context has neither car nor set.
        EXPECT_STREQ(GetFrontEndCurrentPackage(), targets[target]);
        EXPECT_EQ(Coordinator.LastScreenExit, TUNING_SCREEN_EXIT_LEAVE);
        EXPECT_EQ(TheTuningContext.Car, nullptr);
        EXPECT_TRUE(TheTuningContext.IsNoSetChosen());
        Close(TUNING_SETTING_PACKAGE);
    }
}

TEST_F(DynoMenuScreensTest, ARunningDynoIgnoresBackOnTheMainMenuAndStartEverywhere)
{
    TheTuningContext.ChosenSet = 0;
    TheTuningContext.DynoRunActive = 1;
    CarTunePauseScreen *main = OpenMenu<CarTunePauseScreen>(TUNING_DYNO_MAIN_PACKAGE);
    ASSERT_NE(main, nullptr);
    main->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    main->NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
    // One check covers both messages, since either back or start would have set a forward running
    // on this package.
    EXPECT_FALSE(IsShopForwardRunning(TUNING_DYNO_MAIN_PACKAGE));
    Close(TUNING_DYNO_MAIN_PACKAGE);
    for (const char *package : {TUNING_SETTING_PACKAGE, TUNING_MASTER_PACKAGE})
    {
        // The loop variable is a character pointer, so one side is made a std::string to compare
        // text and not addresses. The casts give both branches the common type MenuScreen.
        MenuScreen *screen = package == std::string(TUNING_SETTING_PACKAGE)
                                 ? (MenuScreen *)OpenMenu<ChooseTuningSetting>(package)
                                 : (MenuScreen *)OpenMenu<ChooseTuningCategory>(package);
        ASSERT_NE(screen, nullptr);
        screen->NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
        EXPECT_EQ(Coordinator.LastScreenExit, 0) << package;
        EXPECT_FALSE(IsShopForwardRunning(package)) << package;
        Close(package);
    }
    // Without a run, start on the main menu leaves for the car.
    TheTuningContext.DynoRunActive = 0;
    // The main menu is opened again after the run flag is cleared, so the only difference from the
    // first part is that no dyno run is active.
    main = OpenMenu<CarTunePauseScreen>(TUNING_DYNO_MAIN_PACKAGE);
    ASSERT_NE(main, nullptr);
    main->NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
    EXPECT_TRUE(IsShopForwardRunning(TUNING_DYNO_MAIN_PACKAGE));
    // Start only begins the way out. The exit completion message is sent by hand, and the resume
    // exit is checked after it.
    main->NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, 1, nullptr);
    EXPECT_EQ(Coordinator.LastScreenExit, TUNING_SCREEN_EXIT_RESUME);
}

TEST_F(DynoMenuScreensTest, TheSaveItemShowsOnlyWhileASetDiffersAndSavingStoresTheFiveSets)
{
    TheTuningContext.ChosenSet = 1;
    CarTunePauseScreen *main = OpenMenu<CarTunePauseScreen>(TUNING_DYNO_MAIN_PACKAGE);
    ASSERT_NE(main, nullptr);
    // With no set changed the menu has five items and no save item. This is the baseline for the
    // six expected further down.
    EXPECT_EQ(main->Scroller.Count(), 5);
    EXPECT_FALSE(main->HasItem(DYNO_ITEM_SAVE));
    Close(TUNING_DYNO_MAIN_PACKAGE);

    // Set 3 is changed while set 1 is the chosen one, so the save item has to come from looking at
    // the sets as a whole and not just at the chosen one.
    TheTuningContext.Sets[3].Values[TUNING_SETTING_BRAKE_BALANCE] = 140;
    main = OpenMenu<CarTunePauseScreen>(TUNING_DYNO_MAIN_PACKAGE);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Scroller.Count(), 6);
    EXPECT_TRUE(main->HasItem(DYNO_ITEM_SAVE));
    // Scroller positions count from 1, so the save item stands fifth of six and another item
    // follows it.
    EXPECT_EQ(main->Scroller.ItemAt(5)->Value, DYNO_ITEM_SAVE);

    // Cleared first, so the save operation seen afterwards must have been started by this message.
    gMemcardLastOperation = 0;
    main->NotificationMessage(TUNING_MSG_SAVE, nullptr, 1, nullptr);
    EXPECT_EQ(gMemcardLastOperation, (uint32_t)TUNING_SAVE_OPERATION);
    // The changed value must reach the career car's stored ride under the same set index and
    // setting. Once it is stored, the context no longer counts any set as changed.
    const StoredRide *stored = Garage().CareerCars[0].GetStoredRide();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->TuningSets[3].Values[TUNING_SETTING_BRAKE_BALANCE], 140);
    EXPECT_FALSE(TheTuningContext.AnySetChanged());
}

// While test-driving the main menu is the drive's pause menu: only the race's controlling port
// drives it, resume goes back to the race, tune and options open their screens. On the dyno a run
// opens the chart, and changing the set asks first only when the chosen set differs from the car.
TEST_F(DynoMenuScreensTest, TheMainMenuListensToTheDrivingPortAndItsItemsLeadOn)
{
    TheTuningContext.ChosenSet = 1;
    // A port from 0 to 3 gives the mask with that one bit set: port 2 gives 4 and port 3 gives 8.
    // Ports 4 and -1 lie outside that range and give 0, so no pad drives the menu.
    const struct
    {
        int Port;
        uint32_t Mask;
    } ports[] = {{2, 4u}, {0, 1u}, {3, 8u}, {4, 0u}, {-1, 0u}};
    for (const auto &c : ports)
    {
        SCOPED_TRACE("port " + std::to_string(c.Port));
        TheTuningContext.GarageTuning = 0;
        Coordinator.ControllingPort = c.Port;
        CarTunePauseScreen *main = OpenMenu<CarTunePauseScreen>(TUNING_DYNO_MAIN_PACKAGE);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->Scroller.Count(), 6);
        // All of the package's input masks are compared, since one left at its old value would
        // still let another pad in.
        for (uint32_t mask : FEngFindPackage(TUNING_DYNO_MAIN_PACKAGE)->InputMasks)
            EXPECT_EQ(mask, c.Mask);
        Close(TUNING_DYNO_MAIN_PACKAGE);
    }

    const struct
    {
        const char *Name;
        int OnDyno, Item;
        bool SetChanged;
        const char *Opens;  // the package the menu switches to; null for none
        int ScreenExit;     // the race's screen exit queued (0 none)
        uint32_t Question;  // the first button of the question asked (0 none)
    } items[] = {
        {"resume", 0, DYNO_ITEM_RESUME, false, nullptr, 1, 0},
        {"tune", 0, DYNO_ITEM_TUNE, false, TUNING_MASTER_PACKAGE, 0, 0},
        {"options", 0, DYNO_ITEM_OPTIONS, false, "UI_PauseOptionsMain.fng", 0, 0},
        {"dyno run", 1, DYNO_ITEM_RUN, false, TUNING_CHART_PACKAGE, 0, 0},
        {"change an unchanged set", 1, DYNO_ITEM_CHANGE_SET, false, TUNING_SETTING_PACKAGE, 0, 0},
        {"change a changed set", 1, DYNO_ITEM_CHANGE_SET, true, nullptr, 0, TUNING_MSG_KEEP_CHANGES},
    };
    // Kept because the changed-set case overwrites it. Each case writes the slider again from this
    // number, so a change does not carry on to the next case.
    const int frontSpring = TheTuningContext.LiveSettings->GetSliders().Values[TUNING_SETTING_FRONT_SPRING];
    for (const auto &c : items)
    {
        SCOPED_TRACE(c.Name);
        Coordinator.ControllingPort = 0;
        Coordinator.LastScreenExit = 0;
        TheTuningContext.GarageTuning = c.OnDyno;
        // The set is made to differ by moving the live value by 10 and leaving the stored set
        // alone. The assertion below confirms that the context sees it as changed exactly when the
        // case says so.
        TheTuningContext.LiveSettings->GetSliders().Values[TUNING_SETTING_FRONT_SPRING] =
            (uint8_t)(c.SetChanged ? frontSpring + 10 : frontSpring);
        ASSERT_EQ(TheTuningContext.IsSetChanged(1), c.SetChanged);
        CarTunePauseScreen *main = OpenMenu<CarTunePauseScreen>(TUNING_DYNO_MAIN_PACKAGE);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->HasItem(c.Item));
        // The menu is taken back to its first item and then moved right until the wanted one is
        // current, so the test does not depend on which item it opens on. The second loop makes at
        // most Count - 1 steps and cannot run forever.
        while (main->Scroller.GetCurrentIndex() > 1)
            main->NotificationMessage(FE_MESSAGE_PAD_LEFT, nullptr, 1, nullptr);
        for (int i = 1; i < main->Scroller.Count() && main->Scroller.GetCurrent()->Value != c.Item; i++)
            main->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr);
        ASSERT_EQ(main->Scroller.GetCurrent()->Value, c.Item);
        main->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
        EXPECT_EQ(Coordinator.LastScreenExit, c.ScreenExit);
        EXPECT_EQ(DialogYes(), c.Question);
        // This is the package expected to be on the stack after the press: the one opened, or the
        // menu itself if it only asked or queued an exit. The same name is popped at the end to
        // leave the stack ready for the next case.
        const char *left = c.Opens != nullptr ? c.Opens : TUNING_DYNO_MAIN_PACKAGE;
        EXPECT_GE(FEngGetStackIndex(left), 0);
        if (c.Opens != nullptr)
        {
            EXPECT_LT(FEngGetStackIndex(TUNING_DYNO_MAIN_PACKAGE), 0) << "the menu gave its place up";
        }
        FEngPopPackage(left);
        Frame();
        FEResetDialogs();
    }
    // The original value goes back through LiveSettings, which here points into the context's
    // working ride.
    TheTuningContext.LiveSettings->GetSliders().Values[TUNING_SETTING_FRONT_SPRING] = (uint8_t)frontSpring;
}

TEST_F(DynoMenuScreensTest, ACategoryWithoutAvailableSettingsIsLockedAndOpensNothing)
{
    ChooseTuningCategory *screen = OpenMenu<ChooseTuningCategory>(TUNING_MASTER_PACKAGE);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Scroller.Count(), TUNING_CATEGORIES);
    const CarTuningSettings &live = *TheTuningContext.LiveSettings;
    int locked = 0;
    for (int category = 0; category < TUNING_CATEGORIES; category++)
    {
        int first = 0, last = 0;
        // The expected lock is worked out from the live car: a category is open if at least one
        // setting in its inclusive range is available. A negative first setting keeps the loop
        // from running, so such a category counts as locked.
        GetTuningCategorySettings(category, &first, &last);
        bool available = false;
        for (int setting = first; setting <= last && first >= 0; setting++)
            available = available || live.IsSettingAvailable(setting);
        // Categories count from 0 and scroller items from 1, hence the offset.
        EXPECT_EQ(screen->Scroller.ItemAt(category + 1)->Locked, available ? 0 : 1) << category;
        locked += available ? 0 : 1;
    }
    // Without at least one locked category the loop below would skip everything and prove nothing.
    ASSERT_GT(locked, 0) << "the stock demo car lacks some settings";
    for (int category = 0; category < TUNING_CATEGORIES; category++)
    {
        if (!screen->Scroller.ItemAt(category + 1)->Locked)
            continue;
        // -1 is outside the range of categories, so if a press on a locked item chose a category,
        // the changed value would show it.
        gTuningCategory = -1;
        // One of the two loops moves to the wanted item, from whichever side the selection is on.
        // They rely on the scroller letting the selection rest on a locked item.
        while (screen->Scroller.GetCurrentIndex() < category + 1)
            screen->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr);
        while (screen->Scroller.GetCurrentIndex() > category + 1)
            screen->NotificationMessage(FE_MESSAGE_PAD_LEFT, nullptr, 1, nullptr);
        screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
        EXPECT_EQ(gTuningCategory, -1) << "locked category " << category;
    }
}

// The slider screens edit a live car of their own, apart from the context's working ride.
class TuningSlidersTest : public DynoMenuScreensTest
{
  protected:
    void SetUp() override
    {
        DynoMenuScreensTest::SetUp();
        for (const char *name : {TUNING_SLIDERS_PACKAGE, TUNING_DRIVETRAIN_PACKAGE})
            Files.Add(DemoPerformanceShopPackage(name));
        // The ride is copied and LiveSettings is moved to the copy, so slider edits no longer
        // reach the working ride by themselves. The copy is a member so that the pointer stays
        // valid through the test and its TearDown.
        LiveRide = TheTuningContext.WorkingRide;
        // These two parts make more than one setting available in each of categories 0 and 1,
        // which the order test checks. The performance update comes after the parts are fitted and
        // before the settings are used.
        for (int part : {31, 6})
            LiveRide.GetUpgrades().InstallPartById(part, true, false);
        LiveRide.UpdatePerformance(true, 1, 1, 1);
        TheTuningContext.LiveSettings = &LiveRide.GetPerformance().GetTuningSettings();
    }
    TuningSlidersMenu *OpenSliders(int category)
    {
        // The category is written before the package opens, because the screen builds its rows
        // from it. Category 1 has a package of its own and the others opened through this helper
        // share the slider package.
        gTuningCategory = category;
        return OpenMenu<TuningSlidersMenu>(category == 1 ? TUNING_DRIVETRAIN_PACKAGE : TUNING_SLIDERS_PACKAGE);
    }
    // Follows the menu's linked rows from Head and collects their settings in display order. The
    // cast is unchecked, so it may be used only on menus whose rows are all TuningSlider.
    static std::vector<int> Settings(const TuningSlidersMenu *menu)
    {
        std::vector<int> settings;
        for (FEWidget *row = menu->Head; row != nullptr; row = row->Next)
            settings.push_back(static_cast<TuningSlider *>(row)->Setting);
        return settings;
    }
    static CarTuningSettings &Live() { return *TheTuningContext.LiveSettings; }

    RideInfo LiveRide;
};

TEST_F(TuningSlidersTest, OnlyTheAvailableSettingsShowInTheCategorysOrder)
{
    // Each row gives the full display order of a category, which is not simply ascending: category
    // 0 starts 3, 7, 0. The expected list drops what the live car lacks and keeps the order of the
    // rest.
    const struct
    {
        int Category;
        std::vector<int> Order;
    } cases[] = {
        {0, {3, 7, 0, 4, 1, 5, 2, 6, 8}},
        {1, {10, 11, 12, 13, 14, 15, 9}},
        {2, {21, 22}},
        {3, {19, 20, 18}},
    };
    for (const auto &c : cases)
    {
        std::vector<int> expected;
        for (int setting : c.Order)
            if (Live().IsSettingAvailable(setting))
                expected.push_back(setting);
        TuningSlidersMenu *menu = OpenSliders(c.Category);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Settings(menu), expected) << c.Category;
        // Categories 0 and 1 must show several rows, so their order is really tested. For the
        // other two only agreement with the filtered list is required.
        if (c.Category < 2)
            EXPECT_GT(expected.size(), 1u) << "the fitted parts open the category " << c.Category;
        Close(menu->PackageName);
    }
}

TEST_F(TuningSlidersTest, AGearChangedRereadsEveryGearAndAResetReappliesTheDrivetrain)
{
    TuningSlidersMenu *menu = OpenSliders(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->RowCount(), 3);
    auto *first = static_cast<TuningSlider *>(menu->Head);
    // Reached through two Next links, which is why at least three rows are asserted first.
    auto *third = static_cast<TuningSlider *>(menu->Head->Next->Next);
    ASSERT_EQ(first->Setting, TUNING_SETTING_GEAR_1);
    // A value no gear would have is planted in the third row. Only a re-read of that row, which
    // was not the one moved, can replace it.
    third->SettingValue = -99.0f; // a stale reading
    const float before = first->SettingValue;
    // Steps towards whichever side still has room. At the top of its range a press right would
    // change nothing and the check on the first gear would fail.
    menu->NotificationMessage(first->SettingValue < first->RangeMax ? FE_MESSAGE_PAD_RIGHT : FE_MESSAGE_PAD_LEFT,
                              nullptr, 1, nullptr);
    EXPECT_NE(first->SettingValue, before) << "the first gear moved";
    EXPECT_EQ(third->SettingValue, Live().GetValue(third->Setting, 0, true)) << "every gear re-read";

    // Final drive changed, then reset: the tuning goes to the context's ride at once.
    TuningSlider *finalDrive = nullptr;
    for (FEWidget *row = menu->Head; row != nullptr; row = row->Next)
        if (static_cast<TuningSlider *>(row)->Setting == TUNING_SETTING_FINAL_DRIVE)
            finalDrive = static_cast<TuningSlider *>(row);
    ASSERT_NE(finalDrive, nullptr);
    // Written straight into the live sliders, so the reset has something to undo: 130 must come
    // back to the neutral 100.
    Live().GetSliders().Values[TUNING_SETTING_FINAL_DRIVE] = 130;
    TuningSettingValues &working = TheTuningContext.WorkingRide.GetPerformance().GetTuningSettings().GetSliders();
    // A different value is planted in the working ride's third gear. If the reset copied only the
    // final drive, this gear would still differ and the comparison of all sliders would fail.
    working.Values[TUNING_SETTING_GEAR_1 + 2] = 77;
    // The reset acts on the current row, so the selection is moved down to the final drive first.
    // The row was asserted to exist, which lets the loop end.
    while (menu->Current != finalDrive)
        menu->NotificationMessage(FE_MESSAGE_PAD_DOWN, nullptr, 1, nullptr);
    menu->NotificationMessage(FE_MESSAGE_PAD_BUTTON1, nullptr, 1, nullptr);
    EXPECT_EQ(Live().GetSliders().Values[TUNING_SETTING_FINAL_DRIVE], 100) << "back to neutral";
    EXPECT_TRUE(working.IsEqual(Live().GetSliders())) << "the drivetrain re-applied to the ride";
}

TEST_F(TuningSlidersTest, TheCurveScreenWrapsFromTheNinthPointAndScalesToFifties)
{
    Files.Add(DemoPerformanceShopPackage(TUNING_GRAPH_PACKAGE));
    LiveRide.GetUpgrades().InstallPartById(47, true, false); // the ECU part opens the ECU map
    LiveRide.UpdatePerformance(true, 1, 1, 1);
    ASSERT_TRUE(Live().IsSettingAvailable(TUNING_SETTING_TORQUE_CURVE));
    gTuningCategory = 4;
    TuningGraphMenu *menu = OpenMenu<TuningGraphMenu>(TUNING_GRAPH_PACKAGE);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->Graph, nullptr);
    TuningGraph &graph = *menu->Graph;
    EXPECT_EQ(graph.Setting, TUNING_SETTING_TORQUE_CURVE);
    ASSERT_EQ(graph.Count, TUNING_GRAPH_POINTS);
    // Both ends of the scale are cut to whole numbers and must be multiples of 50. The top must
    // also lie above the largest value the curve can show.
    EXPECT_EQ((int)graph.Min % 50, 0);
    EXPECT_EQ((int)graph.Max % 50, 0);
    EXPECT_GT(graph.Max, Live().GetDisplayMax(TUNING_SETTING_TORQUE_CURVE, 0, true));
    // Eight presses take the selection from the first point, index 0, to the ninth, index 8. One
    // more must wrap to 0.
    for (int i = 1; i < TUNING_GRAPH_POINTS; i++)
        menu->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr);
    EXPECT_EQ(graph.CurrentIndex, TUNING_GRAPH_POINTS - 1);
    menu->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr);
    EXPECT_EQ(graph.CurrentIndex, 0) << "right from the ninth point selects the first";

    // After the wrap the first point is selected, so index 0 of the live curve is the value that a
    // press up has to raise.
    const float before = Live().GetValue(TUNING_SETTING_TORQUE_CURVE, 0, true);
    menu->NotificationMessage(FE_MESSAGE_PAD_UP, nullptr, 1, nullptr);
    EXPECT_GT(Live().GetValue(TUNING_SETTING_TORQUE_CURVE, 0, true), before) << "the point is written live";
}

// The curve screen draws a bar per point on the package's numbered bars from the origin the screen
// moves to (-227, 164), and labels its axes: engine speed in thousands as far as the car revs, six
// values a fifth of the scale apart, the axis title and the unit caption.
TEST_F(TuningSlidersTest, TheCurveScreenDrawsItsBarsAndLabelsItsAxes)
{
    Files.Add(DemoPerformanceShopPackage(TUNING_GRAPH_PACKAGE));
    LiveRide.GetUpgrades().InstallPartById(47, true, false);
    LiveRide.UpdatePerformance(true, 1, 1, 1);
    // The table is set up before the menu opens, since the axis title is composed as the screen is
    // built. The format's %s takes the unit's text, so the metric setting gives TORQUE (NM).
    LanguageDesc language;
    language.Strings = {{0x38D548D2u, "TORQUE (%s)"}, {0x5B81D613u, "NM"}, {0xACB8DFF3u, "LB-FT"}};
    LanguageTableFixture table(language);
    gTuningCategory = 4;
    TuningGraphMenu *menu = OpenMenu<TuningGraphMenu>(TUNING_GRAPH_PACKAGE);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->Graph, nullptr);
    const TuningGraph &graph = *menu->Graph;
    EXPECT_EQ(graph.OriginX, -227.0f);
    EXPECT_EQ(graph.OriginY, 164.0f);
    char name[32];
    for (int i = 0; i < TUNING_GRAPH_POINTS; i++)
    {
        SCOPED_TRACE(i);
        const TuningGraphBar &bar = graph.Bars[i];
        // Bars are indexed from 0 but named from 1, so index 0 pairs with GRAPHBAR_1 and its B, C
        // and PULLPOINT counterparts.
        std::snprintf(name, sizeof(name), "GRAPHBAR_%d", i + 1);
        EXPECT_EQ(bar.ValueBar, FEngFindImageByName(TUNING_GRAPH_PACKAGE, name));
        std::snprintf(name, sizeof(name), "GRAPHBAR_B_%d", i + 1);
        EXPECT_EQ(bar.LowBar, FEngFindImageByName(TUNING_GRAPH_PACKAGE, name));
        std::snprintf(name, sizeof(name), "GRAPHBAR_C_%d", i + 1);
        EXPECT_EQ(bar.HighBar, FEngFindImageByName(TUNING_GRAPH_PACKAGE, name));
        std::snprintf(name, sizeof(name), "PULLPOINT_%d", i + 1);
        EXPECT_EQ(bar.PullPoint, FEngFindImageByName(TUNING_GRAPH_PACKAGE, name));
        ASSERT_NE(bar.ValueBar, nullptr);
        EXPECT_EQ(bar.Value, Live().GetValue(TUNING_SETTING_TORQUE_CURVE, i, true));
        float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
        FEngGetObjectBounds(bar.ValueBar, &left, &top, &width, &height);
        // The nine bars divide a width of 455 evenly. The bar at index 3 starts at -227 + 455 / 9
        // * 3, about -75.3.
        EXPECT_NEAR(left, -227.0f + 455.0f / 9.0f * (float)i, 1e-3f);
        // Screen y grows downwards, so top plus height is the bar's foot. It must stay on the
        // origin line whatever the value is.
        EXPECT_NEAR(top + height, 164.0f, 1e-3f);
        // The full scale is 241 high. A value halfway between Min and Max would give a bar of
        // 120.5, and one equal to Min a bar of no height.
        EXPECT_NEAR(height, (bar.Value - graph.Min) / (graph.Max - graph.Min) * 241.0f, 1e-3f);
    }

    const FEObject *title = FEngFindObject(TUNING_GRAPH_PACKAGE, 0x83841A5Eu);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->LabelHash, 0x3389F685u) << "the engine-speed axis's title";
    EXPECT_EQ(FEngTestObjects::Text(FEngFindObject(TUNING_GRAPH_PACKAGE, 0xCB9A2C64u)),
              UseMetricUnits() ? "TORQUE (NM)" : "TORQUE (LB-FT)");
    // The axis ends at the car's top engine speed or at 9000, whichever is lower, since the marks
    // go from 0 to 9.
    const int revs = std::min(9000, (int)LiveRide.GetPerformance().GetTuning(true).Engine.MaxRpm);
    ASSERT_GT(revs, 1000);
    for (int k = 0; k <= 9; k++)
    {
        std::snprintf(name, sizeof(name), "RPM_DATA_%d", k);
        FEObject *mark = FEngFindStringByName(TUNING_GRAPH_PACKAGE, name);
        ASSERT_NE(mark, nullptr);
        // A mark shows if its thousands do not exceed the top speed. At 7500 the marks 0 to 7 show
        // and 8 and 9 are hidden, and hidden marks are not checked for text or place.
        const bool shown = 1000 * k <= revs;
        EXPECT_EQ(FEngIsObjectVisible(mark), shown) << k;
        if (!shown)
            continue;
        EXPECT_EQ(FEngTestObjects::Text(mark), std::to_string(k));
        // The marks spread over nine tenths of the graph's width. With a top speed of 7500, mark 3
        // stands at -227 + 409.5 * 3000 / 7500, which is -63.2.
        EXPECT_NEAR(FEngTestObjects::Left(mark), -227.0f + 0.9f * 455.0f * 1000.0f * (float)k / (float)revs, 1e-2f);
    }
    // The step is cut to a whole number before it is multiplied. A scale from 100 to 500 has a
    // step of 80 and reads 100, 180, 260, 340, 420 and 500.
    const int step = (int)((graph.Max - graph.Min) * 0.2f);
    for (int i = 1; i <= 6; i++)
    {
        std::snprintf(name, sizeof(name), "TORQUE_DATA_%d", i);
        FEObject *mark = FEngFindStringByName(TUNING_GRAPH_PACKAGE, name);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(FEngTestObjects::Text(mark), std::to_string((int)graph.Min + (i - 1) * step)) << i;
    }
}

TEST_F(TuningSlidersTest, TheNitrousCategoryOpensAGraphThatTradesTheShotsLengthForItsTorque)
{
    Files.Add(DemoPerformanceShopPackage(TUNING_NITROUS_PACKAGE));
    LiveRide.GetUpgrades().InstallPartById(12, true, false); // the first nitrous kit
    LiveRide.UpdatePerformance(true, 1, 1, 1);
    ASSERT_TRUE(Live().IsSettingAvailable(TUNING_SETTING_NITROUS_DURATION));
    ASSERT_TRUE(Live().IsSettingAvailable(TUNING_SETTING_NITROUS_TORQUE));

    // Choosing the category on the category screen opens a screen that hears the pads.
    ChooseTuningCategory *categories = OpenMenu<ChooseTuningCategory>(TUNING_MASTER_PACKAGE);
    ASSERT_NE(categories, nullptr);
    // The seventh item is wanted, and as items count from 1 while categories count from 0 its
    // value is 6.
    while (categories->Scroller.GetCurrentIndex() < 7)
        categories->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr);
    ASSERT_EQ(categories->Scroller.GetCurrent()->Value, 6);
    categories->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    Frame();
    // The test does not open this screen itself. It looks up what the category press brought up,
    // so a package without a screen, or with one of another class, gives null here.
    auto *menu = dynamic_cast<TuningGraphMenu *>(FEngFindMenuScreen(TUNING_NITROUS_PACKAGE));
    ASSERT_NE(menu, nullptr) << "the nitrous package has its screen";
    ASSERT_NE(menu->Nitrous, nullptr);
    // The same menu class serves the curve and the nitrous graph, and here just the nitrous one is
    // set. Code that reaches for Graph must allow for null in this category.
    EXPECT_EQ(menu->Graph, nullptr);
    // OpenMenu did this for the category screen, but the graph screen was built later by the
    // press. Its building tick has to pass too before it takes input.
    TheFrameClock.RealTickCount++;
    TuningNitrousGraph &graph = *menu->Nitrous;

    // The duration's marks reach as far as its scale.
    const float durationMax = Live().GetDisplayMax(TUNING_SETTING_NITROUS_DURATION, 0, true);
    for (int k = 0; k < 10; k++)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "RPM_DATA_%d", k);
        FEObject *mark = FEngFindStringByName(TUNING_NITROUS_PACKAGE, name);
        ASSERT_NE(mark, nullptr);
        // Mark k stands for 2k and shows only if that is strictly below the end of the scale. With
        // an end of 7 the marks 0, 2, 4 and 6 show, and with an end of 6 the mark for 6 is already
        // hidden.
        EXPECT_EQ(FEngIsObjectVisible(mark), (float)(2 * k) < durationMax) << k;
        if ((float)(2 * k) < durationMax)
            EXPECT_EQ(FEngTestObjects::Text(mark), std::to_string(2 * k));
    }

    // This is a copy and not a reference, so it keeps the values from before the presses.
    // Comparing every slider also catches a change to a setting other than the nitrous ones.
    const TuningSettingValues start = Live().GetSliders();
    menu->NotificationMessage(FE_MESSAGE_PAD_UP, nullptr, 1, nullptr);
    menu->NotificationMessage(FE_MESSAGE_PAD_DOWN, nullptr, 1, nullptr);
    EXPECT_TRUE(start.IsEqual(Live().GetSliders())) << "up and down change nothing";

    // Right lengthens the shot step by step up to the end of its range; the torque never rises with
    // it, and the graph reads both back at every step.
    const float high = Live().GetRangeMax(TUNING_SETTING_NITROUS_DURATION, 0, true);
    float duration = Live().GetValue(TUNING_SETTING_NITROUS_DURATION, 0, true);
    float torque = Live().GetValue(TUNING_SETTING_NITROUS_TORQUE, 0, true);
    ASSERT_LT(duration, high);
    int steps = 0;
    // The loop normally ends at the first press that no longer changes the duration. The limit of
    // 20 keeps a shot that never stops growing from hanging the test, and the checks after the
    // loop then fail.
    for (; steps < 20; steps++)
    {
        menu->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr);
        const float d = Live().GetValue(TUNING_SETTING_NITROUS_DURATION, 0, true);
        const float t = Live().GetValue(TUNING_SETTING_NITROUS_TORQUE, 0, true);
        if (d == duration)
            break;
        EXPECT_GT(d, duration);
        // Equal torque is allowed, so a step may lengthen the shot without lowering it, but a rise
        // is an error.
        EXPECT_LE(t, torque);
        EXPECT_EQ(graph.Duration, d);
        EXPECT_EQ(graph.Torque, t);
        duration = d;
        torque = t;
    }
    EXPECT_NEAR(duration, high, 1e-3f) << "the shot stops at its range's end";
    EXPECT_LE(steps, 10) << "a step is a tenth of the range";
    EXPECT_GT(steps, 0);

    // The point stands at the two values on the graph's scales.
    float x = 0.0f, y = 0.0f;
    // The marker is placed by its centre. The duration runs right from the origin and the torque
    // is subtracted because screen y grows downwards, so half of the top torque puts it half the
    // graph's height above the origin.
    FEngGetObjectCenter(graph.Marker, &x, &y);
    EXPECT_NEAR(x, graph.OriginX + duration / durationMax * graph.Width, 0.01f);
    EXPECT_NEAR(y, graph.OriginY - torque / Live().GetDisplayMax(TUNING_SETTING_NITROUS_TORQUE, 0, true) * graph.Height,
                0.01f);

    // The reset takes the shot back from the range's end and the graph with it.
    menu->NotificationMessage(FE_MESSAGE_PAD_BUTTON1, nullptr, 1, nullptr);
    // The duration was at the end of its range, so any reset value must be lower. The graph, its
    // slider and the live setting must then agree on the new one.
    EXPECT_LT(graph.Duration, duration);
    EXPECT_EQ(graph.Duration, Live().GetValue(TUNING_SETTING_NITROUS_DURATION, 0, true));
    EXPECT_EQ(graph.Slider.Value, graph.Duration);

    LanguageDesc language;
    // Both help texts are provided because the class also shows the ECU curve. If the screen used
    // the wrong category's text, the dialog would read ECU HELP.
    language.Strings = {{0x46B41BB8u, "NITROUS HELP"}, {0xDACF52C1u, "ECU HELP"}};
    LanguageTableFixture table(language);
    menu->NotificationMessage(FE_MESSAGE_PAD_BUTTON4, nullptr, 1, nullptr);
    EXPECT_STREQ(gFECurrentDialog.Text, "NITROUS HELP");
}

namespace
{
// The link lambdas below capture nothing, so what they record goes into these two file-scope
// variables. They are cleared before each case.
std::vector<std::pair<std::string, uint32_t>> sBarMasks;
int sBarShowings;
} // namespace

// Every tuning screen brings the help bar up beside its package with its own buttons: the
// navigation buttons of its row of the screen table.
TEST_F(TuningSlidersTest, EveryTuningScreenPushesTheHelpBarWithItsButtons)
{
    const char *bar = GetHelpBarPackageName();
    // The help bar needs a loadable package of its own before any screen can bring it up, so a
    // demo one is registered under the bar's name.
    ChunkWriter w;
    AddDemoFrontEndPackage(w, bar);
    Files.Register(w);
    for (const char *name : {TUNING_GRAPH_PACKAGE, TUNING_NITROUS_PACKAGE, TUNING_CHART_PACKAGE, DYNO_RESULTS_PACKAGE})
        Files.Add(DemoPerformanceShopPackage(name));
    sBarMasks.clear();
    sBarShowings = 0;
    gFEScreenLinks.ShowNavigationButtons = [](const char *package, uint32_t mask) {
        // A null package name is recorded as an empty string, since a std::string must not be
        // built from null.
        sBarMasks.emplace_back(package != nullptr ? package : "", mask);
    };
    gFEScreenLinks.SetNavigationBarShowing = [](bool on) { sBarShowings += on ? 1 : 0; };
    // Each row gives a package, the category to set before it opens and the button mask it must
    // show. The category matters for the slider and graph packages, which build their contents
    // from it.
    const struct
    {
        const char *Package;
        int Category;
        uint32_t Buttons;
    } cases[] = {
        {TUNING_SETTING_PACKAGE, 0, 0x404u},       {TUNING_MASTER_PACKAGE, 0, 0x404u},
        {TUNING_SLIDERS_PACKAGE, 0, 0xC00u},       {TUNING_DRIVETRAIN_PACKAGE, 1, 0x400C00u},
        {TUNING_GRAPH_PACKAGE, 4, 0x400C00u},      {TUNING_NITROUS_PACKAGE, 6, 0x400C00u},
        {TUNING_CHART_PACKAGE, 0, 0x4u},           {DYNO_RESULTS_PACKAGE, 0, 0x404u},
        {TUNING_DYNO_MAIN_PACKAGE, 0, 0x404u},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Package);
        // The bar must be down at the start of each case, otherwise one left by the previous
        // screen would pass for this screen's own.
        ASSERT_FALSE(FEngIsPackageActive(bar));
        sBarMasks.clear();
        sBarShowings = 0;
        gTuningCategory = c.Category;
        // Opened as the base class, since the cases cover several screen classes and only the
        // shared screen data is read.
        MenuScreen *screen = OpenMenu<MenuScreen>(c.Package);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(FEngIsPackageActive(bar)) << "the bar is up";
        EXPECT_GT(sBarShowings, 0) << "the navigation bar is on";
        ASSERT_FALSE(sBarMasks.empty());
        // The first call is compared, so later changes to the buttons do not matter. The package
        // name is part of the pair and shows that the buttons were set for this screen.
        EXPECT_EQ(sBarMasks.front(), std::make_pair(std::string(c.Package), c.Buttons));
        EXPECT_EQ(screen->Data.HelpBarMask, c.Buttons);
        Close(c.Package);
        // The bar is a separate package beside the screen, so the test pops it itself before the
        // next case checks that it is down.
        FEngPopPackage(bar);
        Frame();
    }
    // Takes the recording lambdas out of the global links again.
    ResetFEScreenLinks();
}

// While test-driving only the race's controlling port drives a setting screen (the curves' as the
// sliders'), and the category screen takes that port's mask back when the screen leaves; on the
// dyno the screen keeps the mask it was pushed with and the category screen gets every port.
TEST_F(TuningSlidersTest, WhileTestDrivingOnlyTheControllingPortDrivesTheSettingScreens)
{
    Files.Add(DemoPerformanceShopPackage(TUNING_GRAPH_PACKAGE));
    LiveRide.GetUpgrades().InstallPartById(47, true, false); // the ECU part opens the ECU map
    LiveRide.UpdatePerformance(true, 1, 1, 1);
    // Off the dyno, port 2 must give mask 4 and port 3 mask 8 on both screens. On the dyno the
    // port does not matter: the setting screen has mask 1 and the category screen ends with 255,
    // which has all eight bits set.
    const struct
    {
        const char *Package;
        int Category, OnDyno, Port;
        uint32_t ScreenMask, CategoryMask;
    } cases[] = {
        {TUNING_GRAPH_PACKAGE, 4, 0, 2, 4u, 4u},   {TUNING_GRAPH_PACKAGE, 4, 0, 3, 8u, 8u},
        {TUNING_GRAPH_PACKAGE, 4, 1, 2, 1u, 255u}, {TUNING_SLIDERS_PACKAGE, 0, 0, 3, 8u, 8u},
        {TUNING_SLIDERS_PACKAGE, 0, 1, 3, 1u, 255u},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.Package) + " on dyno " + std::to_string(c.OnDyno) + " port " +
                     std::to_string(c.Port));
        TheTuningContext.GarageTuning = c.OnDyno;
        TheTuningContext.DynoRunActive = 0;
        Coordinator.ControllingPort = c.Port;
        ASSERT_NE(OpenMenu<ChooseTuningCategory>(TUNING_MASTER_PACKAGE), nullptr);
        // With the mask at 0, the value expected after the setting screen has left can only have
        // been written on its way out.
        FEngSetPackageInputMasks(TUNING_MASTER_PACKAGE, 0); // as a chosen category leaves it
        gTuningCategory = c.Category;
        MenuScreen *menu = OpenMenu<MenuScreen>(c.Package);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(FEngFindPackage(c.Package)->InputMasks[0], c.ScreenMask);
        // Start begins the way out and the following tick completes it, so both are needed before
        // the package is gone from the stack.
        menu->NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
        menu->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
        EXPECT_FALSE(FEngIsPackageActive(c.Package)) << "the screen left";
        // The category screen is still open underneath. If its mask stayed 0 here, no pad could
        // drive it any more.
        EXPECT_EQ(FEngFindPackage(TUNING_MASTER_PACKAGE)->InputMasks[0], c.CategoryMask);
        Frame();
        Close(TUNING_MASTER_PACKAGE);
    }
}

TEST_F(DynoMenuScreensTest, ResultsShowUnsetTimesAsNotAvailableAndSpeedsInTheProfilesUnits)
{
    Files.Add(DemoPerformanceShopPackage(DYNO_RESULTS_PACKAGE));
    LanguageDesc language;
    language.Strings = {{0xCBBC8BF8u, "KMH"}, {0x8569AB44u, "MPH"}, {DYNO_SECONDS_LABEL, "S"}};
    LanguageTableFixture table(language);
    TuningContext &context = TheTuningContext;
    // The three rows live in the global context, so they are all cleared before the test fills in
    // what it needs. The previous row stays empty to show how a missing run looks.
    context.Current.Clear();
    context.Previous.Clear();
    context.First.Clear();
    context.Current.TopSpeed = 10.0f;
    // The two ways a time can be unset are placed side by side, 0 and DYNO_NO_RUN_TIME. Both must
    // show as not available and not as a number.
    context.Current.Times[0] = 0;
    context.Current.Times[1] = DYNO_NO_RUN_TIME;
    // The first run starts as a copy of the current one and then gets a time of 4 seconds, so one
    // row has a set time to compare with the unset ones.
    context.First = context.Current;
    context.First.Times[0] = 4 * TIMER_TICKS_PER_SECOND;
    // A top speed of 10 metres per second is 36.0 km/h, and 10 * 2.237 = 22.37 is shown as 22.4
    // mph.
    const struct
    {
        uint8_t Units;
        const char *Speed;
    } cases[] = {{1, "36.0 KMH"}, {0, "22.4 MPH"}};
    // The units belong to the global profile and are put back after the loop. Each case sets them
    // before its screen opens, since the texts are written as the screen is built.
    const uint8_t units = TheFEDatabase.Profiles[0].Game.SpeedoUnits;
    for (const auto &c : cases)
    {
        TheFEDatabase.Profiles[0].Game.SpeedoUnits = c.Units;
        DynoRunResultsScreen *screen = OpenMenu<DynoRunResultsScreen>(DYNO_RESULTS_PACKAGE);
        ASSERT_NE(screen, nullptr);
        // Finds a cell by row and column from the package's naming, with columns counted from 1:
        // CURRENT and 2 give CURRENT_DATA_2. A name the package lacks gives null.
        auto cell = [](const char *row, int column) {
            char name[32];
            std::snprintf(name, sizeof(name), "%s_DATA_%d", row, column);
            return FEngFindStringByName(DYNO_RESULTS_PACKAGE, name);
        };
        ASSERT_NE(cell("CURRENT", 1), nullptr);
        EXPECT_EQ(cell("CURRENT", 1)->LabelHash, DYNO_NOT_AVAILABLE_LABEL) << "a time of 0";
        EXPECT_EQ(cell("CURRENT", 2)->LabelHash, DYNO_NOT_AVAILABLE_LABEL) << "a time of 0x7FFFFFFF";
        EXPECT_NE(FEngTestObjects::Text(cell("FR", 1)).find(" S"), std::string::npos) << "a set time is printed";
        EXPECT_EQ(FEngTestObjects::Text(cell("CURRENT", 3)), c.Speed);
        for (int column = 1; column <= 5; column++)
            EXPECT_EQ(cell("PREV", column)->LabelHash, DYNO_NOT_AVAILABLE_LABEL) << "an empty row " << column;
        Close(DYNO_RESULTS_PACKAGE);
    }
    TheFEDatabase.Profiles[0].Game.SpeedoUnits = units;
    // Metres per second are multiplied by 3.6 for km/h and by 2.237 for mph, so 100 gives 360 and
    // 223.7.
    EXPECT_FLOAT_EQ(GetShownDynoSpeed(100.0f, true), 360.0f);
    EXPECT_FLOAT_EQ(GetShownDynoSpeed(100.0f, false), 223.7f);
}

// The peaks print by the language's formats (value, unit, engine speed); a format asking for other
// arguments prints the plain layout rather than reading arguments it was not given.
TEST_F(DynoMenuScreensTest, PeaksPrintByTheLanguageFormatOrThePlainLayoutWhenTheFormatDoesNotFit)
{
    Files.Add(DemoPerformanceShopPackage(DYNO_RESULTS_PACKAGE));
    // The arguments are a decimal value, a text and a whole number. The first format fits and
    // prints 1234.5 as 1,235. The others ask for a text or whole number as the value, a fourth
    // argument, a width taken from the arguments, or a long, and all fall back to the plain
    // layout.
    const struct
    {
        const char *Format;
        const char *Shown;
    } cases[] = {
        {"%$.0f %s AT %d RPM", "1,235 NM AT 4500 RPM"},
        {"%s %s %s", "1,234.5 NM @ 4500"},
        {"%.1f %s %d %d", "1,234.5 NM @ 4500"},
        {"%*.1f %s %d", "1,234.5 NM @ 4500"},
        {"%.1f %s %ld", "1,234.5 NM @ 4500"},
        {"%d %s %d", "1,234.5 NM @ 4500"},
    };
    for (const auto &c : cases)
    {
        LanguageDesc language;
        language.Strings = {{0x5B81D613u, "NM"}, {DYNO_TORQUE_FORMAT, c.Format}};
        // A new table is made for each case, so the same format key gives that case's text.
        LanguageTableFixture table(language);
        Open<DynoRunResultsScreen>(DYNO_RESULTS_PACKAGE);
        FEObject *cell = FEngFindStringByName(DYNO_RESULTS_PACKAGE, "CURRENT_DATA_4");
        ASSERT_NE(cell, nullptr);
        // The peak is written straight into a cell of the open screen, which is opened only to
        // provide one. The engine speed is rounded and not cut: 4499.6 prints as 4500.
        ShowDynoPeak(cell, 1234.5f, 4499.6f, 0x5B81D613u, DYNO_TORQUE_FORMAT);
        EXPECT_EQ(FEngTestObjects::Text(cell), c.Shown) << c.Format;
        Close(DYNO_RESULTS_PACKAGE);
    }
}

// Written and read by the dyno link lambdas, which capture nothing. The test resets them before it
// installs the links.
static int sDynoStarts, sDynoStops;
static float sDynoProgress;

TEST_F(DynoMenuScreensTest, AChartRunIsRecordedWhenItEndsOrPartlyWhenAcceptedEarly)
{
    Files.Add(DemoPerformanceShopPackage(TUNING_CHART_PACKAGE));
    sDynoStarts = sDynoStops = 0;
    // The progress must be set before the chart opens, because opening it starts the run. It is
    // the share of the run done, with 1.0 as its end.
    sDynoProgress = 0.4f;
    gTuningLinks.StartDynoRun = [] { sDynoStarts++; };
    gTuningLinks.StopDynoRun = [] { sDynoStops++; };
    gTuningLinks.GetDynoProgress = [] { return sDynoProgress; };
    TuningContext &context = TheTuningContext;
    // The count and the three records are global. They start empty here, so the first recorded run
    // is really treated as the first.
    context.DynoRunCount = 0;
    context.Current.Clear();
    context.Previous.Clear();
    context.First.Clear();

    // The first run: recorded when the rollers report the end, into the current and first rows.
    DynoRunChartScreen *chart = OpenMenu<DynoRunChartScreen>(TUNING_CHART_PACKAGE);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(sDynoStarts, 1);
    EXPECT_EQ(context.DynoRunActive, 1);
    // Below 1.0 a tick must neither end the run nor record it, so the count is still 0.
    chart->NotificationMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
    EXPECT_EQ(chart->Running, 1) << "the rollers are at 40 %";
    EXPECT_EQ(context.DynoRunCount, 0);
    sDynoProgress = 1.0f;
    chart->NotificationMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
    EXPECT_EQ(chart->Running, 0);
    EXPECT_EQ(context.DynoRunCount, 1);
    EXPECT_TRUE(context.Current.HasRun());
    // The whole record is compared byte by byte, so the first row must be a full copy of the
    // current one and not just share its peak values.
    EXPECT_EQ(std::memcmp(&context.First, &context.Current, sizeof(DynoRunRecord)), 0);
    EXPECT_FALSE(context.Previous.HasRun());
    // A run that ends by itself needs no stop. The stop link is called only for the run cut short
    // below.
    EXPECT_EQ(sDynoStops, 0);
    Close(TUNING_CHART_PACKAGE);

    // A second run accepted at 40 %: recorded as it stands, the rollers stopped, the first run moved on.
    sDynoProgress = 0.4f;
    chart = OpenMenu<DynoRunChartScreen>(TUNING_CHART_PACKAGE);
    ASSERT_NE(chart, nullptr);
    // Accept ends the run early, so the recording does not wait for a tick and the rollers are
    // told to stop. The chart also starts to leave.
    chart->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
    EXPECT_EQ(chart->Running, 0);
    EXPECT_EQ(sDynoStops, 1);
    EXPECT_EQ(context.DynoRunCount, 2);
    // The earlier run moved from the current row to the previous one, while the first row kept its
    // own copy. The two are therefore equal after the second run.
    EXPECT_EQ(std::memcmp(&context.Previous, &context.First, sizeof(DynoRunRecord)), 0)
        << "the first run had a peak power above 0";
    EXPECT_TRUE(IsShopForwardRunning(TUNING_CHART_PACKAGE));
}
