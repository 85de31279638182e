// The quick-race car select on the demo data's package over the demo cars, with a garage filled by
// the test: holding right through ten cars hands only the last one to the garage, 0.3 s after the
// last step; a fixed-class car shows at once; a mouse page step moves three entries left and stops
// at the first; logos without a texture take the placeholder. In the two-player quick race the
// second player's pad is ignored while the first chooses and the first player's accept hands over
// with the press start pushed; with the transmission prompt off accept starts the race, with it
// on the dialog's answers store the transmission first; deleting the only tuned car in my-cars
// lists the stock cars; customise in the career menus enters the shop of kind 2; a fresh demo
// garage's first car is customised (a press right after it changes nothing under the shop) and its
// tuned car is listed and stays selected; and an empty
// list shows no car, takes no accept or customise, and still goes back.
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "base/files/tests/TestDataFolder.h"
#include "cars/garage/GarageLinks.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/tests/GarageStockCars.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/shops/ShopSession.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "fe/shell/PlayerPressStart.h"
#include "fe/shell/UIQRCarSelect.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/OptionRows.h"
#include "runstate/FrameClock.h"
#include "tools/DemoData.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// One entry into a shop as the hook saw it. The hook's string argument is not kept, since no test
// looks at it.
struct ShopCall
{
    int Kind;
    int Player;
    uint32_t Key;
};
std::vector<ShopCall> sShops;
// Holds -1 until a launch is recorded. It is a global because the hook that writes it is a lambda
// without captures, as a plain function pointer requires.
int sTransmissionAtLaunch = -1;

// The car select alone gets a screen class; the press start and dialog packages are written for
// the tests but have no row here.
const FEScreenRow kRows[] = {
    {QR_CAR_SELECT_SCREEN_PACKAGE, CreateUIQRCarSelect},
};

// Runs the car select on top of the race launch fixture. Tests fill a garage, open the screen,
// send it messages directly and read the result from its list, the garage selection and the
// recorded shop entries and launches. Time moves in two ways: Frames runs engine ticks, while
// TickAfter moves the clock that the hand-over delay is measured on.
class UIQRCarSelectTest : public launchtest::LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        InitFrontEndEngine();
        FEResetDialogs();
        ASSERT_TRUE(FERegisterScreenRows(kRows, 1));
        Files.Add(DemoFrontEndPackageDesc(QR_CAR_SELECT_SCREEN_PACKAGE));
        Files.Add(DemoFrontEndPackageDesc(PRESS_START_PACKAGE));
        Files.Write(AddDemoDialogPackages);
        sShops.clear();
        // The shop does nothing but note the visit and give back the key it was called with, so
        // the selected car stays the same unless a test installs another hook.
        gShopSessionEnter = [](int kind, const char *, int player, uint32_t key) {
            sShops.push_back({kind, player, key});
            return key;
        };
        // The two-player state is global, so a choice left by an earlier test would decide who
        // chooses first in this one.
        gTwoPlayerSelect = TwoPlayerSelectState();
        TheFrameClock.RealTime4000 = 4000;
        for (int t = 0; t < CAR_TYPE_COUNT; t++)
        {
            const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
            if (type == nullptr || type->Name[0] == '\0' || type->IsTraffic()) continue;
            // Fixed-class types are left out because they reach the garage without the delay,
            // which would upset the timing tests.
            if (type->FixedClass == 0) Types.push_back(t);
        }
        ASSERT_GE(Types.size(), 2u) << "two demo car types without a fixed class";
        for (int p = 0; p < 2; p++)
        {
            // With no car selected, the screen starts on the first entry of its list unless a test
            // stores a key before opening.
            GarageSelection::SetSlot(0, p);
            GetPlayerOptionsRecord(p).TransmissionPrompt = 0;
            // 7 is neither of the values the dialog's answers store, 0 and 1, so a transmission
            // nobody touched can be recognised.
            GetPlayerOptionsRecord(p).Transmission = 7;
        }
        // Handing over an empty ride clears what an earlier test left in the garage, so ShownType
        // reports only what this test's screen has put there.
        const RideInfo none;
        SetGarageCar(&none, 0, 0);
    }

    void TearDown() override
    {
        // The screens go while the engine, their files and the shop hook are still in place. The
        // base fixture was set up first and is therefore taken down last.
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        gShopSessionEnter = nullptr;
        DeleteQRTrackSelectScreenManager();
        // The profiles are global, so both garages are emptied for the next test.
        for (int p = 0; p < 2; p++) TheFEDatabase.Profiles[p].Garage = PlayerGarage();
        LaunchTest::TearDown();
    }

    // The player's garage lists these car types (flag 8), keyed 100, 101, ...; empty tuned slots.
    static void FillGarage(int player, const std::vector<int> &types)
    {
        PlayerGarage &garage = TheFEDatabase.Profiles[player].Garage;
        // The second player's keys start at 1100, so a key alone tells whose garage a selected car
        // came from.
        FillStockCars(garage, types, 100 + 1000u * (uint32_t)player);
        // The cars are linked after the records are filled; code that changes a record's status
        // later links them again.
        garage.LinkCars();
    }

    // Runs a frame between the push and the init message so that the screen exists when it is
    // told. Returns null if the screen did not come up, which the callers assert on.
    UIQRCarSelect *Open(int gameMode)
    {
        TheFEDatabase.GameMode = gameMode;
        EXPECT_TRUE(FEngPushPackage(QR_CAR_SELECT_SCREEN_PACKAGE, nullptr, 0xFF, nullptr));
        Frames(1);
        UIQRCarSelect *screen = FindQRCarSelect();
        if (screen != nullptr) Send(screen, FE_MESSAGE_INIT_COMPLETE);
        return screen;
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
        {
            // Sets the step alone. RealTime4000, which drives the hand-over delay, is moved by
            // TickAfter.
            TheFrameClock.TimeStep = 0.01f;
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }

    // Calls the screen's handler directly instead of queueing, so a test can check the effect on
    // the next line without running a frame. The mask says which pad sent the message: 1 for
    // player 0, 2 for player 1.
    static void Send(UIQRCarSelect *screen, uint32_t message, uint32_t mask = 0)
    {
        screen->HandleMessage(message, nullptr, mask, gFEngine->FindActive(QR_CAR_SELECT_SCREEN_PACKAGE));
    }

    // One tick of the screen a given time later.
    static void TickAfter(UIQRCarSelect *screen, float seconds)
    {
        // The clock counts 4000 units a second, so 0.1 s adds 400. Adding a half rounds to the
        // nearest unit, so that a float just under a whole number does not lose one.
        TheFrameClock.RealTime4000 += (int32_t)(seconds * 4000.0f + 0.5f);
        Send(screen, FE_MESSAGE_TICK);
    }

    // Gives the type of the car the garage displays, or -1 when it displays none. It can lag
    // behind the list's current car while a hand-over is pending.
    static int ShownType() { return GetGarageDisplayRide(0)->GetCarType(); }

    FEngTestFiles Files;
    std::vector<int> Types;
};

TEST_F(UIQRCarSelectTest, HoldingRightThroughTenCarsHandsOnlyTheLastToTheGarageAfterTheDelay)
{
    // Each step changes the car type; the last car is of the second type.
    std::vector<int> types;
    for (int i = 0; i < 10; i++) types.push_back(Types[(size_t)i % 2]);
    types.push_back(Types[0]);
    // Before the swap the tenth entry is of the second type and the eleventh of the first.
    // Afterwards the eleventh is of the second type and differs from the car on show, so its
    // hand-over can be seen.
    std::swap(types[9], types[10]);
    FillGarage(0, types);
    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->List.Count, 11);
    EXPECT_EQ(ShownType(), Types[0]) << "the first entry shows at once";
    EXPECT_EQ(GarageSelection::GetSlot(0), 100u) << "and becomes the selected car";
    for (int step = 1; step <= 10; step++)
    {
        // Each step starts the delay anew. By the fourth step more than 0.3 s have passed since
        // the first, and a delay that was not restarted would already have changed the car.
        Send(screen, FE_PAD_RIGHT);
        TickAfter(screen, 0.1f);
        EXPECT_EQ(ShownType(), Types[0]) << "step " << step << ": the garage waits while the player steps";
    }
    EXPECT_EQ(screen->List.Position, 11);
    // Keys start at 100 for position 1, so position 11 has key 110. The selection follows each
    // step at once; only the displayed car waits.
    EXPECT_EQ(GarageSelection::GetSlot(0), 110u) << "each step selects its car";
    // The loop's last tick already used 0.1 s of the delay, so this brings it to 0.25 s, or 1000
    // units. The next 200 make 1200, and the hand-over happens at exactly 0.3 s.
    TickAfter(screen, 0.15f);
    EXPECT_EQ(ShownType(), Types[0]) << "0.25 s after the last step";
    TickAfter(screen, 0.05f);
    EXPECT_EQ(ShownType(), Types[1]) << "0.3 s after the last step the garage has the last car";
    EXPECT_FALSE(screen->List.IsHandOverPending()) << "one hand-over, then none";
    // Right at the last entry must leave the position alone, even after a full second.
    Send(screen, FE_PAD_RIGHT);
    TickAfter(screen, 1.0f);
    EXPECT_EQ(screen->List.Position, 11) << "the list does not wrap";
}

TEST_F(UIQRCarSelectTest, TheDelayedHandOverShowsTheCarThePlayerStopsOn)
{
    FillGarage(0, {Types[0], Types[1], Types[0]});
    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    Send(screen, FE_PAD_RIGHT);
    // 0.29 s is 1160 units, just short of the 1200 needed; the next 0.02 s takes it to 1240.
    // Together they close in on the delay from both sides.
    TickAfter(screen, 0.29f);
    EXPECT_EQ(ShownType(), Types[0]);
    TickAfter(screen, 0.02f);
    EXPECT_EQ(ShownType(), Types[1]) << "past 0.3 s the garage has the current car";
    EXPECT_FALSE(screen->List.IsHandOverPending());
}

TEST_F(UIQRCarSelectTest, AFixedClassCarShowsAtOnce)
{
    // The second car type's class is fixed for this test.
    CarTypeInfo *fixed = GetCarTypeInfoByIndex(Types[1]);
    // The type record is shared by whatever uses the car types, so the old class is kept and
    // written back at the end.
    const int32_t saved = fixed->FixedClass;
    fixed->FixedClass = 1;
    FillGarage(0, {Types[0], Types[1]});
    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    Send(screen, FE_PAD_RIGHT);
    // No tick is sent between the step and this check, so the change can only come from handling
    // the press itself.
    EXPECT_EQ(ShownType(), Types[1]) << "no delay for a fixed-class car";
    EXPECT_FALSE(screen->List.IsHandOverPending());
    EXPECT_EQ(GetGarageDisplayType(0), 1);
    // The delay depends on the car stepped to, not the one left: going back to the ordinary car
    // leaves the fixed-class one on show with a hand-over pending.
    Send(screen, FE_PAD_LEFT);
    EXPECT_EQ(ShownType(), Types[1]) << "the other car waits for the delay";
    EXPECT_TRUE(screen->List.IsHandOverPending());
    fixed->FixedClass = saved;
}

TEST_F(UIQRCarSelectTest, MouseStepsMoveByOneOrByAPageOfThreeAndStopAtTheEnds)
{
    FillGarage(0, {Types[0], Types[1], Types[0], Types[1], Types[0], Types[1]});
    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    const struct
    {
        int Result;
        int From;
        // A page is three entries and is cut short at the ends: back from 4 reaches 1, back from 2
        // stops at 1, and forward from 5 stops at 6, the last. No result leaves the position as it
        // is.
        int To;
    } kCases[] = {
        {FE_SCROLL_FORWARD, 1, 2}, {FE_SCROLL_BACK, 2, 1},     {FE_SCROLL_PAGE_FORWARD, 1, 4},
        {FE_SCROLL_PAGE_BACK, 4, 1}, {FE_SCROLL_PAGE_BACK, 2, 1}, {FE_SCROLL_PAGE_FORWARD, 5, 6},
        {FE_SCROLL_NONE, 3, 3},
    };
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "result " << c.Result << " from " << c.From);
        // Position 1 has key 100, so From converts to a key by adding 99. Selecting by key puts
        // the list in place without pad presses.
        ASSERT_TRUE(screen->List.SelectKey(100u + (uint32_t)(c.From - 1)));
        // The result is written straight into the scroll bar; the mouse message then makes the
        // screen read it and move the list.
        screen->List.ScrollBar.Result = c.Result;
        Send(screen, FE_MESSAGE_MOUSE_NEWS);
        EXPECT_EQ(screen->List.Position, c.To);
        EXPECT_EQ(screen->List.Current, screen->List.At(c.To));
    }
}

TEST_F(UIQRCarSelectTest, LogosWithoutATextureTakeThePlaceholder)
{
    FillGarage(0, {Types[0]});
    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    const uint32_t placeholder = FEHashUpper("GENERICPLACEHOLDER");
    for (const char *name : {"ManufacturerLogo", "CarBadge"})
    {
        FEObject *image = FEngFindImageByName(QR_CAR_SELECT_SCREEN_PACKAGE, name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(FEngGetTextureHash(image), placeholder) << name << ": no texture pack is loaded";
    }
    // Asks the helper directly as well, so the fallback is checked apart from the images that the
    // screen fills.
    EXPECT_EQ(CarSelectTextureOrPlaceholder(GetCarSelectLogoHash(Types[0], true)), placeholder);
}

TEST_F(UIQRCarSelectTest, RegionalNamesReplaceAFewCarTypesNamesByTerritory)
{
    // Each row says whether a name is expected for a type, a kind of name, a territory and a
    // language. Pairs that differ in territory alone, such as type 23 in 3 and in 2, show that the
    // territory decides.
    const struct
    {
        int Type;
        bool Manufacturer;
        int Territory;
        int Language;
        bool Replaced;
    } kCases[] = {
        {7, true, 0, 0, false}, {7, true, 1, 0, true},  {4, false, 0, 0, true},  {11, false, 0, 0, true},
        {7, false, 0, 0, false}, {23, true, 3, 0, true}, {23, true, 2, 0, false}, {22, false, 3, 0, true},
        {22, false, 2, 0, false}, {5, false, 6, 0, false},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(GetCarSelectRegionalName(c.Type, c.Manufacturer, c.Territory, c.Language) != nullptr, c.Replaced)
            << "type " << c.Type << " territory " << c.Territory;
    // European territories tell the languages apart for type 7.
    EXPECT_STRNE(GetCarSelectRegionalName(7, true, 5, 0), GetCarSelectRegionalName(7, true, 5, 1));
    EXPECT_STRNE(GetCarSelectRegionalName(7, false, 1, 0), GetCarSelectRegionalName(7, false, 1, 1));
}

TEST_F(UIQRCarSelectTest, TwoPlayerQuickRaceIgnoresTheSecondPadUntilTheFirstPlayerHandsOver)
{
    FillGarage(0, {Types[0], Types[1]});
    // The second garage has the types in the other order and its own range of keys, so the two
    // players' lists cannot be mistaken for each other.
    FillGarage(1, {Types[1], Types[0]});
    UIQRCarSelect *screen = Open(GAME_MODE_QUICK_RACE);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Player, 0);
    Frames(1);
    EXPECT_TRUE(FEngIsPackageActive(PRESS_START_PACKAGE)) << "player 0 presses start first";
    // Taking the package down is how the test lets player 0 past the press start, after which the
    // car select takes pad messages.
    FEngPopPackage(PRESS_START_PACKAGE);
    Frames(1);
    // Mask 2 is the second player's pad. Both messages would have an effect if they came from the
    // first player, as the next sends with mask 1 show.
    for (uint32_t message : {(uint32_t)FE_PAD_RIGHT, (uint32_t)FE_PAD_ACCEPT})
        Send(screen, message, 2);
    EXPECT_EQ(screen->List.Position, 1) << "player 1's right is ignored";
    EXPECT_EQ(screen->Player, 0) << "player 1's accept is ignored";
    EXPECT_EQ(launchtest::gUnloads, 0);
    Send(screen, FE_PAD_RIGHT, 1);
    EXPECT_EQ(screen->List.Position, 2) << "player 0's right steps";
    Send(screen, FE_PAD_ACCEPT, 1);
    EXPECT_EQ(screen->Player, 1) << "player 0's accept hands over";
    EXPECT_EQ(gTwoPlayerSelect.ChoosingPlayer, 1);
    // Player 0 had stepped to the second car, key 101. The hand-over must not overwrite that slot
    // when it fills player 1's with 1100.
    EXPECT_EQ(GarageSelection::GetSlot(0), 101u) << "player 0's choice stays";
    EXPECT_EQ(GarageSelection::GetSlot(1), 1100u) << "player 1 starts on their first car";
    EXPECT_EQ(launchtest::gUnloads, 0) << "no race before player 1 chooses";
    Frames(1);
    EXPECT_TRUE(FEngIsPackageActive(PRESS_START_PACKAGE)) << "the press start comes up for player 1";
    // The same pad that was obeyed before the hand-over now has to be ignored, so the filter
    // follows the choosing player.
    Send(screen, FE_PAD_RIGHT, 1);
    EXPECT_EQ(screen->List.Position, 1) << "now player 0's pad is ignored";
}

TEST_F(UIQRCarSelectTest, AcceptStartsTheRaceAtOnceOrAfterTheTransmissionIsChosen)
{
    // Transmission is the value expected when the race is launched: 7 left as it was without the
    // prompt, 0 after automatic and 1 after manual.
    const struct
    {
        bool Prompt;
        uint32_t Answer;
        int Transmission;
    } kCases[] = {{false, 0, 7}, {true, QR_CAR_SELECT_MSG_AUTOMATIC, 0}, {true, QR_CAR_SELECT_MSG_MANUAL, 1}};
    // The transmission the race is launched with.
    gGameFlowLinks.BeginUnloadingFrontEnd = [] {
        launchtest::gUnloads++;
        sTransmissionAtLaunch = GetPlayerOptionsRecord(0).Transmission;
    };
    FillGarage(0, {Types[0], Types[1]});
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(c.Prompt ? "prompt on" : "prompt off");
        launchtest::gUnloads = 0;
        GetPlayerOptionsRecord(0).TransmissionPrompt = c.Prompt ? 1 : 0;
        GetPlayerOptionsRecord(0).Transmission = 7;
        TheFEDatabase.GetRaceOptions().SetRaceType(RACE_KIND_CIRCUIT);
        UIQRCarSelect *screen = Open(2);
        ASSERT_NE(screen, nullptr);
        Send(screen, FE_PAD_ACCEPT, 1);
        if (!c.Prompt)
        {
            EXPECT_EQ(launchtest::gUnloads, 1) << "the race starts at once";
            EXPECT_EQ(gFECurrentDialog.Handle, 0) << "without a dialog";
            EXPECT_EQ(sTransmissionAtLaunch, c.Transmission) << "the transmission untouched";
        }
        else
        {
            EXPECT_EQ(launchtest::gUnloads, 0) << "the dialog asks first";
            EXPECT_NE(gFECurrentDialog.Handle, 0);
            // The answer goes straight to the screen, as the dialog's button message would arrive;
            // the frame after it lets the launch go through.
            Send(screen, c.Answer);
            Frames(1);
            EXPECT_EQ(launchtest::gUnloads, 1) << "then the race starts";
            EXPECT_EQ(sTransmissionAtLaunch, c.Transmission) << "with the answer stored";
        }
        // The screen and any dialog are cleared, and a frame is run, so that the next case opens a
        // new car select and starts without a dialog handle.
        FEngPopPackageWithJoy(nullptr);
        FEResetDialogs();
        Frames(1);
    }
}

TEST_F(UIQRCarSelectTest, DeletingTheOnlyTunedCarInMyCarsListsTheStockCars)
{
    FillGarage(0, {Types[0]});
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    // Status 1 lacks the flag 8 that FillGarage sets, so the car stays in the garage as the base
    // for a tuned one but appears in no list.
    garage.StockCars[0].Status = 1; // a stock car outside the list
    TunedCarRecord *tuned = garage.CreateTunedCar(100);
    ASSERT_NE(tuned, nullptr);
    tuned->Status = 8 | GARAGE_CAR_STATUS_TUNED;
    // The tuned car's status has to be set before linking, as flag 8 puts it on the list and the
    // tuned flag marks its kind.
    garage.LinkCars();
    // The key is copied out because the record can no longer be found by it once the car is
    // deleted.
    const uint32_t tunedKey = tuned->Key;
    GarageSelection::SetSlot(tunedKey, 0);
    UIQRCarSelect *screen = Open(GAME_MODE_MY_CARS);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->List.Count, 1);
    EXPECT_EQ((uint32_t)screen->List.Current->CarKey, tunedKey);
    TheFEDatabase.GetRaceOptions().SetCarListCategory(1);
    // Sends the message that performs the delete, so no confirming dialog has to be answered
    // first.
    Send(screen, QR_CAR_SELECT_MSG_DELETE);
    EXPECT_EQ(garage.FindCar(tunedKey), nullptr) << "the car left the garage";
    EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetCarListCategory(), QR_CAR_FILTER_STOCK);
    // The category has changed to stock, and the one stock car was kept off the list above, so the
    // rebuilt list is empty.
    EXPECT_EQ(screen->List.Count, 0) << "the list was rebuilt";
}

TEST_F(UIQRCarSelectTest, DeletingATunedCarAmongOthersStepsAwayFirst)
{
    const struct
    {
        int Position;        // of the deleted car
        int NewPosition;
        int NewCurrentIndex; // which of the three tuned cars is current after
    } kCases[] = {{1, 1, 1}, {2, 2, 2}, {3, 2, 2}};
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "deleting car " << c.Position);
        // Each case fills the garage again, so the deletions of the case before leave no gap among
        // the three tuned cars.
        FillGarage(0, {Types[0]});
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage.StockCars[0].Status = 1;
        uint32_t keys[3];
        for (int i = 0; i < 3; i++)
        {
            TunedCarRecord *tuned = garage.CreateTunedCar(100);
            ASSERT_NE(tuned, nullptr);
            tuned->Status = 8 | GARAGE_CAR_STATUS_TUNED;
            keys[i] = tuned->Key;
        }
        garage.LinkCars();
        // Selecting the car before opening makes the screen start on it. This relies on the list
        // keeping the order of creation, which the position check below confirms.
        GarageSelection::SetSlot(keys[c.Position - 1], 0);
        UIQRCarSelect *screen = Open(GAME_MODE_MY_CARS);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->List.Count, 3);
        ASSERT_EQ(screen->List.Position, c.Position);
        Send(screen, QR_CAR_SELECT_MSG_DELETE);
        EXPECT_EQ(garage.FindCar(keys[c.Position - 1]), nullptr);
        EXPECT_EQ(screen->List.Count, 2);
        EXPECT_EQ(screen->List.Position, c.NewPosition);
        ASSERT_NE(screen->List.Current, nullptr);
        EXPECT_EQ(screen->List.Current, screen->List.At(c.NewPosition));
        std::vector<uint32_t> left;
        // List positions count from 1, unlike the arrays of keys, hence the loop's bounds and the
        // minus one further down.
        for (int p = 1; p <= screen->List.Count; p++) left.push_back((uint32_t)screen->List.At(p)->CarKey);
        std::vector<uint32_t> expected;
        for (int i = 0; i < 3; i++)
            if (i != c.Position - 1) expected.push_back(keys[i]);
        EXPECT_EQ(left, expected) << "the others keep their order";
        const int current = c.NewCurrentIndex;
        EXPECT_EQ((uint32_t)screen->List.Current->CarKey, expected[(size_t)current - 1]);
        // The selection must move on with the list; a slot still holding the deleted car's key
        // would name a car the garage no longer has.
        EXPECT_EQ(GarageSelection::GetSlot(0), expected[(size_t)current - 1]) << "the new current car is selected";
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(UIQRCarSelectTest, CustomiseInTheCareerMenusEntersTheShopOfKindTwo)
{
    FillGarage(0, {Types[0], Types[1]});
    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    // Steps off the first car so that key 101 proves the shop gets the current car and not just
    // the first one listed.
    Send(screen, FE_PAD_RIGHT);
    Send(screen, QR_CAR_SELECT_MSG_CUSTOMIZE);
    ASSERT_EQ(sShops.size(), 1u);
    EXPECT_EQ(sShops[0].Kind, 2);
    EXPECT_EQ(sShops[0].Player, 0);
    EXPECT_EQ(sShops[0].Key, 101u);
    EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetCarListCategory(), QR_CAR_FILTER_STOCK);
}

// The garage a fresh profile gets from the demo cars: the stock cars come first on the list and
// are no reserved keys, so the single-player quick race customises the first one (kind 2); the
// tuned car the shop makes of it is listed on the way back and stays the selected car, ahead of
// the sponsor cars, which stay reserved.
TEST_F(UIQRCarSelectTest, TheDemoGaragesFirstCarIsCustomisedAndItsTunedCarStaysSelected)
{
    static const char *const kSponsors[] = {"DEMO_SPONSOR_1", "DEMO_SPONSOR_2"};
    const GarageLinks saved = gGarageLinks;
    // Gives two names and null past them, so the reset finds exactly two sponsors. The names are
    // static because a lambda without captures can still use them.
    gGarageLinks.GetSponsorName = [](int index) -> const char * { return index >= 0 && index < 2 ? kSponsors[index] : nullptr; };
    TestDataFolder folder; // a car type is in use when its file exists
    ASSERT_TRUE(folder.Create("qrcarselect"));
    // Writing just the geometry files is enough for the car types to count as in use, and they
    // must be there before ResetLists looks.
    for (const DemoFile &file : BuildDemoCarFiles())
        if (file.Name.find("GEOMETRY") != std::string::npos)
            ASSERT_TRUE(folder.Write(file.Name.c_str(), file.Data.data(), file.Data.size()));
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    garage = PlayerGarage();
    garage.ResetLists();
    // The links are needed only while the lists are built, so they are restored before anything
    // else runs.
    gGarageLinks = saved;
    ASSERT_GE(garage.NumStockCars, 2) << "the demo lists its car types as stock cars";
    const uint32_t firstStock = garage.StockCars[0].Key;
    // Unlike the fixture's hook, this one makes a tuned car and returns its key, or 0 if the
    // garage could not make one. The screen stores the returned key as the selection.
    gShopSessionEnter = [](int kind, const char *, int player, uint32_t key) {
        sShops.push_back({kind, player, key});
        TunedCarRecord *tuned = TheFEDatabase.Profiles[player].Garage.CreateTunedCar(key); // as a shop visit does
        return tuned != nullptr ? tuned->Key : 0u;
    };

    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->List.Count, garage.NumStockCars + garage.NumPresetCars) << "stock cars, then sponsor cars";
    ASSERT_EQ((uint32_t)screen->List.Current->CarKey, firstStock);
    Send(screen, QR_CAR_SELECT_MSG_CUSTOMIZE);
    ASSERT_EQ(sShops.size(), 1u) << "no garage-full dialog";
    EXPECT_EQ(sShops[0].Kind, 2);
    EXPECT_EQ(sShops[0].Key, firstStock);
    // A press in the same frame, before the car select's package goes, changes nothing under the
    // shop.
    Send(screen, FE_PAD_RIGHT);
    Send(screen, QR_CAR_SELECT_MSG_CUSTOMIZE);
    EXPECT_EQ(screen->List.Position, 1);
    EXPECT_EQ(sShops.size(), 1u);
    const uint32_t tunedKey = GarageSelection::GetSlot(0);
    // The first tuned car of an empty garage is number 0. Finding its key in the slot shows that
    // the shop's answer replaced the stock car's key.
    ASSERT_EQ(tunedKey, FEHashFormat("TUNED_CAR_%d", 0)) << "the shop's car is the selected car";
    EXPECT_EQ(garage.TunedCars[0].Status & GARAGE_CAR_STATUS_TUNED, GARAGE_CAR_STATUS_TUNED);

    // Back from the shop the car select is made again.
    FEngPopPackageWithJoy(nullptr);
    Frames(1);
    screen = Open(2);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->List.Count, garage.NumStockCars + 1 + garage.NumPresetCars) << "the tuned car is listed";
    ASSERT_NE(screen->List.Current, nullptr);
    EXPECT_EQ((uint32_t)screen->List.Current->CarKey, tunedKey) << "and stays selected";
    // Tuned cars come after the stock cars and before the sponsor cars. With three stock cars, for
    // example, the new one would be at position 4.
    EXPECT_EQ(screen->List.Position, garage.NumStockCars + 1);
    EXPECT_EQ(GarageSelection::GetSlot(0), tunedKey);

    // A sponsor car is reserved: customising it opens no shop.
    while (screen->List.Position < screen->List.Count) Send(screen, FE_PAD_RIGHT);
    EXPECT_TRUE(garage.HasPresetCar((uint32_t)screen->List.Current->CarKey));
    Send(screen, QR_CAR_SELECT_MSG_CUSTOMIZE);
    EXPECT_EQ(sShops.size(), 1u);
}

TEST_F(UIQRCarSelectTest, CustomiseInTheTwoPlayerQuickRaceLoadsCarsAndRebuildsTheList)
{
    FillGarage(0, {Types[0], Types[1]});
    UIQRCarSelect *screen = Open(GAME_MODE_QUICK_RACE);
    ASSERT_NE(screen, nullptr);
    Frames(1);
    // The press start has come up for player 0 and is taken down as in the hand-over test, so that
    // the customise message is acted on.
    FEngPopPackage(PRESS_START_PACKAGE);
    Frames(1);
    // Starts from a category other than the one expected, so the change to the memory card's
    // category can be seen.
    TheFEDatabase.GetRaceOptions().SetCarListCategory(QR_CAR_FILTER_ALL);
    Send(screen, QR_CAR_SELECT_MSG_CUSTOMIZE, 1);
    EXPECT_TRUE(sShops.empty()) << "no shop in the two-player race";
    // The load does not finish within the message; this frame lets its answer arrive, which clears
    // the pending operation and rebuilds the list.
    Frames(1);
    EXPECT_EQ(screen->MemcardPending, 0) << "the operation answered";
    EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetCarListCategory(), QR_CAR_FILTER_MEMCARD);
    EXPECT_EQ(screen->List.Count, 2) << "the list was rebuilt";
}

TEST_F(UIQRCarSelectTest, AnEmptyListShowsNoCarTakesNoAcceptOrCustomiseAndStillGoesBack)
{
    FillGarage(0, {});
    // Back leads to this package, so it has to be available before the back press at the end.
    Files.Add(DemoFrontEndPackageDesc("UI_QRModeOptions.fng"));
    UIQRCarSelect *screen = Open(2);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->List.Count, 0);
    EXPECT_EQ(screen->List.Current, nullptr);
    EXPECT_EQ(ShownType(), -1) << "no car shown";
    // The tick is sent along with the presses because the hand-over runs on it and must cope with
    // having no current car.
    for (uint32_t message : {(uint32_t)FE_PAD_ACCEPT, (uint32_t)QR_CAR_SELECT_MSG_CUSTOMIZE, (uint32_t)FE_PAD_RIGHT,
                             (uint32_t)FE_PAD_LEFT, (uint32_t)FE_MESSAGE_TICK})
        Send(screen, message, 1);
    EXPECT_EQ(launchtest::gUnloads, 0) << "no race without a car";
    EXPECT_TRUE(sShops.empty()) << "no shop without a car";
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "no dialog";
    Send(screen, FE_PAD_BACK, 1);
    // The switch to the options goes through queued work, so the test waits two frames before it
    // looks at the packages.
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(QR_CAR_SELECT_SCREEN_PACKAGE)) << "back leaves";
    // Back creates the manager for the set-up flow; TearDown deletes it again.
    ASSERT_NE(gQRTrackSelectScreenManager, nullptr) << "back takes up the set-up flow again";
    EXPECT_TRUE(FEngIsPackageActive("UI_QRModeOptions.fng")) << "a circuit goes back to its options";
}

} // namespace
