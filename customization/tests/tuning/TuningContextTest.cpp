// The tuning context on a garage car and the player's world car: its sets, the setting texts and
// steps, the categories, the dyno and tuning menus with their exits, and the slider rows.
#include "customization/tests/ShopMenuTestData.h"

#include "control/CarController.h"
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "cars/ride/DriverInfo.h"
#include "customization/tuning/TuningContext.h"
#include "race/RaceLinks.h"
#include "customization/tuning/TuningLinks.h"
#include "customization/tuning/TuningMenus.h"
#include "customization/tuning/TuningSettingTexts.h"
#include "customization/tuning/TuningWidgets.h"
#include "feng/FEPackage.h"
#include "feng/FrontEndState.h"
#include "feng/text/LocalisedText.h"
#include "race/world/PlayerWorldCar.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceRestart.h"
#include "race/world/World.h"
#include "input/JoystickPort.h"
#include "runstate/FrameClock.h"
#include "world/events/WorldEventPools.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/rules/Race.h"
#include "race/rules/StartingGrid.h"
#include "tools/LanguageWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

// Checks the tuning code against a real world holding two player cars, with the garage's first
// career car as the one being tuned. The fixture begins a tuning and binds it, so a test starts
// with live settings that are the very object inside player 0's world car, not a copy. Tests then
// install parts or move sliders there and look at what the context, menus, slider rows and graph
// make of it. The context, the coordinator pointer and the link tables are globals, so the fixture
// and some tests put them back at the end.
static int sPauseBlocks;

// Setup order matters here: drivers before cars, cars before binding. The member named Car hides
// the type of that name inside the tests, which is why they write ::Car for a world car.
class TuningContextTest : public ShopMenuTest
{
  protected:
    // An ASSERT that fails in here ends the setup with a fatal failure, and the test body is then
    // skipped, so tests may use the bound settings without checking them again.
    void SetUp() override
    {
        ShopMenuTest::SetUp();
        InitWorldEventPools();
        WorldRecord.reset(new World);
        // The players' cars in the world, coupes with no parts yet: binding builds player 0's
        // ride. Player 1's car comes first in the world's list.
        RideInfo ride;
        ride.Init(CarType("COUPE"), 0, 0, 0);
        TheRaceParameters.ClearDrivers();
        // AddCar below takes its driver from these entries, so both have to be added first. The
        // list was cleared just before to keep an earlier test's drivers out.
        ASSERT_TRUE(TheRaceParameters.AddDriver(DriverInfo(0, DRIVER_KIND_HUMAN, &ride, "P1", 0, 0)));
        ASSERT_TRUE(TheRaceParameters.AddDriver(DriverInfo(1, DRIVER_KIND_HUMAN, &ride, "P2", 0, 0)));
        CarStartPosition start = {bVector3(0, 0, 0), 0};
        // Because this car goes in first, world index 0 belongs to player 1. Code that took a
        // player's number for a world index would pick the wrong car and fail in the first test.
        ASSERT_NE(WorldRecord->AddCar(&start, TheRaceParameters.GetPlayerDriverInfo(1), CONTROLLER_KIND_NULL, nullptr),
                  nullptr);
        ASSERT_NE(WorldRecord->AddCar(&start, TheRaceParameters.GetPlayerDriverInfo(0), CONTROLLER_KIND_NULL, nullptr),
                  nullptr);
        WorldRecord->RebuildCarArray();
        TheRaceCoordinator = &Coordinator;
        sPauseBlocks = 0;
        // A lambda without captures can reach only statics and globals, hence the counter at file
        // scope. It must be in place before Begin below, whose block request is the first one
        // counted.
        gTuningLinks.SetFocusPauseBlocked = [](bool on) { sPauseBlocks += on ? 1 : -1; };
        Car = &Garage().CareerCars[0];
        TheTuningContext.Begin(0, Car);
        // Binding looks for player 0's car in the world, so it comes after the cars have been
        // added; the check after it protects Live(), which dereferences the pointer.
        TheTuningContext.BindLiveCar();
        ASSERT_NE(TheTuningContext.LiveSettings, nullptr);
    }
    void TearDown() override
    {
        // Ends the tuning while the world still exists, because the live settings point into a car
        // there, and while the counting link is still installed.
        TheTuningContext.End();
        TheTuningContext.Sets[0].Reset();
        // The context is global and outlives the fixture, so a chosen set or a raised flag left
        // here would change what the next test sees.
        TheTuningContext.ChosenSet = TUNING_NO_SET;
        TheTuningContext.DynoRunActive = 0;
        TheTuningContext.Flags[0] = 0;
        // The coordinator is a member of the fixture and dies with it, so the global pointer must
        // not keep its address.
        TheRaceCoordinator = nullptr;
        // Cars point at their driver entries through Info, so the world goes before the drivers
        // are cleared.
        WorldRecord.reset();
        TheRaceParameters.ClearDrivers();
        ResetTuningLinks();
        ShopMenuTest::TearDown();
    }
    // Valid only while a car is bound: after End, or once a test sets LiveSettings to null, this
    // would dereference null.
    static CarTuningSettings &Live() { return *TheTuningContext.LiveSettings; }
    // These are the upgrades of the world car's ride, not of the context's working ride.
    // Installing or removing a part here decides which settings count as available.
    static PerformanceUpgrades &WorldUpgrades() { return GetPlayerWorldCar(0)->Ride->GetUpgrades(); }

    std::unique_ptr<World> WorldRecord;
    RaceCoordinator Coordinator;
    GarageCarRecord *Car = nullptr;
};

// Begins with the state the setup left: one tuning begun, one pause block taken and player 0's car
// bound.
TEST_F(TuningContextTest, BeginAndBindTakeTheCarsSetsAndTheWorldCar)
{
    TuningContext &context = TheTuningContext;
    EXPECT_EQ(sPauseBlocks, 1);
    EXPECT_EQ(context.Car, Car);
    EXPECT_EQ(context.WorkingRide.GetCarType(), CarType("COUPE"));
    EXPECT_EQ(GetPlayerWorldCar(0)->Ride->GetCarType(), CarType("COUPE"));
    EXPECT_EQ(TheTuningContext.LiveSettings, &GetPlayerWorldCar(0)->Ride->GetPerformance().GetTuningSettings());
    EXPECT_EQ(GetPlayerWorldCar(0)->Info, TheRaceParameters.GetPlayerDriverInfo(0));
    // Player 1 is found at world index 0, which shows that the lookup goes by driver and not by
    // position in the list.
    EXPECT_EQ(GetPlayerWorldCar(1), WorldRecord->GetCar(0)) << "player 1's car, first in the world";
    EXPECT_NE(&GetPlayerWorldCar(1)->Ride->GetPerformance().GetTuningSettings(), context.LiveSettings);
    // Two drivers were added, so a third player has no car and gets null, not some other car.
    EXPECT_EQ(GetPlayerWorldCar(2), nullptr);
    CarTuningSettings *bound = context.LiveSettings;
    context.BindLiveCar();
    EXPECT_EQ(context.LiveSettings, bound) << "bound once per tuning";
    context.End();
    EXPECT_EQ(context.Car, nullptr);
    EXPECT_EQ(context.LiveSettings, nullptr);
    EXPECT_TRUE(context.IsNoSetChosen());
    // Begin added one and End takes one away, so the balance returns to zero; a missing or doubled
    // release would leave it at 1 or -1.
    EXPECT_EQ(sPauseBlocks, 0);
}

// Follows one slider, brake balance, through all the places a set can live. 100 is the neutral
// value, so any other number shows where a copy came from.
TEST_F(TuningContextTest, SetsMoveBetweenLiveSettingsContextAndCar)
{
    TuningContext &context = TheTuningContext;
    Live().GetSliders().Values[TUNING_SETTING_BRAKE_BALANCE] = 150;
    context.SaveLiveToSet(2);
    EXPECT_EQ(context.Sets[2].Values[TUNING_SETTING_BRAKE_BALANCE], 150);
    // The valid sets are 0 to 4, so these lie just below, just above and far beyond them. The 150
    // checked after the loop shows that a refused load leaves the live settings alone.
    for (int index : {-1, 5, 7, 255})
    {
        context.SaveLiveToSet(index); // ignored, never outside the five sets
        context.LoadSetToLive(index);
    }
    EXPECT_EQ(Live().GetSliders().Values[TUNING_SETTING_BRAKE_BALANCE], 150);
    // Set 0 was never edited, so loading it replaces the live 150 with the neutral 100.
    context.LoadSetToLive(0);
    EXPECT_EQ(Live().GetSliders().Values[TUNING_SETTING_BRAKE_BALANCE], 100);

    // The chosen set is written from the live settings, the others from the context.
    StoredRide &stored = Car->Ride;
    Live().GetSliders().Values[TUNING_SETTING_BRAKE_BALANCE] = 170;
    // Set 1 now has two candidate values, 170 live and 20 in the context. As it is the chosen set,
    // 170 must reach the car and the 20 must be dropped.
    context.Sets[1].Values[TUNING_SETTING_BRAKE_BALANCE] = 20;
    context.ChosenSet = 1;
    EXPECT_TRUE(context.IsSetChanged(1));
    EXPECT_FALSE(context.IsSetChanged(255));
    EXPECT_TRUE(context.AnySetChanged());
    // A bad index stops the whole store, not just one set: set 2 has 150 waiting in the context,
    // yet the car still holds 100.
    context.StoreSetsInCar(5); // out of range: nothing
    EXPECT_EQ(stored.TuningSets[2].Values[TUNING_SETTING_BRAKE_BALANCE], 100);
    context.StoreSetsInCar(context.GetChosenSet());
    EXPECT_EQ(stored.TuningSets[1].Values[TUNING_SETTING_BRAKE_BALANCE], 170);
    // Set 2 is not the chosen one, so it comes from the context, where SaveLiveToSet(2) put 150
    // earlier.
    EXPECT_EQ(stored.TuningSets[2].Values[TUNING_SETTING_BRAKE_BALANCE], 150);
    EXPECT_FALSE(context.IsSetChanged(1));

    // The scratch set is neutral when nothing is bound.
    context.SaveLiveToScratch();
    EXPECT_EQ(context.Scratch.Values[TUNING_SETTING_BRAKE_BALANCE], 170);
    // Nulling the pointer by hand stands for an unbound tuning. The scratch set held 170 a moment
    // ago, so reading 100 proves it was reset and not merely left as it was.
    context.LiveSettings = nullptr;
    context.SaveLiveToScratch();
    EXPECT_EQ(context.Scratch.Values[TUNING_SETTING_BRAKE_BALANCE], 100);
}

// Separates two steps that are easy to confuse: applying the live settings to the working ride,
// and refreshing the world car so that it drives with them.
TEST_F(TuningContextTest, LiveSettingsReachTheWorkingRideAndTheWorldCar)
{
    // The loader is handed only an address and a size in bytes. Static storage keeps the records
    // in place after the test body has ended.
    alignas(4) static TuningRangeRecord records[1] = {{40, 1, TUNING_SETTING_BRAKE_BALANCE, 0, 0, 0.0f, 0.2f, 0.0f, 3.0f}};
    ASSERT_TRUE(LoadTuningRangeRecords(records, sizeof(records)));
    WorldUpgrades().InstallPartById(40, true, false);
    ::Car *car = GetPlayerWorldCar(0);
    // Refreshes once with the part fitted and the slider still neutral, so the later difference in
    // balance can come from the slider alone.
    TheTuningContext.RefreshLiveCar();
    const float before = car->Tuning->Brakes.Balance;

    Live().GetSliders().Values[TUNING_SETTING_BRAKE_BALANCE] = 110;
    TheTuningContext.ApplyLiveToWorkingRide();
    EXPECT_EQ(TheTuningContext.WorkingRide.GetPerformance().GetTuningSettings().GetSliders().Values
                  [TUNING_SETTING_BRAKE_BALANCE],
              110);
    // The live settings sit inside this car's ride and already read 110, but the car drives from
    // its own Tuning, which keeps the old balance until the refresh.
    EXPECT_EQ(car->Tuning->Brakes.Balance, before) << "the world car reads its ride only when refreshed";
    TheTuningContext.RefreshLiveCar();
    EXPECT_NE(car->Tuning->Brakes.Balance, before);
    // The body holds its own pointer to the tuning, which must still match the car's after a
    // refresh; otherwise the physics would go on with different numbers.
    EXPECT_EQ(car->Body.tuning, car->Tuning);
}

TEST_F(TuningContextTest, StepsAreAThirtiethOfTheDisplayRange)
{
    // Brake balance shows 0..3 on this range record of part 40.
    alignas(4) static TuningRangeRecord records[1] = {{40, 1, TUNING_SETTING_BRAKE_BALANCE, 0, 0, 0.0f, 0.2f, 0.0f, 3.0f}};
    ASSERT_TRUE(LoadTuningRangeRecords(records, sizeof(records)));
    // With false as the second argument the call takes the part out, with true it puts it in.
    // Without part 40 the setting is unavailable and its step is exactly 0.
    WorldUpgrades().InstallPartById(40, false, false);
    EXPECT_EQ(GetSettingStep(TUNING_SETTING_BRAKE_BALANCE), 0.0f) << "not available without the part";
    WorldUpgrades().InstallPartById(40, true, false);
    // The display range of 0 to 3 divided by 30 gives 0.1.
    EXPECT_FLOAT_EQ(GetSettingStep(TUNING_SETTING_BRAKE_BALANCE), 0.1f);
    EXPECT_EQ(GetSettingStep(TUNING_SETTING_FRONT_SPRING), 0.0f);
    // Category 3 opens because brake balance has become available; category 0 stays closed, and 7
    // is answered with false.
    EXPECT_TRUE(IsTuningCategoryAvailable(3));
    EXPECT_FALSE(IsTuningCategoryAvailable(0));
    EXPECT_FALSE(IsTuningCategoryAvailable(7));
}

TEST_F(TuningContextTest, NitrousCategoryNeedsANitrousSetting)
{
    // Both parts are taken out first, so category 6 is left without a usable setting whatever the
    // car came with.
    WorldUpgrades().InstallPartById(12, false, false);
    WorldUpgrades().InstallPartById(14, false, false);
    EXPECT_FALSE(IsTuningCategoryAvailable(6));
    // A closed category still gets its option, but one that is locked and cannot be selected, so
    // the menu keeps the entry visible.
    IconOption *option = AddTuningCategoryOption(Menu, 6, 1, 2);
    EXPECT_EQ(option->Selectable, 0);
    EXPECT_EQ(option->Locked, 1);
    WorldUpgrades().InstallPartById(12, true, false);
    EXPECT_TRUE(IsTuningCategoryAvailable(6));
    // The option is added again after part 12 goes in, so its state is taken from the new
    // upgrades. Part 14 is still out: one of the two is enough to open the category.
    option = AddTuningCategoryOption(Menu, 6, 1, 2);
    EXPECT_EQ(option->Selectable, 1);
    EXPECT_EQ(option->Locked, 0);
}

// Raises the state that leaving has to clear and moves the cars off the grid, then checks that a
// different message changes nothing before sending the one that leaves.
TEST_F(TuningContextTest, LeaveToRaceStoresTheLowestFlagInTheProfileAndPutsTheRacersBackOnTheGrid)
{
    Coordinator.State = RCSTATE_PAUSE;
    TheTuningContext.GarageTuning = 1;
    TheTuningContext.DynoRunActive = 1;
    FEScreenSetValue(Package->Name, 3);
    // The two players' cars race from grid slots 2 and 1, driven off somewhere.
    TheRaceParameters.GetPlayerDriverInfo(0)->SetGridSlot(2);
    TheRaceParameters.GetPlayerDriverInfo(1)->SetGridSlot(1);
    std::unique_ptr<Race> race(new Race);
    race->InitRacers();
    ASSERT_EQ(race->RacerCount, 2);
    // Position, speed and heading are all set away from a standing start, so the checks at the end
    // cannot pass on leftover values.
    for (int i = 0; i < 2; i++)
        GetPlayerWorldCar(i)->Place(bVector3(500.0f + 10.0f * (float)i, 40.0f, 0.0f), 12.0f, 0x4000);
    // Time moves on after the placement by hand, so a placement time equal to the current ticks
    // can only come from the restart.
    gWorldTime.Ticks4000 += 4000;
    LeaveToRace(Package->Name, FE_MESSAGE_PAD_ACCEPT, nullptr, 4);
    EXPECT_EQ(TheTuningContext.GarageTuning, 1) << "only BUTTON_PRESSED leaves";
    EXPECT_EQ(GetPlayerWorldCar(0)->Body.position.x, 500.0f) << "nothing restarts on another message";

    struct Case
    {
        uint32_t Flags;
        int Word;
    };
    // The word takes the number of the lowest set bit: 0b0100 gives 2 and 0b1011 gives 0 although
    // bits 1 and 3 are set too. No bits give -1, and so does bit 4 alone. Neighbouring cases
    // expect different words, so a call that wrote nothing would be noticed.
    for (const Case &c : {Case{0b0100, 2}, Case{0, -1}, Case{0b1011, 0}, Case{0b10000, -1}})
    {
        LeaveToRace(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, c.Flags);
        EXPECT_EQ(TheFEDatabase.Profiles[0].Words1To8[2], c.Word) << c.Flags;
    }
    EXPECT_EQ(TheTuningContext.GarageTuning, 0);
    EXPECT_EQ(TheTuningContext.DynoRunActive, 0);
    EXPECT_EQ(FEScreenGetValue(Package->Name), 0);
    EXPECT_EQ(Coordinator.LastScreenExit, 1);
    CarStartPosition grid[GRID_SLOTS];
    GetStartingPositions(grid);
    for (int i = 0; i < 2; i++)
    {
        const ::Car *car = GetPlayerWorldCar(i);
        // The slot counts from 1 and the array from 0, hence the minus one.
        const CarStartPosition &start = grid[car->Info->GetGridSlot() - 1];
        EXPECT_EQ(car->Body.position.x, start.Position.x) << "player " << i;
        EXPECT_EQ(car->Body.position.y, start.Position.y) << "player " << i;
        EXPECT_EQ(car->Body.heading, start.Heading) << "player " << i;
        EXPECT_LT(car->Body.speed, 0.5f) << "standing";
        EXPECT_EQ(car->LastPlacementTime, gWorldTime.Ticks4000) << "placed by the restart";
    }
}

TEST_F(TuningContextTest, DynoMenuListensToTheControllingPortOnly)
{
    struct Case
    {
        int Port;
        uint32_t Mask;
    };
    // The mask has the bit of the port set: port 2 gives 1 << 2 = 4 and port 3 gives 8. Ports 4
    // and -1 lie outside the four pads and give 0, so no pad is listened to.
    for (const Case &c : {Case{2, 4u}, Case{0, 1u}, Case{3, 8u}, Case{4, 0u}, Case{-1, 0u}})
    {
        // Building adds options to the menu it is given, so each round starts from a fresh one;
        // otherwise the count of 6 after the loop would not hold.
        NewMenu();
        Coordinator.ControllingPort = c.Port;
        BuildDynoMainMenu(Menu);
        for (uint32_t mask : Package->InputMasks)
            EXPECT_EQ(mask, c.Mask) << "port " << c.Port;
    }
    ASSERT_EQ(Menu->Scroller.Count(), 6);
    // Options are numbered from 1, so 6 is the last of them. This menu was built for port -1,
    // which closes the input masks but does not disable the option.
    EXPECT_EQ(Option(6)->Selectable, 1);
    Option(1)->Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(Coordinator.LastScreenExit, 1);
    Option(3)->Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_TRUE(Switched(Package->Name, "UI_PerformanceTuning_Master.fng"));
    Option(5)->Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_TRUE(Switched(Package->Name, "UI_PauseOptionsMain.fng"));
}

TEST_F(TuningContextTest, TuningMasterMenuOffersSaveOnlyForAChangedSet)
{
    // Nothing has been edited and no set is chosen, so this build shows the menu at its smallest.
    BuildTuningMasterMenu(Menu);
    EXPECT_EQ(Menu->Scroller.Count(), 5) << "nothing changed: no save option";
    EXPECT_EQ(Option(4)->Selectable, 0) << "no set chosen";
    NewMenu();
    TheTuningContext.ChosenSet = 0;
    // Only the live settings are edited, not the context's copy of set 0. The save option must
    // appear all the same, because set 0 is chosen and the live values stand for it.
    Live().GetSliders().Values[TUNING_SETTING_FRONT_SPRING] = 130;
    BuildTuningMasterMenu(Menu);
    EXPECT_EQ(Menu->Scroller.Count(), 6);
    EXPECT_EQ(Option(4)->Selectable, 1);
    Option(3)->Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_TRUE(Switched(Package->Name, "UI_PerformanceDyno_Chart.fng"));
}

// The index in the array is the return target itself: 0 leads to the crib, 1 to the performance
// categories and 2 to the customize categories.
TEST_F(TuningContextTest, LeaveTuningReturnsByTheTarget)
{
    const char *const targets[3] = {"UI_CareerCrib.fng", "UI_ChoosePerformanceCategory.fng",
                                    "UI_ChooseCustomizeCategory.fng"};
    for (int target = 0; target < 3; target++)
    {
        // Leaving ends the tuning and clears the car, so each round has to begin a new one. The
        // flag and the platform request are also set again, to show what this round's exit does to
        // them.
        TheTuningContext.Begin(0, Car);
        TheTuningContext.ReturnTarget = target;
        TheTuningContext.Flags[1] = 1;
        SetCribPlatformRequested(false);
        LeaveTuning(Package->Name);
        EXPECT_STREQ(GetFrontEndCurrentPackage(), targets[target]);
        // Only the way back to the crib asks the front end's next load for the crib's platform.
        EXPECT_EQ(IsCribPlatformRequested(), target == 0) << targets[target];
        EXPECT_EQ(TheTuningContext.Car, nullptr);
        EXPECT_TRUE(TheTuningContext.IsDynoFlagClear());
        EXPECT_EQ(Coordinator.LastScreenExit, 6);
    }
    // The request is global, and a failed EXPECT above does not stop the test, so it is put back
    // here whatever the loop left.
    SetCribPlatformRequested(false);
}

// Walks a row to both ends of its range. Min and Max are the scale that is shown, RangeMin and
// RangeMax the part of it the setting may take.
TEST_F(TuningContextTest, SliderStepsClampToTheDisplayRange)
{
    WorldUpgrades().InstallPartById(40, true, false);
    FEngTestObjects made;
    FEObject *base = made.Make("BASE", FE_OBJECT_IMAGE, 0.0f, 0.0f, 100.0f, 0.0f);
    FEObject *knob = made.Make("KNOB", FE_OBJECT_IMAGE, 0.0f, 0.0f, 0.0f, 0.0f);
    TuningSlider row(TUNING_SETTING_BRAKE_BALANCE);
    // The track and the knob are attached before Refresh, so the row has objects to place. With
    // the track starting at 0 and 100 wide, and the scale running from 0 to 100, a value of 40
    // puts the knob at 40.
    row.Slider.Backing = base;
    row.Slider.Handle = knob;
    row.Refresh();
    EXPECT_EQ(row.Min, 0.0f);
    EXPECT_EQ(row.Max, 100.0f); // the demo record's display override
    // Again a thirtieth of the display range: 100 / 30 is about 3.33.
    EXPECT_FLOAT_EQ(row.Step, 100.0f / 30.0f);
    int steps = 0;
    // The cap of 100 only keeps a row that never refuses from looping forever. Thirty steps cover
    // the whole scale, so a working row stops before 31.
    while (row.StepUp() && steps < 100)
        steps++;
    EXPECT_LT(steps, 31) << "the steps end at the top of the adjustable range";
    EXPECT_LE(row.SettingValue, row.RangeMax);
    // The row must stop less than one step below the top, which rules out giving up too early.
    EXPECT_GT(row.SettingValue, row.RangeMax - row.Step);
    EXPECT_FALSE(row.StepUp());
    float knobX, knobY;
    FEngGetObjectCenter(knob, &knobX, &knobY);
    EXPECT_NEAR(knobX, row.SettingValue, 0.001f) << "a base 100 wide places the knob at the value";
    const float top = row.SettingValue;
    EXPECT_TRUE(row.StepDown());
    // The tolerance leaves room for rounding, since the setting is kept in whole slider values and
    // a step of 3.33 does not land on one exactly.
    EXPECT_NEAR(row.SettingValue, top - row.Step, 0.5f);
    steps = 0;
    while (row.StepDown() && steps < 100)
        steps++;
    EXPECT_LT(steps, 31);
    EXPECT_GE(row.SettingValue, row.Min);
    EXPECT_LT(row.SettingValue, row.RangeMin + row.Step);

    // An unavailable setting reads 0..1 and does not move.
    TuningSlider unavailable(TUNING_SETTING_FRONT_DOWNFORCE);
    // This row has no track or knob attached, so Refresh also has to manage without them. A scale
    // of 0 to 1 keeps Max above Min, so a division by their difference stays defined.
    unavailable.Refresh();
    EXPECT_EQ(unavailable.Min, 0.0f);
    EXPECT_EQ(unavailable.Max, 1.0f);
    EXPECT_FALSE(unavailable.StepUp());
}

TEST_F(TuningContextTest, SettingRowsPrintTheLabelUnitAndValue)
{
    WorldUpgrades().InstallPartById(40, true, false);
    LanguageDesc language;
    // The table is keyed by the same label functions the rows use, so the test depends on which
    // label a setting asks for and not on the game's own texts.
    language.Strings = {{GetSettingLabel(TUNING_SETTING_BRAKE_BALANCE), "Brake bias"},
                                      {GetSettingLabel(TUNING_SETTING_GEAR_1 + 1), "Second gear"},
                                      {GetSettingUnitLabel(3, false), "in"},
                                      {GetSettingLabel(3), "Ride height"}};
    LanguageTableFixture table(language);
    FEngTestObjects made;
    FEObject *name = made.Make("NAME", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *value = made.Make("VALUE", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *unit = made.Make("UNIT", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *hintA = made.Make("HINT_A", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *hintB = made.Make("HINT_B", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    // With the labels cleared, a 0 found later means that the row did not touch that object.
    for (FEObject *o : {name, value, unit, hintA, hintB})
        o->LabelHash = 0;
    // The rows made here share the same five text objects, so a later row overwrites what an
    // earlier one wrote. The pointer returned owns the row but not the objects, which belong to
    // the factory above.
    auto row = [&](int setting) {
        TuningSlider *r = new TuningSlider(setting);
        r->Main = name;
        r->Value = value;
        r->HintObjects[0] = hintA;
        r->HintObjects[1] = hintB;
        r->UnitObject = unit;
        return std::unique_ptr<TuningSlider>(r);
    };

    std::unique_ptr<TuningSlider> brake = row(TUNING_SETTING_BRAKE_BALANCE);
    // One hint of two is set, and the row must then show neither. Once the second is set below,
    // both labels appear.
    brake->Hints[0] = 11;
    ShowSettingRow(brake.get());
    EXPECT_STREQ(FEngTestObjects::Text(name).c_str(), "Brake bias") << "no unit: the label alone";
    char expected[32];
    snprintf(expected, sizeof(expected), "%.2f", brake->SettingValue);
    EXPECT_STREQ(FEngTestObjects::Text(value).c_str(), expected) << "two decimals";
    EXPECT_EQ(unit->LabelHash, 0xCBBCB1C5u);
    EXPECT_EQ(hintA->LabelHash, 0u) << "hints only when both are set";
    brake->Hints[1] = 12;
    ShowSettingRow(brake.get());
    EXPECT_EQ(hintA->LabelHash, 11u);
    EXPECT_EQ(hintB->LabelHash, 12u);

    unit->LabelHash = 0;
    // The temporary row lives until the end of this whole statement, so it is still there while it
    // is being shown.
    ShowSettingRow(row(TUNING_SETTING_GEAR_1 + 1).get());
    EXPECT_STREQ(FEngTestObjects::Text(name).c_str(), "Second gear");
    const std::string shown = FEngTestObjects::Text(value);
    // The length is counted from the decimal point: "3.2" leaves ".2", which is 2 characters. A
    // text without a point counts as 0 and fails as well.
    EXPECT_EQ(shown.find('.') != std::string::npos ? shown.size() - shown.find('.') : 0u, 2u) << "one decimal";
    EXPECT_EQ(unit->LabelHash, 0u) << "gears take no unit object label";

    ShowSettingRow(row(3).get());
    // The unit is put in brackets behind the label. It is the one filed under false, the same
    // argument that was used to fill the table.
    EXPECT_STREQ(FEngTestObjects::Text(name).c_str(), "Ride height (in)") << "imperial units here";
}

// Pins down how settings share their texts. Here 0 means that a setting has no such text: 23 has
// no help, 25 no label and 16 no unit.
TEST_F(TuningContextTest, SettingTextsShareWhereTheSettingsPair)
{
    EXPECT_EQ(GetSettingHelp(0), GetSettingHelp(4));
    EXPECT_EQ(GetSettingHelp(3), GetSettingHelp(7));
    EXPECT_EQ(GetSettingHelp(10), GetSettingHelp(15));
    EXPECT_EQ(GetSettingHelp(19), GetSettingHelp(20));
    EXPECT_NE(GetSettingHelp(19), GetSettingHelp(21));
    EXPECT_EQ(GetSettingHelp(23), 0u);
    // Neighbouring labels are consecutive numbers here, so the second can be reached by adding one
    // to the first.
    EXPECT_EQ(GetSettingLabel(11), GetSettingLabel(10) + 1);
    EXPECT_EQ(GetSettingLabel(25), 0u);
    for (int setting : {3, 7, 10, 17, 23, 24})
        EXPECT_NE(GetSettingUnitLabel(setting, true), GetSettingUnitLabel(setting, false)) << setting;
    EXPECT_EQ(GetSettingUnitLabel(16, true), 0u);
}

TEST_F(TuningContextTest, TuningFromTheGarageTakesTheExtraCarFirstAndLaunchesTheDyno)
{
    static int sLaunches;
    static int sLaunchFlag;
    // Statics keep their values between runs in one process, so the count is cleared before it is
    // used.
    sLaunches = 0;
    gTuningLinks.LaunchDynoRace = [](int flag) {
        sLaunches++;
        sLaunchFlag = flag;
    };
    // Starts from a count other than 0, so the 0 expected later proves that a new visit resets it.
    TheTuningContext.DynoRunCount = 3;
    ExtraCarRecord &extra = Garage().ExtraCars[0];
    ASSERT_NE(extra.Key, 0u);
    CustomizeGarageCar(0, extra.Key, TUNING_RETURN_CUSTOMIZE);
    EXPECT_EQ(TheTuningContext.Car, &extra);
    EXPECT_EQ(TheTuningContext.ReturnTarget, TUNING_RETURN_CUSTOMIZE);
    EXPECT_EQ(TheTuningContext.GarageTuning, 1);
    EXPECT_EQ(TheTuningContext.DynoRunCount, 0);
    EXPECT_EQ(sLaunches, 1);
    EXPECT_EQ(sLaunchFlag, 1);
    // This key belongs to a career car, so the search through the extra cars finds nothing and
    // goes on to the career cars.
    CustomizeGarageCar(0, Car->Key, TUNING_RETURN_CAREER);
    EXPECT_EQ(TheTuningContext.Car, Car) << "no extra car with the key: the career car";
    // The key is valid and a car was set by the previous call, yet the context must end up with
    // none; an unknown player may not go on tuning the last car.
    CustomizeGarageCar(2, Car->Key, TUNING_RETURN_CAREER);
    EXPECT_EQ(TheTuningContext.Car, nullptr) << "only players 0 and 1 have garages";
}

// Once the dyno is ready the race asks which tuning screen to put up: the set choice before a set,
// the dyno menu after; none while the menus run, while the car is on the road or outside a visit.
TEST_F(TuningContextTest, ADynoReadyVisitAsksForTheSetChoiceThenTheDynoMenu)
{
    InstallTuningRaceLinks();
    // Starting a visit launches the dyno through this link, so an empty function lets the visit
    // begin without a race being started.
    gTuningLinks.LaunchDynoRace = [](int) {};
    TheTuningContext.End();
    TheTuningContext.DynoRunActive = 0;
    EXPECT_EQ(gRaceFrontEndLinks.GetDynoTuningScreen(), nullptr) << "no visit";
    CustomizeGarageCar(0, Car->Key, TUNING_RETURN_CUSTOMIZE);
    EXPECT_TRUE(TheTuningContext.IsDynoRunActive()) << "the visit holds the car on the dyno";
    const struct
    {
        int Set;
        uint8_t InTuning, DynoActive;
        const char *Screen;
    } cases[] = {
        {TUNING_NO_SET, 0, 1, "UI_PerformanceTuning_Setting.fng"},
        {2, 0, 1, "UI_PerformanceDyno_MAIN.fng"},
        {TUNING_NO_SET, 1, 1, nullptr},
        {2, 1, 1, nullptr},
        {2, 0, 0, nullptr},
    };
    for (const auto &c : cases)
    {
        // Each case writes all three values, so none depends on the case before it.
        TheTuningContext.ChosenSet = c.Set;
        TheTuningContext.Flags[0] = c.InTuning;
        TheTuningContext.DynoRunActive = c.DynoActive;
        const char *screen = gRaceFrontEndLinks.GetDynoTuningScreen();
        if (c.Screen == nullptr)
            EXPECT_EQ(screen, nullptr) << c.Set << " " << (int)c.InTuning << " " << (int)c.DynoActive;
        else
            EXPECT_STREQ(screen, c.Screen) << c.Set;
    }
    // The fixture's own teardown resets the tuning links, so the race links installed by this test
    // are reset here.
    ResetRaceLinks();
}

// The argument is the tick at which the screen opened. A drive is refused while that is still the
// current tick, so one frame cannot both open the screen and start the drive.
TEST_F(TuningContextTest, TestDrivesWaitForAnotherFrameAndNeedThePadOrTheGarage)
{
    TheTuningContext.GarageTuning = 1;
    EXPECT_FALSE(TheTuningContext.CanTestDrive(TheFrameClock.RealTickCount)) << "not in the frame the screen opened";
    EXPECT_TRUE(TheTuningContext.CanTestDrive(TheFrameClock.RealTickCount - 1));
    TheTuningContext.GarageTuning = 0;
    Coordinator.ControllingPort = 1;
    // Outside the garage the answer depends on a pad at the controlling port. The expected value
    // is asked for as well, because a machine running the test may or may not have one there.
    EXPECT_EQ(TheTuningContext.CanTestDrive(TheFrameClock.RealTickCount - 1), IsJoystickConnected(1));
}

// The user data the dyno chart's screen was made with; -1 before it is made.
static intptr_t sChartArgument;

// The two ways out end differently. Accept waits for the exit to complete and then for a dialog
// message, while Back switches as soon as the exit completes.
TEST_F(TuningContextTest, DynoChartMenuLeavesOnlyAfterItsExitCompletes)
{
    DynoChartMenu menu = {Package->Name, 0, 0};
    menu.Notify(FE_MESSAGE_PAD_ACCEPT);
    EXPECT_EQ(ForwardStarts(), 1);
    menu.Notify(FE_MESSAGE_PAD_BACK); // FORWARD already runs: ignored
    // The message taken first stays the one acted on; had Back replaced it, the exit would lead to
    // the chart and not to the dyno menu.
    EXPECT_EQ(menu.Message, (uint32_t)FE_MESSAGE_PAD_ACCEPT);
    menu.Notify(FE_MESSAGE_DIALOG);
    // The dialog message came before the exit had completed, so the package must still be on the
    // stack.
    EXPECT_GE(FEngGetStackIndex(Package->Name), 0) << "not armed yet";
    menu.Notify(FE_MESSAGE_EXIT_COMPLETE);
    menu.Notify(FE_MESSAGE_DIALOG);
    EXPECT_TRUE(Switched(Package->Name, "UI_PerformanceDyno_MAIN.fng"));

    // Back reopens the chart with argument 1, which its screen is made with.
    const FEScreenRow chart = {"UI_PerformanceDyno_Chart.fng", [](const FEScreenCreateData *data) -> MenuScreen * {
                                   sChartArgument = (intptr_t)data->UserData;
                                   return nullptr;
                               }};
    ASSERT_TRUE(FERegisterScreenRows(&chart, 1));
    sChartArgument = -1;
    // The first menu's exit has ended: the engine's object search reaches every active package,
    // and a FORWARD still running there would hold the second menu off.
    FEngSetObjectScriptHash(Forward, FE_SCRIPT_INIT, true);
    PutOnStack("UI_Other.fng");
    DynoChartMenu back = {"UI_Other.fng", 0, 0};
    back.Notify(FE_MESSAGE_PAD_BACK);
    back.Notify(FE_MESSAGE_EXIT_COMPLETE);
    EXPECT_TRUE(Switched("UI_Other.fng", "UI_PerformanceDyno_Chart.fng"));
    EXPECT_EQ(sChartArgument, 1);
}

// The curve graph's bars: each stands on the base line as high as its point's value on the scale
// (its range's ends beside it) with the pull point on top; left and right wrap, a step changes the
// selected point within its range and every bar reads its point again.
TEST_F(TuningContextTest, CurveGraphStepsItsBarsAndWraps)
{
    const int curve = TUNING_SETTING_TORQUE_CURVE;
    WorldUpgrades().InstallPartById(47, true, false);
    // Without an available curve there would be no real ranges to compare, so the test stops here
    // if part 47 does not open it.
    ASSERT_TRUE(Live().IsSettingAvailable(curve));
    FEngTestObjects made;
    TuningGraph graph(curve, true);
    EXPECT_EQ(graph.AreaWidth, 455.0f);
    EXPECT_EQ(graph.AreaHeight, 241.0f);
    // The origin is the left end of the base line. It is set before the bars are added and
    // refreshed, since their positions are counted from it.
    graph.OriginX = -227.0f;
    graph.OriginY = 164.0f;
    const int bars = 3;
    for (int i = 0; i < bars; i++)
    {
        // Each bar takes four images: its value, the two ends of its range and the pull point.
        FEObject *objects[4];
        for (FEObject *&object : objects)
            object = made.Make("BAR", FE_OBJECT_IMAGE, 0.0f, 0.0f, 8.0f, 8.0f);
        ASSERT_TRUE(graph.AddBar(objects, 0.0f, 0.0f, 1.0f));
    }
    graph.RefreshAll();
    float low = 0.0f, high = 0.0f;
    // One scale serves the whole graph and is worked out from the display range of point 0, so
    // heights can be compared between bars.
    GetCurveGraphScale(Live().GetDisplayMin(curve, 0, true), Live().GetDisplayMax(curve, 0, true), &low, &high);
    EXPECT_EQ(graph.Min, low);
    EXPECT_EQ(graph.Max, high);
    EXPECT_EQ((int)graph.Max % 50, 0) << "the scale ends on whole fifties";

    // Each bar image by its value: (value - minimum) / (maximum - minimum) of the height, on the
    // base line, a ninth of 455 wide, side by side from the origin.
    const auto expectStanding = [&](FEObject *object, const TuningGraphBar &bar, float value) {
        float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
        FEngGetObjectBounds(object, &left, &top, &width, &height);
        EXPECT_NEAR(width, 455.0f / 9.0f, 1e-3f);
        EXPECT_NEAR(left, bar.X, 1e-3f);
        EXPECT_NEAR(top + height, 164.0f, 1e-3f) << "on the base line";
        EXPECT_NEAR(height, (value - graph.Min) / (graph.Max - graph.Min) * 241.0f, 1e-3f);
    };
    for (int i = 0; i < bars; i++)
    {
        SCOPED_TRACE(i);
        const TuningGraphBar &bar = graph.Bars[i];
        EXPECT_EQ(bar.Point, i);
        EXPECT_NEAR(bar.X, -227.0f + 455.0f / 9.0f * (float)i, 1e-3f);
        EXPECT_EQ(bar.Value, Live().GetValue(curve, i, true));
        EXPECT_EQ(bar.RangeMin, Live().GetRangeMin(curve, i, true));
        EXPECT_EQ(bar.RangeMax, Live().GetRangeMax(curve, i, true));
        EXPECT_LT(bar.RangeMin, bar.RangeMax);
        // The step is a tenth of this point's own range, unlike a slider row, which takes a
        // thirtieth of the display range.
        EXPECT_FLOAT_EQ(bar.Step, (bar.RangeMax - bar.RangeMin) * 0.1f);
        expectStanding(bar.ValueBar, bar, bar.Value);
        expectStanding(bar.LowBar, bar, bar.RangeMin);
        expectStanding(bar.HighBar, bar, bar.RangeMax);
        float x = 0.0f, y = 0.0f;
        FEngGetObjectCenter(bar.PullPoint, &x, &y);
        // 455 / 18 is half a bar's width, which centres the pull point on its bar.
        EXPECT_NEAR(x, bar.X + 455.0f / 18.0f, 1e-3f);
        EXPECT_NEAR(y, 164.0f - graph.BarHeight(bar.Value), 1e-3f) << "on top of the value bar";
    }

    // The first bar is selected at this point, so one move left has to arrive at index 2 and one
    // move right has to come back to 0.
    graph.MoveLeft();
    EXPECT_EQ(graph.CurrentIndex, bars - 1) << "left from the first wraps to the last";
    graph.MoveRight();
    EXPECT_EQ(graph.CurrentIndex, 0);
    const float before = graph.Bars[0].Value;
    ASSERT_TRUE(graph.StepUp());
    // The setting keeps whole hundredths of its range: a tenth of it is ten of them.
    const float hundredth = graph.Bars[0].Step * 0.1f;
    // The stored value is rounded to a hundredth of the range, so a step may miss its exact target
    // by up to that much.
    EXPECT_NEAR(graph.Bars[0].Value, before + graph.Bars[0].Step, hundredth);
    EXPECT_EQ(graph.Bars[0].Value, Live().GetValue(curve, 0, true));
    EXPECT_EQ(graph.Bars[1].Value, Live().GetValue(curve, 1, true)) << "every bar read again";
    expectStanding(graph.Bars[0].ValueBar, graph.Bars[0], graph.Bars[0].Value);
    // Up to the range's top (or the scale's), and no further.
    int steps = 0;
    // Ten steps cover the full range, so 40 is only a stop for a graph that never refuses.
    while (graph.StepUp() && steps < 40)
        steps++;
    EXPECT_LT(steps, 40);
    EXPECT_NEAR(graph.Bars[0].Value, std::min(graph.Bars[0].RangeMax, graph.Max), hundredth);
    EXPECT_FALSE(graph.StepUp());

    // One unit inside the second bar selects it; one unit past the right edge of the last bar hits
    // nothing, and the call says so.
    EXPECT_TRUE(graph.SelectAt(graph.Bars[1].X + 1.0f));
    EXPECT_EQ(graph.CurrentIndex, 1);
    EXPECT_FALSE(graph.SelectAt(graph.Bars[bars - 1].X + 455.0f / 9.0f + 1.0f)) << "right of the last bar";
    const float second = graph.Bars[1].Value;
    graph.MouseWheel(-1);
    EXPECT_LT(graph.Bars[1].Value, second) << "a notch down steps the bar under the mouse down";

    // The arrows step the selected bar with their own sounds.
    AudioManager audio = {};
    TheAudioManager = &audio;
    const float lowered = graph.Bars[1].Value;
    // The left arrow raises the value and the right one lowers it, which is easy to get backwards
    // when changing the handler.
    graph.ClickArrow(true);
    EXPECT_EQ(GetLastFrontEndSound(), 2) << "left";
    EXPECT_GT(graph.Bars[1].Value, lowered);
    graph.ClickArrow(false);
    EXPECT_EQ(GetLastFrontEndSound(), 3) << "right";
    EXPECT_NEAR(graph.Bars[1].Value, lowered, hundredth);
    TheAudioManager = nullptr;
}

// Needs no world or context, so it runs outside the fixture. A default of 7 differs from the other
// results, which makes it visible when the default is passed through; -1 means no sound.
TEST(TuningScreenSoundTest, OnlyItsMessagesPlay)
{
    struct Case
    {
        uint32_t Message;
        int Event;
    };
    const int def = 7;
    for (const Case &c : {Case{FE_MESSAGE_PAD_BACK, def}, Case{FE_MESSAGE_PAD_DOWN, def}, Case{FE_MESSAGE_PAD_LEFT, def},
                          Case{FE_MESSAGE_PAD_RIGHT, def}, Case{1918998392u /* PAD_UP */, def}, Case{0xC519BFC0u, 10},
                          Case{0xC519BFC3u, 2}, Case{FE_MESSAGE_PAD_ACCEPT, -1}, Case{0x6FFB6F23u /* PAD_UPLEFT */, -1},
                          Case{0u, -1}})
        EXPECT_EQ(FilterTuningScreenSound(c.Message, def), c.Event) << std::hex << c.Message;
}

// Resetting a tuned nitrous pair (the torque, which takes the duration with it, or the duration
// alone) puts both sliders back to neutral and the car's shot back to what its parts give it, in one
// reset, however the pair was tuned.
TEST_F(TuningContextTest, OneResetTakesATunedNitrousPairBackToNeutral)
{
    const int duration = TUNING_SETTING_NITROUS_DURATION, torque = TUNING_SETTING_NITROUS_TORQUE;
    WorldUpgrades().InstallPartById(12, true, false);
    RideInfo &ride = *GetPlayerWorldCar(0)->Ride;
    // Brings the ride's performance up to date with the newly fitted part, so the stock values
    // read next already include it.
    ride.UpdatePerformance(false, true, true, true);
    ASSERT_TRUE(Live().IsSettingAvailable(duration));
    ASSERT_TRUE(Live().IsSettingAvailable(torque));
    // This is a copy on purpose: a reference would change along with the settings, and the
    // comparisons below would then hold whatever the reset did.
    const NitrousTuning stock = ride.GetPerformance().GetTuning(true).Nitrous;
    const struct
    {
        int Edited;
        float Towards;  // a fraction of the way from the value to the range's end: +1 top, -1 bottom
        int Reset;
    } cases[] = {
        {duration, 0.8f, torque}, {duration, -0.6f, torque}, {torque, 0.7f, torque},
        {torque, -0.9f, torque},  {duration, 0.8f, duration},
    };
    // The cases run one after another on the same car, so each starts from the neutral state that
    // the reset before it had to restore.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "edited " << c.Edited << " by " << c.Towards << ", reset " << c.Reset);
        const float value = Live().GetValue(c.Edited, 0, false);
        float low = 0.0f, high = 0.0f;
        Live().GetAdjustRange(c.Edited, &low, &high, 0, false);
        // The way is measured to the end being approached. On a range of 0 to 10 with the value at
        // 5, 0.8 gives 5 + 0.8 * 5 = 9 and -0.6 gives 5 - 0.6 * 5 = 2.
        Live().SetValue(value + c.Towards * (c.Towards > 0.0f ? high - value : value - low), c.Edited, 0, false);
        // Editing one of the pair moves the other slider too. If either were still at 100, finding
        // it neutral after the reset would prove nothing.
        ASSERT_NE(Live().GetSliders().Values[duration], 100);
        ASSERT_NE(Live().GetSliders().Values[torque], 100);
        TheTuningContext.ResetSetting(c.Reset);
        EXPECT_EQ(Live().GetSliders().Values[duration], 100);
        EXPECT_EQ(Live().GetSliders().Values[torque], 100);
        const NitrousTuning &now = ride.GetPerformance().GetTuning(true).Nitrous;
        EXPECT_FLOAT_EQ(now.Duration, stock.Duration);
        EXPECT_FLOAT_EQ(now.Torque, stock.Torque);
        // The same figures are read a second way, through the settings, so the sliders and the
        // car's performance must agree after the reset.
        EXPECT_FLOAT_EQ(Live().GetValue(duration, 0, false), stock.Duration);
        EXPECT_FLOAT_EQ(Live().GetValue(torque, 0, false), stock.Torque);
    }
}
