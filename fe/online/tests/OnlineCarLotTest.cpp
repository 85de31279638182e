// The online car lot and the game room's viewers on the demo's packages over the demo cars: quick
// browsing hands the garage only the car the player stops on, 0.3 s after the last move, and never
// changes the selected car; accept asks with the names of the online car's type and of the
// highlighted car; confirming the same car keeps the online car's record as it was, confirming
// another rebuilds it as that type (key and race mode kept) and back changes nothing; either way
// the lot leaves through the customisation flow and the session goes on with the car. The
// viewers dim the room and take its input while open; back runs the closing animation, the package
// goes only after EXIT_COMPLETE and the room then hears 9 (car) or 10 (track); the track viewer
// shows the room's track and leaves it as it was.
#include "fe/online/OnlineCarLot.h"

#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/tests/GarageStockCars.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "fe/shell/QRTrackSelectLinks.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The package the lot hands over to when it leaves. SetUp loads its demo package, so the record
// test can check that it is active afterwards.
const char kCustomize[] = "UI_ChooseCustomizeCategory.fng";
// Kept apart from the stock cars' keys, which start at 100, so a slot holding 500 can mean nothing
// but the tuned car.
const uint32_t kOnlineCarKey = 500;
// Nonzero, so a rebuild that cleared Word1 would show up in the comparison.
const int32_t kRaceMode = 3;
// Written over one part key of the online car. Its presence proves an untouched record, and its
// absence from the part keys proves a rebuilt one.
const uint32_t kMarkedPart = 0x5151;

// At file scope because the room is made through a creation function and the tests hold no pointer
// to it. It keeps the order of arrival, and a test clears it before the part it wants to judge.
std::vector<uint32_t> sRoomHeard;

// The game room's PC package: it records what it hears.
class GameRoom : public MenuScreen
{
  public:
    explicit GameRoom(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        // Ticks are dropped because the viewer test compares the whole list with a single expected
        // message, and a tick arriving in between would break that equality.
        if (message != FE_MESSAGE_TICK) sRoomHeard.push_back(message);
    }
};

MenuScreen *MakeGameRoom(const FEScreenCreateData *d)
{
    return new GameRoom(d);
}

// Runs the lot on a real front-end engine with demo packages. A test normally calls FillGarage,
// then OpenCarLot, because the lot takes its car from the customisation session when it opens, and
// then drives the screen with Send and TickAfter.
class OnlineCarLotTest : public launchtest::LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        ASSERT_TRUE(Language->Loaded());
        InitFrontEndEngine();
        FEResetDialogs();
        RegisterOnlineCarLotScreens();
        const FEScreenRow room[] = {{OL_GAME_ROOM_PC_PACKAGE, MakeGameRoom}};
        // The lot's own registration does not supply this test room, so its row is added here. It
        // has to be in place before the viewer tests push the room's package.
        ASSERT_TRUE(FERegisterScreenRows(room, 1));
        for (const char *name : {OL_CAR_LOT_PACKAGE, OL_VIEW_CAR_PACKAGE, OL_VIEW_TRACK_PACKAGE, kCustomize})
            Files.Add(DemoFrontEndPackageDesc(name));
        Files.Add(FEngTestPackage(OL_GAME_ROOM_PC_PACKAGE));
        Files.Write(AddDemoDialogPackages);
        sRoomHeard.clear();
        // The clock is global and TickAfter keeps moving it, so each test restarts it. 4000 units
        // are one second, which makes the start one second and not zero.
        TheFrameClock.RealTime4000 = 4000;
        for (int t = 0; t < CAR_TYPE_COUNT; t++)
        {
            const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
            // Gaps in the type table, unnamed entries and traffic cars are passed over. Types
            // keeps the table index and not the pointer, since the garage helpers take an index.
            if (type == nullptr || type->Name[0] == '\0' || type->IsTraffic()) continue;
            if (type->FixedClass == 0) Types.push_back(t);
        }
        // The tests tell "changed" from "unchanged" by comparing Types[0] with Types[1], so fewer
        // than two types would leave nothing to compare.
        ASSERT_GE(Types.size(), 2u) << "two demo car types without a fixed class";
        GarageSelection::SetSlot(0, 0);
        const RideInfo none;
        // An empty ride replaces whatever car the garage last displayed, so ShownType cannot pass
        // on a car left by an earlier test.
        SetGarageCar(&none, 0, 0);
    }

    void TearDown() override
    {
        // Packages go first, with one frame to carry that out, while the engine and the screens'
        // data still exist. The session ends before the garage it points into is emptied, and the
        // base class, set up first, is torn down last.
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        TheShopSession.ExitShop();
        CustomizationScreenManager::Delete();
        Files.Clear();
        FEScreenClearRegistrations();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        // The viewer tests point this at a RideInfo local to the test body, so clearing it keeps
        // that dead address from reaching the next test.
        gOnlineViewedCar = nullptr;
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        TheFEDatabase.GameMode = 0;
        Language.reset();
        LaunchTest::TearDown();
    }

    // Player 1's garage lists these car types (keys 100, 101, ...); its first tuned car is the
    // online car (key 500, race mode 3, one part marked) of the first type given, and the
    // customisation session runs on it.
    TunedCarRecord &FillGarage(const std::vector<int> &types, int onlineType)
    {
        // The returned reference points into this global garage and is no copy. Tests rely on
        // that: they compare its address with the lot's and the session's car and see the lot's
        // changes through it.
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        FillStockCars(garage, types);
        TunedCarRecord &online = garage.TunedCars[0];
        // onlineType has to be one of the types just listed, because the tuned car is built from
        // the stock car found here.
        online.InitFromCarType(kOnlineCarKey, garage.FindStockCarByType(onlineType));
        online.Word1 = kRaceMode;
        // The mark comes after InitFromCarType, which fills the part keys and would overwrite it.
        online.Ride.PartKeys[3] = kMarkedPart;
        garage.LinkCars();
        GarageSelection::SetSlot(kOnlineCarKey, 0);
        // The lot's ChosenCar comes from this session. A test that wants a lot without an online
        // car ends the session again before opening it.
        TheShopSession.BeginForCar(0, &online, false);
        return online;
    }

    // The car lot as the customisation flow opens it (game mode 256, the manager on the lot).
    uiOnlineCarLot *OpenCarLot()
    {
        TheFEDatabase.GameMode = GAME_MODE_ONLINE_CAR_LOT;
        CustomizationScreenManager *manager = CustomizationScreenManager::Get();
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
        // Callers therefore check the returned lot for null themselves.
        EXPECT_NE(manager, nullptr);
        if (manager != nullptr) manager->SetCurrent(OL_CAR_LOT_PACKAGE);
        EXPECT_TRUE(FEngPushPackage(OL_CAR_LOT_PACKAGE, nullptr, 0xFF, nullptr));
        Frames(1);
        // The lot is found through the car-select lookup it shares, and the cast holds because the
        // lot is the car-select screen this fixture opens.
        uiOnlineCarLot *lot = static_cast<uiOnlineCarLot *>(FindQRCarSelect());
        if (lot != nullptr) Send(lot, OL_CAR_LOT_PACKAGE, FE_MESSAGE_INIT_COMPLETE);
        return lot;
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
        {
            // Sets the frame step but leaves RealTime4000 alone. Running frames is thus no
            // substitute for TickAfter when a test wants the hand-over delay to pass.
            TheFrameClock.TimeStep = 0.01f;
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }

    static void Send(MenuScreen *screen, const char *package, uint32_t message)
    {
        // Calls the screen directly, not through the engine's queue, so the effect can be checked
        // on the next line. The package argument is null once that package is no longer active.
        screen->HandleMessage(message, nullptr, 0, gFEngine->FindActive(package));
    }

    static void TickAfter(MenuScreen *screen, const char *package, float seconds)
    {
        // Adding 0.5 rounds to the nearest unit, where the bare cast would cut a product just
        // under a whole number down by one. 0.1 s gives 400 units, 0.15 s gives 600 and 0.05 s
        // gives 200.
        TheFrameClock.RealTime4000 += (int32_t)(seconds * 4000.0f + 0.5f);
        Send(screen, package, FE_MESSAGE_TICK);
    }

    static int ShownType() { return GetGarageDisplayRide(0)->GetCarType(); }
    static bool Active(const char *package) { return gFEngine->FindActive(package) != nullptr; }

    FEngTestFiles Files;
    std::unique_ptr<LanguageTableFixture> Language;
    std::vector<int> Types;
};

TEST_F(OnlineCarLotTest, QuickBrowsingChangesTheGarageCarOnlyAFifthOfASecondAndMoreAfterTheLastMove)
{
    // Every step changes the car type; the last car is of the second type.
    FillGarage({Types[0], Types[1], Types[0], Types[1], Types[0], Types[1]}, Types[0]);
    uiOnlineCarLot *lot = OpenCarLot();
    ASSERT_NE(lot, nullptr);
    ASSERT_EQ(lot->List.Count, 6);
    EXPECT_EQ(ShownType(), Types[0]) << "the first entry shows at once";
    // Holds the online car's key set by FillGarage, for comparison once the browsing is over.
    const uint32_t selected = GarageSelection::GetSlot(0);
    // The five steps take 0.5 s together, longer than the 0.3 s delay, so the garage stays
    // unchanged only if each move restarts the wait. Steps 1, 3 and 5 land on the second type,
    // where an early hand-over would show.
    for (int step = 1; step <= 5; step++)
    {
        Send(lot, OL_CAR_LOT_PACKAGE, FE_PAD_RIGHT);
        TickAfter(lot, OL_CAR_LOT_PACKAGE, 0.1f);
        EXPECT_EQ(ShownType(), Types[0]) << "step " << step << ": the garage waits while the player browses";
    }
    // Position counts from 1: five moves from the first entry give 6, the last of six.
    EXPECT_EQ(lot->List.Position, 6);
    EXPECT_EQ(GarageSelection::GetSlot(0), selected) << "browsing the lot selects no car";
    // The last step's tick already used 400 units. This one makes 1000, still short of the 1200
    // that 0.3 s takes, and the next adds the missing 200.
    TickAfter(lot, OL_CAR_LOT_PACKAGE, 0.15f);
    EXPECT_EQ(ShownType(), Types[0]) << "0.25 s after the last move";
    TickAfter(lot, OL_CAR_LOT_PACKAGE, 0.05f);
    EXPECT_EQ(ShownType(), Types[1]) << "0.3 s after the last move the garage has the last car";
    Send(lot, OL_CAR_LOT_PACKAGE, FE_PAD_RIGHT);
    EXPECT_EQ(lot->List.Position, 6) << "nothing moves past the last car";
    EXPECT_FALSE(lot->List.IsHandOverPending()) << "and no hand-over is asked for";
}

TEST_F(OnlineCarLotTest, TheLotHidesTheFilterAndTriggerObjectsAndShowsItsBottomGroup)
{
    FillGarage({Types[0], Types[1]}, Types[0]);
    uiOnlineCarLot *lot = OpenCarLot();
    ASSERT_NE(lot, nullptr);
    Frames(3);
    for (const char *name : {"PC_FilterType", "FilterType", "PC_LTrigger_Icon", "PC_RTrigger_Icon"})
    {
        const FEObject *object = FEngFindObjectByName(OL_CAR_LOT_PACKAGE, name);
        // Stops the test if the package has no object of that name, since the next line reads its
        // flags.
        ASSERT_NE(object, nullptr) << name;
        EXPECT_NE(object->Flags & FE_OBJ_HIDDEN, 0u) << name;
    }
    const FEObject *bottom = FEngFindObjectByName(OL_CAR_LOT_PACKAGE, "BOTTOM_GROUP");
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->Flags & FE_OBJ_HIDDEN, 0u);
}

TEST_F(OnlineCarLotTest, AcceptAsksWithTheOnlineCarsTypeAndTheHighlightedCar)
{
    FillGarage({Types[0], Types[1]}, Types[0]);
    uiOnlineCarLot *lot = OpenCarLot();
    ASSERT_NE(lot, nullptr);
    // Moves off the first entry, which has the online car's own type, so the question has two
    // different names to show.
    Send(lot, OL_CAR_LOT_PACKAGE, FE_PAD_RIGHT);
    Send(lot, OL_CAR_LOT_PACKAGE, FE_PAD_ACCEPT);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    const std::string text = gFECurrentDialog.Text;
    const std::string current = GetCarNameText(Types[0]), highlighted = GetCarNameText(Types[1]);
    // With equal names both searches would find the same position, and the order check below could
    // not tell which car is named first.
    ASSERT_NE(current, highlighted);
    const size_t first = text.find(current), second = text.find(highlighted);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second) << "the online car's type first: " << text;
    EXPECT_EQ(gFECurrentDialog.Message[0], (uint32_t)OL_CAR_LOT_MSG_YES);
    EXPECT_EQ(gFECurrentDialog.Message[1], (uint32_t)OL_CAR_LOT_MSG_NO);
    EXPECT_EQ(gFECurrentDialog.BackMessage, 0xFFFFFFFFu) << "backing out of the question sends nothing";
}

TEST_F(OnlineCarLotTest, ConfirmingTheSameCarKeepsTheRecordAnotherRebuildsItBackChangesNothing)
{
    const struct
    {
        const char *What;
        // The list is first type, second type, first type. Two steps reach a different stock entry
        // of the online car's type, which counts as the same car, while one step reaches the other
        // type.
        int Steps;           // right from the first car
        uint32_t Answer;     // YES (either message) or PAD_BACK
        bool Rebuilt;
    } cases[] = {
        {"the same car confirmed", 2, OL_CAR_LOT_MSG_YES, false},
        {"another car confirmed", 1, OL_CAR_LOT_MSG_YES, true},
        {"another car confirmed by the second message", 1, OL_CAR_LOT_MSG_YES_TOO, true},
        {"another car highlighted, then back", 1, FE_PAD_BACK, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        TunedCarRecord &online = FillGarage({Types[0], Types[1], Types[0]}, Types[0]);
        // A real copy, because online refers to the live record that the lot may rebuild.
        const TunedCarRecord before = online;
        const int status = online.Status;
        uiOnlineCarLot *lot = OpenCarLot();
        ASSERT_NE(lot, nullptr);
        ASSERT_EQ(lot->ChosenCar, &online);
        for (int i = 0; i < c.Steps; i++) Send(lot, OL_CAR_LOT_PACKAGE, FE_PAD_RIGHT);
        // Read before the answer is sent, since the lot and its list are gone once the frames
        // below have run.
        const int highlighted = lot->List.Current->GetRide().GetCarType();
        // The answer goes straight to the lot without opening the question first, so this covers
        // the handling of the reply and not the dialog.
        Send(lot, OL_CAR_LOT_PACKAGE, c.Answer);
        Frames(2);
        EXPECT_FALSE(Active(OL_CAR_LOT_PACKAGE)) << "the lot has left";
        EXPECT_TRUE(Active(kCustomize)) << "back to the customisation categories";

        EXPECT_EQ(online.Key, kOnlineCarKey);
        EXPECT_EQ(online.Word1, kRaceMode) << "the race mode the car is kept for stays";
        if (c.Rebuilt)
        {
            // Built by the same call on a fresh record, so its part keys are those of a plain
            // stock car. Matching all of them also shows that the marked part has gone.
            TunedCarRecord expected;
            expected.InitFromCarType(kOnlineCarKey, TheFEDatabase.Profiles[0].Garage.FindStockCarByType(highlighted));
            EXPECT_EQ(online.GetCarTypeIndex(), highlighted);
            EXPECT_EQ(online.Status, GARAGE_CAR_STATUS_EXTRA);
            EXPECT_EQ(std::memcmp(online.Ride.PartKeys, expected.Ride.PartKeys, sizeof(expected.Ride.PartKeys)), 0)
                << "a stock car of the new type";
        }
        else
        {
            EXPECT_EQ(online.GetCarTypeIndex(), before.GetCarTypeIndex());
            EXPECT_EQ(online.Status, status);
            EXPECT_EQ(online.Ride.PartKeys[3], kMarkedPart);
            EXPECT_EQ(std::memcmp(online.Ride.PartKeys, before.Ride.PartKeys, sizeof(before.Ride.PartKeys)), 0)
                << "the record as it was";
        }
        EXPECT_EQ(GarageSelection::GetSlot(0), kOnlineCarKey) << "the online car is player 1's car again";
        EXPECT_EQ(ShownType(), online.GetCarTypeIndex()) << "and stands in the garage";
        EXPECT_EQ(TheShopSession.garageCar, &online) << "the customisation goes on with it";
        EXPECT_EQ(TheShopSession.ownedRide.GetCarType(), online.GetCarTypeIndex());
        // Closes the categories screen the lot led to, so the next case opens its lot with no
        // package left from this one.
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(OnlineCarLotTest, ALotWithoutAnOnlineCarLeavesTheGarageAlone)
{
    FillGarage({Types[0], Types[1]}, Types[0]);
    // Ends the session but leaves the tuned car in the garage, so the record is still there to be
    // checked for changes.
    TheShopSession.ExitShop();
    uiOnlineCarLot *lot = OpenCarLot();
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->ChosenCar, nullptr);
    // Highlights the other type, so a rebuild made by mistake would change the record's type and
    // be noticed.
    Send(lot, OL_CAR_LOT_PACKAGE, FE_PAD_RIGHT);
    Send(lot, OL_CAR_LOT_PACKAGE, OL_CAR_LOT_MSG_YES);
    // No frame has run since the first answer, so the lot still exists to receive this one.
    Send(lot, OL_CAR_LOT_PACKAGE, OL_CAR_LOT_MSG_YES); // a second answer while leaving does nothing
    Frames(2);
    EXPECT_FALSE(Active(OL_CAR_LOT_PACKAGE));
    const TunedCarRecord &online = TheFEDatabase.Profiles[0].Garage.TunedCars[0];
    EXPECT_EQ(online.GetCarTypeIndex(), Types[0]);
    EXPECT_EQ(online.Ride.PartKeys[3], kMarkedPart);
}

TEST_F(OnlineCarLotTest, TheCategoriesOfferTheLotOnlyWhileACarIsCustomisedOnline)
{
    InstallOnlineCarLotLinks();
    FillGarage({Types[0], Types[1]}, Types[0]);
    EXPECT_TRUE(gCustomizationLinks.IsOnlineCarLotAvailable());
    TheShopSession.ExitShop();
    EXPECT_FALSE(gCustomizationLinks.IsOnlineCarLotAvailable()) << "no car customised online";
    // Brings the session back so that the missing screen registration is the one reason left for
    // the next answer to be false.
    TheShopSession.BeginForCar(0, &TheFEDatabase.Profiles[0].Garage.TunedCars[0], false);
    FEScreenClearRegistrations();
    EXPECT_FALSE(gCustomizationLinks.IsOnlineCarLotAvailable()) << "no screen for the lot";
    // The links are global and the fixture's TearDown does not reset them, so this test does it.
    ResetCustomizationLinks();
}

// Adds a track table and an open game room beneath the viewers. The room is pushed first because a
// viewer takes input from it and reports back to it.
class OnlineViewerTest : public OnlineCarLotTest
{
  protected:
    void SetUp() override
    {
        OnlineCarLotTest::SetUp();
        InitQueuedFiles();
        InitResourceFiles();
        // Two circuits the online game lists.
        ViewTracks = {MakeTrack(4021), MakeTrack(4177)};
        // The table points into the vector's storage, so ViewTracks must not be resized or
        // reassigned after this without setting the pointer again.
        TrackInfoTable = ViewTracks.data();
        TrackInfoCount = (int)ViewTracks.size();
        // Treats each track as unlocked, so the player's progress cannot keep a test track out of
        // the list.
        gQRTrackSelectLinks.IsTrackUnlockedByEvents = [](int, int) { return true; };
        TheFEDatabase.User.OnlineRaceKind = 0;
        ASSERT_TRUE(FEngPushPackage(OL_GAME_ROOM_PC_PACKAGE, nullptr, 0xFF, nullptr));
        Frames(1);
        // Drops whatever the room heard while it was opening.
        sRoomHeard.clear();
    }
    void TearDown() override
    {
        // The base closes the packages and the engine first. The track links and resource files go
        // after that, when no open screen can still use them.
        OnlineCarLotTest::TearDown();
        ResetQRTrackSelectLinks();
        ClearResourceFiles();
    }
    static TrackInfo MakeTrack(int number)
    {
        // Fields not set below are zero.
        TrackInfo t = {};
        t.TrackNumber = (int16_t)number;
        t.Flags = 0x1;
        t.RouteLength = 2000;
        return t;
    }
    static uint32_t RoomInput()
    {
        FEPackage *room = gFEngine->FindActive(OL_GAME_ROOM_PC_PACKAGE);
        // 0xDEAD equals neither 0 nor 255, the two masks the tests expect, so a room that is not
        // active fails both checks.
        return room != nullptr ? room->InputMasks[0] : 0xDEADu;
    }
    std::vector<TrackInfo> ViewTracks;
};

TEST_F(OnlineViewerTest, BackClosesAViewerOnlyAfterItsAnimationAndThenTellsTheRoom)
{
    const struct
    {
        const char *Package;
        uint32_t Closed;
    } viewers[] = {{OL_VIEW_CAR_PACKAGE, OL_GAME_ROOM_MSG_CAR_VIEWER_CLOSED},
                   {OL_VIEW_TRACK_PACKAGE, OL_GAME_ROOM_MSG_TRACK_VIEWER_CLOSED}};
    FillGarage({Types[0], Types[1]}, Types[1]);
    RideInfo opponent;
    opponent.Init(Types[1], 1, 0, 0);
    gOnlineViewedCar = &opponent;
    TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    for (const auto &v : viewers)
    {
        SCOPED_TRACE(v.Package);
        // Each viewer is judged on its own messages: the first one's closing message would
        // otherwise still be in the list for the second.
        sRoomHeard.clear();
        ASSERT_TRUE(FEngPushPackage(v.Package, nullptr, 0xFF, nullptr));
        Frames(1);
        FEPackage *package = gFEngine->FindActive(v.Package);
        ASSERT_NE(package, nullptr);
        ASSERT_NE(package->Data, nullptr);
        MenuScreen *viewer = package->Data->Screen;
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(RoomInput(), 0u) << "the room takes no input under the viewer";
        Send(viewer, v.Package, FE_MESSAGE_INIT_COMPLETE);
        Send(viewer, v.Package, FE_PAD_BACK);
        EXPECT_TRUE(FEngIsScriptRunning(v.Package, OL_VIEWER_DIM_OBJECT, "FORWARD")) << "the closing animation";
        // A tick before EXIT_COMPLETE must not close the viewer, so being told to go back is not
        // enough by itself.
        Send(viewer, v.Package, FE_MESSAGE_TICK);
        Frames(1);
        EXPECT_TRUE(Active(v.Package)) << "still open while the animation runs";
        EXPECT_TRUE(sRoomHeard.empty());
        // Sent by hand in place of waiting for the animation to end. The tick after it gives the
        // viewer its chance to close.
        Send(viewer, v.Package, OL_MSG_EXIT_COMPLETE);
        Send(viewer, v.Package, FE_MESSAGE_TICK);
        Frames(1);
        EXPECT_FALSE(Active(v.Package)) << "closed after EXIT_COMPLETE";
        // Compares the whole list, so the room must hear the closing message exactly once and
        // nothing else besides ticks.
        EXPECT_EQ(sRoomHeard, std::vector<uint32_t>{v.Closed});
        // 255 is the 0xFF the room was pushed with, so the viewer has put the earlier mask back.
        EXPECT_EQ(RoomInput(), 255u) << "the room takes input again";
    }
}

TEST_F(OnlineViewerTest, TheCarViewerShowsTheViewedCarAndItsRatings)
{
    // The player's car is of the first type and the opponent's of the second, so the garage check
    // below cannot pass on the player's own car.
    FillGarage({Types[0], Types[1]}, Types[0]);
    RideInfo opponent;
    opponent.Init(Types[1], 1, 0, 0);
    gOnlineViewedCar = &opponent;
    ASSERT_TRUE(FEngPushPackage(OL_VIEW_CAR_PACKAGE, nullptr, 0xFF, nullptr));
    Frames(1);
    FEPackage *package = gFEngine->FindActive(OL_VIEW_CAR_PACKAGE);
    ASSERT_NE(package, nullptr);
    uiOnlineViewCar *viewer = static_cast<uiOnlineViewCar *>(package->Data->Screen);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(ShownType(), Types[1]) << "the opponent's car in the garage";
    // The expected ratings come from the opponent's ride itself, so the test holds whatever car
    // types the demo data supplies.
    const float acceleration = opponent.GetPerformance().GetAccelerationRating();
    const float handling = opponent.GetPerformance().GetHandlingRating();
    EXPECT_FLOAT_EQ(viewer->Ratings[0].Value, acceleration);
    EXPECT_FLOAT_EQ(viewer->Ratings[2].Value, handling);
    EXPECT_EQ(viewer->HelpLabel, (uint32_t)OL_VIEWER_ARGUMENT);
}

TEST_F(OnlineViewerTest, TheTrackViewerShowsTheRoomsTrackAndLeavesItAlone)
{
    for (int gameMode : {(int)GAME_MODE_ONLINE, (int)GAME_MODE_ONLINE_LOBBY})
    {
        SCOPED_TRACE(gameMode);
        TheFEDatabase.GameMode = gameMode;
        // The second track in the table, so a viewer that simply took the first entry, 4021, would
        // fail.
        TheFEDatabase.User.OnlineTrack = 4177;
        TheFEDatabase.User.OnlineDirection = 1;
        ASSERT_TRUE(FEngPushPackage(OL_VIEW_TRACK_PACKAGE, nullptr, 0xFF, nullptr));
        Frames(1);
        FEPackage *package = gFEngine->FindActive(OL_VIEW_TRACK_PACKAGE);
        ASSERT_NE(package, nullptr);
        uiOnlineViewTrack *viewer = static_cast<uiOnlineViewTrack *>(package->Data->Screen);
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(viewer->Current, nullptr);
        EXPECT_EQ(viewer->Current->Track->TrackNumber, 4177);
        EXPECT_EQ(viewer->RememberedTrack, 4177);
        // With two tracks listed, a viewer that browsed would move to 4021 here. Accept follows to
        // show that it does not write a choice back either.
        Send(viewer, OL_VIEW_TRACK_PACKAGE, FE_PAD_LEFT);
        Send(viewer, OL_VIEW_TRACK_PACKAGE, FE_PAD_ACCEPT);
        EXPECT_EQ(viewer->Current->Track->TrackNumber, 4177) << "the viewer does not browse";
        EXPECT_EQ(TheFEDatabase.User.OnlineTrack, 4177) << "the room's track stays";
        EXPECT_EQ(TheFEDatabase.User.OnlineDirection, 1);
        // Closed before the next game mode so that the second round gets a new screen, which has
        // to find the track again.
        FEngPopPackage(OL_VIEW_TRACK_PACKAGE);
        Frames(1);
    }
}

} // namespace
