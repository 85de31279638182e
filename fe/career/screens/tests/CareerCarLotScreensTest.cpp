// The career's car dealership and the crib's car select over the demo cars: a car type held back
// by an uncompleted unlocking event is not listed; answering no keeps the same car; confirming
// selects the car and launches free roam on track 4000; back without a car in the first career
// slot is refused. The crib's car select shows locked second and third slots as locked discs (the
// showroom turns to a disc with the LOCK model and no car), and confirming the slot of the current
// car only shows a message.
#include "carrender/ShowroomCars.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/tests/GarageStockCars.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/UICareerCarLot.h"
#include "fe/career/screens/UICareerCribCarSelect.h"
#include "fe/garage/GarageCarLoader.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One key ties three things together: the event record, the unlock record of the second car type,
// and the save entry a test later marks completed. All three must use it, or the car is either
// never held back or never released.
const uint32_t kUnlockEvent = 0xE7E7u;

// Every test starts from a garage of three stock cars, a database with one event and one car
// unlock, and a fresh career whose current car is the first career slot's. Bytes is a member
// because Unload in TearDown needs the address that Load was given.
class CareerCarLotTest : public launchtest::LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        InitFrontEndEngine();
        FEResetDialogs();
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{CAREER_CAR_LOT_PACKAGE, CreateCareerCarLot},
                                    {CAREER_CRIB_CAR_SELECT_PACKAGE, CreateCareerCribCarSelect}};
        // The row count is passed by hand, so a row added to the array needs it raised too.
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
        Files.Add(DemoFrontEndPackageDesc(CAREER_CAR_LOT_PACKAGE));
        Files.Add(DemoFrontEndPackageDesc(CAREER_CRIB_CAR_SELECT_PACKAGE));
        Files.Write(AddDemoDialogPackages);
        // This clock counts 4000 ticks a second, so the tests begin one second in, not at zero.
        TheFrameClock.RealTime4000 = 4000;
        // Stops at the third match, so Types holds ascending type indices. The stock cars made
        // from them get the keys 100, 101 and 102 that the tests look for.
        for (int t = 0; t < CAR_TYPE_COUNT && Types.size() < 3; t++)
        {
            const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
            // The null check has to come first, because the other conditions read through the
            // pointer.
            if (type == nullptr || type->Name[0] == '\0' || type->IsTraffic() || (type->FrontEndFlags & 2) == 0)
                continue;
            Types.push_back(t);
        }
        ASSERT_EQ(Types.size(), 3u) << "three demo car types the dealer can sell";
        // The second car type waits for an event the career has not won.
        CareerEventRecord event = {};
        event.Key = kUnlockEvent;
        const std::vector<CareerEventRecord> events = {event};
        // Both event keys of the record name the same event, so completing that single event is
        // enough to release the second car type.
        const std::vector<CarUnlockRecord> unlocks = {
            {GetCarTypeInfoByIndex(Types[1])->Key, {kUnlockEvent, kUnlockEvent}}};
        PassFirstCareerDatabase();
        ChunkWriter w;
        w.BeginChunk(BCHUNK_CAREER_DATABASE);
        AddCareerTable(w, BCHUNK_CAREER_EVENTS, events);
        AddCareerTable(w, BCHUNK_CAREER_CAR_UNLOCKS, unlocks);
        w.EndChunk();
        // The bytes are taken after EndChunk has closed the outer chunk. The vector must not be
        // resized afterwards, since Load and Unload are both given its data pointer.
        Bytes = w.Bytes().Bytes();
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)Bytes.data()));
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);

        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        FillStockCars(garage, Types);
        garage.InitCareerSlots();
        garage.LinkCars();
        // The key is read only once InitCareerSlots and LinkCars have run, so the career's current
        // car names a slot that has been set up.
        TheCareerSaveData.SetCurrentCareerCar(garage.CareerCars[0].Key);
        // Zero stands for nothing chosen, so the 102 seen later can only come from confirming a
        // car in the lot.
        GarageSelection::SetSlot(0, 0);
    }
    void TearDown() override
    {
        PopGarage();
        ResetGarageCarLoaderOps();
        GarageCarLoader::ResetDeferred();
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        CareerDatabase::Unload((bChunk *)Bytes.data());
        TheCareerSaveData = CareerSaveData();
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        TheFEDatabase.FreeSaveSnapshot();
        LaunchTest::TearDown();
    }
    // Runs one frame after the push, then sends the init message straight to the screen. The cast
    // gives null when the package has no screen or one of another class, so callers check the
    // pointer before using it.
    template <typename Screen> Screen *Open(const char *package)
    {
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 0xFF, nullptr));
        Frames(1);
        Screen *screen = dynamic_cast<Screen *>(FEngFindMenuScreen(package));
        if (screen != nullptr)
            screen->NotificationMessage(FE_MESSAGE_INIT_COMPLETE, nullptr, 1, nullptr);
        return screen;
    }
    // Only TimeStep is set here; RealTime4000 stands still, so a test that waits for a delay in
    // ticks has to move that clock itself.
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
        {
            TheFrameClock.TimeStep = 0.01f;
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }

    std::vector<int> Types;
    std::vector<uint8_t> Bytes;
    FEngTestFiles Files;
};

TEST_F(CareerCarLotTest, ACarTypeHeldBackByAnUncompletedEventIsNotListed)
{
    UICareerCarLot *lot = Open<UICareerCarLot>(CAREER_CAR_LOT_PACKAGE);
    ASSERT_NE(lot, nullptr);
    ASSERT_EQ(lot->List.Count, 2);
    // At counts from 1. Of the keys 100, 101 and 102 the middle one is held back, so the two
    // entries are 100 and 102.
    EXPECT_EQ(lot->List.At(1)->CarKey, 100);
    EXPECT_EQ(lot->List.At(2)->CarKey, 102) << "the second type waits for its event";
    // The lot is closed and opened again so that its list is built anew after the event has been
    // completed.
    FEngPopPackage(CAREER_CAR_LOT_PACKAGE);
    Frames(1);

    TheCareerSaveData.FindOrAddEventEntry(kUnlockEvent)->ProgressState = CAREER_PROGRESS_COMPLETED;
    lot = Open<UICareerCarLot>(CAREER_CAR_LOT_PACKAGE);
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->List.Count, 3) << "won: listed";
}

TEST_F(CareerCarLotTest, NoKeepsTheCarAndYesSelectsItAndDrivesOffToFreeRoamOnTrack4000)
{
    UICareerCarLot *lot = Open<UICareerCarLot>(CAREER_CAR_LOT_PACKAGE);
    ASSERT_NE(lot, nullptr);
    // A single step goes from 100 to 102, because 101 is not in the list.
    lot->NotificationMessage(FE_PAD_RIGHT, nullptr, 1, nullptr);
    ASSERT_EQ(lot->List.Current->CarKey, 102);
    lot->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(gFECurrentDialog.Message[0], CAR_LOT_MSG_YES);
    EXPECT_EQ(lot->backAllowed, 0) << "no back while the question is up";
    // The answer is sent directly to the screen, in place of the dialog's button.
    lot->NotificationMessage(CAR_LOT_MSG_NO, nullptr, 1, nullptr);
    EXPECT_EQ(lot->List.Current->CarKey, 102) << "the same car";
    EXPECT_EQ(lot->lotMode, CAR_LOT_MODE_CONFIRM);
    EXPECT_EQ(lot->backAllowed, 1);
    EXPECT_EQ(GarageSelection::GetSlot(0), 0u) << "nothing chosen";
    EXPECT_EQ(launchtest::gUnloads, 0);

    lot->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
    lot->NotificationMessage(CAR_LOT_MSG_YES, nullptr, 1, nullptr);
    EXPECT_EQ(GarageSelection::GetSlot(0), 102u);
    EXPECT_EQ(lot->chosenCarKey, 102);
    EXPECT_EQ(lot->lotMode, CAR_LOT_MODE_DONE);
    // The choice is checked above before any frame has run; the race settings and the unloading of
    // the front end are checked after two frames.
    Frames(2);
    EXPECT_EQ(TheFEDatabase.GetRaceType(), RACE_KIND_FREE_ROAM);
    EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetTrackSettings().GetTrackNumber(), CAR_LOT_FREE_ROAM_TRACK);
    // The race has no event of its own here: the event id is expected to hold the track number.
    EXPECT_EQ(TheRaceParameters.EventId, CAR_LOT_FREE_ROAM_TRACK);
    EXPECT_EQ(launchtest::gUnloads, 1) << "the front end goes";
}

TEST_F(CareerCarLotTest, BackWithoutACarInTheFirstCareerSlotIsRefused)
{
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    garage.CareerCars[0].Ride.CarTypeKey = 0; // the first slot holds no car
    UICareerCarLot *lot = Open<UICareerCarLot>(CAREER_CAR_LOT_PACKAGE);
    ASSERT_NE(lot, nullptr);
    lot->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(gFECurrentDialog.ButtonCount, 1) << "a notice, no way out";
    // A notice with one button keeps its message at index 2, while the two-button question further
    // down has its first answer at index 0.
    EXPECT_EQ(gFECurrentDialog.Message[2], CAR_LOT_MSG_OK);
    lot->NotificationMessage(CAR_LOT_MSG_OK, nullptr, 1, nullptr);
    EXPECT_TRUE(FEngIsPackageActive(CAREER_CAR_LOT_PACKAGE));
    EXPECT_EQ(launchtest::gUnloads, 0);

    // The first slot gets its car back while the lot stays open, so the second press shows that
    // back looks at the garage when it is pressed, not when the screen was built.
    garage.InitCareerSlots();
    // Clears the earlier notice, so that a nonzero handle below can only belong to a new dialog.
    FEResetDialogs();
    lot->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(gFECurrentDialog.ButtonCount, 2) << "with a car: leave for the test track?";
    EXPECT_EQ(gFECurrentDialog.Message[0], CAR_LOT_MSG_TEST_TRACK);
}

// The showroom the car select opens behind it, its cars loaded as soon as they are asked for.
static void LoadShowroomCarsAtOnce()
{
    RegisterGarageScreens();
    // Handles start at 1 and rise with each request. Together with IsLoaded answering true at
    // once, the showroom never has to wait for a car.
    gGarageCarLoaderOps.QueueAndStart = [](const RideInfo *) {
        static int handle = 0;
        return ++handle;
    };
    gGarageCarLoaderOps.IsLoaded = [](int) { return true; };
    gGarageCarLoaderOps.Release = [](int) {};
    GarageCarLoader::ResetDeferred();
}

// Updates the showroom alone in steps of 1/60 s, without front-end frames; one second makes 60
// updates.
static void RunShowroom(GarageMainScreen *garage, float seconds)
{
    for (int i = 0; i < (int)(seconds * 60.0f); i++)
        garage->Update(1.0f / 60.0f);
}

TEST_F(CareerCarLotTest, TheCribShowsLockedSlotsAndConfirmingTheCurrentCarOnlyTellsSo)
{
    // Has to come before Open, because opening the car select brings up the showroom, which needs
    // its screens registered and the loader functions in place.
    LoadShowroomCarsAtOnce();
    UICareerCribCarSelect *select = Open<UICareerCribCarSelect>(CAREER_CRIB_CAR_SELECT_PACKAGE);
    ASSERT_NE(select, nullptr);
    GarageMainScreen *garage = FindGarageScreen(0);
    ASSERT_NE(garage, nullptr) << "the car select brings the showroom up";
    RunShowroom(garage, 1.0f);
    ASSERT_EQ(garage->CarLoader->GetShown().GetCarType(), Types[0]) << "the career car on its disc";
    EXPECT_EQ(garage->LockShown, 0);
    EXPECT_TRUE(garage->Renderers[garage->ActiveRenderer].Car->Visible);
    ASSERT_EQ(select->Count, 5);
    EXPECT_EQ(select->Slots[0].slotEmpty, 0) << "the first slot has the career car";
    // Slots counts from 0 while Position counts from 1, so indices 1 and 2 are the second and
    // third slots.
    for (int i = 1; i < 3; i++)
        EXPECT_EQ(select->Slots[i].slotLocked, 1) << "slot " << i;
    FEResetDialogs();
    select->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(gFECurrentDialog.ButtonCount, 1) << "the current car: a message only";
    const uint32_t current = TheCareerSaveData.CareerCarSlot;

    // Position starts at 1, so the two passes stand on positions 2 and 3, both locked.
    for (int step = 1; step <= 2; step++)
    {
        select->NotificationMessage(FE_PAD_RIGHT, nullptr, 1, nullptr);
        EXPECT_EQ(select->Position, step + 1);
        // A step reaches the showroom only after a delay. The clock is moved by exactly that
        // delay, and the tick message then hands the step over.
        TheFrameClock.RealTime4000 += CAR_SELECT_HANDOVER_TICKS;
        select->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
        EXPECT_EQ(select->StepPending, 0) << "the garage got the locked disc";
        RunShowroom(garage, 1.0f);
        EXPECT_EQ(garage->CarouselState, GARAGE_CAROUSEL_WAITING) << "slot " << step;
        EXPECT_EQ(garage->LockShown, 1) << "slot " << step;
        EXPECT_FALSE(garage->Renderers[garage->ActiveRenderer].Car->Visible) << "no car on a locked disc";
        const GarageLockMarker &lock = garage->LockMarkers[garage->ActiveLockMarker];
        EXPECT_TRUE(lock.Shown) << "the LOCK model stands on the front disc";
        EXPECT_EQ(lock.Disc, garage->CurrentDisc);
        // There are two lock markers, and XOR with 1 turns the index of one into the other: 0
        // gives 1 and 1 gives 0.
        EXPECT_FALSE(garage->LockMarkers[garage->ActiveLockMarker ^ 1].Shown) << "the turned-away lock goes";
        // Without this the button count could still be that of the dialog from the previous
        // accept.
        FEResetDialogs();
        select->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
        EXPECT_EQ(gFECurrentDialog.ButtonCount, 1) << "a locked slot is not chosen";
    }
    EXPECT_EQ(TheCareerSaveData.CareerCarSlot, current);
}

} // namespace
