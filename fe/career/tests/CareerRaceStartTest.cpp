// What the career keeps when a race starts or the player leaves it (the player car's position,
// the engaged event and task), and its stage and career-car answers.
#include "fe/career/CareerSaveData.h"

#include "cars/ride/DriverInfo.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerRaceResults.h"
#include "feng/FEDatabase.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Drives the career's race-boundary calls against the global TheCareerSaveData and checks what
// survives each one. The fixture places a player car in gPlayers, engages an event and a task,
// sets TheRaceParameters.GameMode and then makes the call, because the mode decides whether the
// car's position is stored. The later tests need no car and check the stage, career-car and flag
// answers. This key ties the engaged task to its event entry, so dropping the task can be seen in
// both places.
const uint32_t kTargetKey = 0x7A7Au;

class CareerRaceStartTest : public ::testing::Test
{
  protected:
    // The save data is a global shared by the tests, so it is replaced whole first, and Reset then
    // supplies the fresh-career values, such as the start position that PositionIs is later
    // compared with.
    void SetUp() override
    {
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        Task.ShowcaseKey = kTargetKey;
    }
    // Runs before the fixture's members are destroyed, so the globals let go of Event, Task and
    // the player while those objects still exist.
    void TearDown() override
    {
        gPlayers[0] = nullptr;
        gPlayerCount = 0;
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheCareerSaveData = CareerSaveData();
    }

    // The player's car at (x, y, z) with a heading, as player 0.
    void PlacePlayerCar(float x, float y, float z, int heading)
    {
        Driver.reset(new DriverInfo(0, RACE_DRIVER_HUMAN, nullptr, "P", 0, 0));
        const bVector3 at(x, y, z);
        PlayerCar.reset(new Car(Driver.get(), &at, heading, 0.0f));
        ThePlayer.reset(new Player(0, 0));
        ThePlayer->car = PlayerCar.get();
        gPlayers[0] = ThePlayer.get();
        gPlayerCount = 1;
    }
    // An engaged event, a running career race and an engaged task whose target is offered.
    void EngageAll()
    {
        CareerSaveData &s = TheCareerSaveData;
        s.EngagedEvent = &Event;
        s.Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 1;
        s.Engage.Task = &Task;
        s.Engage.State = 1;
        // The entry has to be added after any Reset, which empties the entry table. On an empty
        // table the add cannot be refused, so the result is used without a null check.
        s.FindOrAddEventEntry(kTargetKey)->OfferState = CAREER_OFFER_OPEN;
        // Reset leaves this at 1, so it is cleared here to let a test see whether the call under
        // test set it.
        s.PositionValid = 0;
    }
    // Exact float comparison works because the test coordinates have exact binary forms and are
    // expected back unchanged.
    bool PositionIs(float x, float y, float z, uint16_t heading)
    {
        const CareerSaveData &s = TheCareerSaveData;
        return s.Position[0] == x && s.Position[1] == y && s.Position[2] == z && s.Heading == heading;
    }
    // Needs an entry for kTargetKey, which EngageAll adds; without one FindEventEntry returns null
    // and this would dereference it.
    bool TaskDropped()
    {
        const CareerSaveData &s = TheCareerSaveData;
        return s.Engage.Task == nullptr && s.Engage.State == 0 &&
               s.FindEventEntry(kTargetKey)->OfferState == CAREER_OFFER_NONE;
    }

    CareerEventRecord Event{};
    CareerTaskRecord Task{};
    // Members are destroyed in reverse order: the player goes before the car it points to, and the
    // car before the driver it was built with.
    std::unique_ptr<DriverInfo> Driver;
    std::unique_ptr<Car> PlayerCar;
    std::unique_ptr<Player> ThePlayer;
};

TEST_F(CareerRaceStartTest, SavePositionKeepsThePlayerCarsPlaceAndNothingWithoutACar)
{
    CareerSaveData &s = TheCareerSaveData;
    s.PositionValid = 0;
    s.SavePosition();
    EXPECT_EQ(s.PositionValid, 0) << "no player car";
    // With no car the position is still the one Reset gives, (-926, 408, 0) with heading 0x8000.
    EXPECT_TRUE(PositionIs(-926.0f, 408.0f, 0.0f, 0x8000));

    PlacePlayerCar(12.5f, -40.0f, 3.0f, 0x1234);
    s.SavePosition();
    EXPECT_EQ(s.PositionValid, 1);
    EXPECT_TRUE(PositionIs(12.5f, -40.0f, 3.0f, 0x1234));
}

TEST_F(CareerRaceStartTest, ARaceStartClearsTheEngagedEventAndKeepsThePositionOnlyInAGetAway)
{
    PlacePlayerCar(7.0f, 8.0f, 9.0f, 0x4000);
    struct Case
    {
        int mode;
        bool stored;
    } cases[] = {{RACE_MODE_RACE, false}, {RACE_MODE_FREE_ROAM, false}, {RACE_MODE_GET_AWAY, true}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Puts the start position back, so a position stored in one round cannot pass for one
        // stored in the next.
        TheCareerSaveData.Reset(false);
        EngageAll();
        TheRaceParameters.GameMode = c.mode;
        TheCareerSaveData.OnRaceStart();
        const CareerSaveData &s = TheCareerSaveData;
        EXPECT_EQ(s.EngagedEvent, nullptr);
        EXPECT_FALSE(s.Entrants.IsRaceRunning());
        // PositionValid becomes 1 in all three modes, even where the car's position is not copied;
        // the flag alone doesn't show that the car's place was stored.
        EXPECT_EQ(s.PositionValid, 1);
        EXPECT_EQ(PositionIs(7.0f, 8.0f, 9.0f, 0x4000), c.stored);
        EXPECT_EQ(s.Engage.Task, &Task) << "a race start keeps the task";
    }
}

TEST_F(CareerRaceStartTest, LeavingTheCareerDropsTheTaskAndKeepsTheFreeRoamPosition)
{
    PlacePlayerCar(7.0f, 8.0f, 9.0f, 0x4000);
    for (int mode : {RACE_MODE_RACE, RACE_MODE_FREE_ROAM})
    {
        SCOPED_TRACE(mode);
        TheCareerSaveData.Reset(false);
        EngageAll();
        TheRaceParameters.GameMode = mode;
        // Unlike OnRaceStart, this drops the task and leaves the engaged event in place, and it
        // stores the car's position in free roam rather than in a get-away.
        TheCareerSaveData.OnLeaveCareer();
        EXPECT_EQ(TheCareerSaveData.PositionValid, 1);
        EXPECT_TRUE(TaskDropped());
        EXPECT_EQ(PositionIs(7.0f, 8.0f, 9.0f, 0x4000), mode == RACE_MODE_FREE_ROAM);
        EXPECT_EQ(TheCareerSaveData.EngagedEvent, &Event) << "leaving keeps the event";
    }
}

TEST_F(CareerRaceStartTest, APauseExitStoresThePositionAndEndsTheCareerRace)
{
    PlacePlayerCar(1.0f, 2.0f, 3.0f, 0x0100);
    EngageAll();
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    // In free roam a pause exit does the work of both other calls: it clears the event and the
    // running race, and it also drops the task and stores the position.
    TheCareerSaveData.OnPauseExit();
    const CareerSaveData &s = TheCareerSaveData;
    EXPECT_EQ(s.PauseExitStored, 1);
    EXPECT_EQ(s.EngagedEvent, nullptr);
    EXPECT_FALSE(s.Entrants.IsRaceRunning());
    EXPECT_TRUE(TaskDropped());
    EXPECT_TRUE(PositionIs(1.0f, 2.0f, 3.0f, 0x0100));
    EXPECT_EQ(s.PositionValid, 1);

    TheCareerSaveData.Reset(false);
    EngageAll();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    TheCareerSaveData.OnPauseExit();
    // The reference s still names the global, so it shows the second exit. The 0 is the one
    // EngageAll wrote after the Reset.
    EXPECT_EQ(s.PositionValid, 0) << "outside free roam nothing is stored";
    EXPECT_TRUE(TaskDropped());
}

TEST_F(CareerRaceStartTest, ATaskWithoutAnEntryForItsTargetIsStillDropped)
{
    TheCareerSaveData.Engage.Task = &Task;
    TheCareerSaveData.Engage.State = 2;
    TheCareerSaveData.DropEngagedTask();
    EXPECT_EQ(TheCareerSaveData.Engage.Task, nullptr);
    EXPECT_EQ(TheCareerSaveData.Engage.State, 0);
    // Dropping looks the target up without adding it, so the table gains no entry for a task that
    // never had one.
    EXPECT_EQ(TheCareerSaveData.FindEventEntry(kTargetKey), nullptr);
}

TEST_F(CareerRaceStartTest, TheProgramsExitDestroysTheEntrants)
{
    CareerEventRecord event{};
    event.ExtraEntrantCount = 2;
    TheCareerSaveData.Entrants.Setup(&event);
    // Two extra entrants give three in all. The assert makes sure there is something to destroy,
    // or the zero below would prove nothing.
    ASSERT_EQ(TheCareerSaveData.Entrants.EntrantCount, 3);
    CareerSaveData::DestroyGlobal();
    EXPECT_EQ(TheCareerSaveData.Entrants.EntrantCount, 0);
    EXPECT_EQ(TheCareerSaveData.Entrants.GetEntrant(0), nullptr);
}

TEST_F(CareerRaceStartTest, FreeRoamIsRaceType0)
{
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    EXPECT_TRUE(IsRaceType0());
    TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
    EXPECT_FALSE(IsRaceType0());
}

TEST_F(CareerRaceStartTest, StageAnswersStayWithinTheEightStages)
{
    CareerSaveData &s = TheCareerSaveData;
    CareerStageRecord record{};
    record.BonusCash = 1500;
    s.Stages[2].Stage = &record;
    s.Stages[2].Complete = 1;
    EXPECT_TRUE(s.GetStageCompleteFlag(2));
    EXPECT_FALSE(s.GetStageCompleteFlag(3));
    EXPECT_EQ(s.GetStageBonusCash(2), 1500);
    EXPECT_EQ(s.GetStageBonusCash(3), 0) << "no stage record";
    // Valid stages are 0 to 7, so -1 and 8 are the nearest values outside on either side; they
    // answer false and 0 instead of indexing the stage array.
    for (int outside : {-1, 8, 1000})
    {
        EXPECT_FALSE(s.GetStageCompleteFlag(outside));
        EXPECT_EQ(s.GetStageBonusCash(outside), 0);
    }
}

TEST_F(CareerRaceStartTest, TheStagesZEZRewardIsItsFirstZEZRaceInTableOrder)
{
    PassFirstCareerDatabase();
    std::vector<CareerEventRecord> events(4);
    const struct
    {
        // For stage 2 the first row fails on its class and the second on its stage, so the third
        // gives 700 and the fourth's 900 is never reached. Stage 3 has no row and answers 0.
        int eventClass, stage, cash;
    } rows[] = {{CAREER_EVENT_REGULAR, 2, 300}, {CAREER_EVENT_ZEZ, 1, 500}, {CAREER_EVENT_ZEZ, 2, 700},
                {CAREER_EVENT_ZEZ, 2, 900}};
    for (int i = 0; i < 4; i++)
    {
        events[i].Key = 0x100u + i;
        events[i].EventClass = (uint8_t)rows[i].eventClass;
        events[i].Stage = (uint8_t)rows[i].stage;
        events[i].CashReward = rows[i].cash;
    }
    ChunkWriter w;
    w.BeginChunk(BCHUNK_CAREER_DATABASE);
    AddCareerTable(w, BCHUNK_CAREER_EVENTS, events);
    w.EndChunk();
    // This buffer has to stay alive and unmoved until Unload, which is given the same chunk
    // pointer as Load.
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    ASSERT_TRUE(CareerDatabase::Load((bChunk *)bytes.data()));
    EXPECT_EQ(TheCareerSaveData.GetStageZEZReward(2), 700);
    EXPECT_EQ(TheCareerSaveData.GetStageZEZReward(1), 500);
    EXPECT_EQ(TheCareerSaveData.GetStageZEZReward(3), 0);
    CareerDatabase::Unload((bChunk *)bytes.data());
}

TEST_F(CareerRaceStartTest, ClearedFlagsAreCountedAndTheCareerCarKeyIsKept)
{
    CareerSaveData &s = TheCareerSaveData;
    EXPECT_EQ(s.CountClearedFlags(), 0) << "all set after a reset";
    // The first and last of the sixteen flags are cleared, so a count that skipped either end
    // would not reach 2.
    s.StageFlags[0] = 0;
    s.StageFlags[15] = 0;
    EXPECT_EQ(s.CountClearedFlags(), 2);

    s.SetCurrentCareerCar(0xCAFEu);
    EXPECT_EQ(s.CareerFlags[1], 1);
    // The slot keeps the car's key, not an index. The key is stored even when no career car
    // matches it, and the lookup then answers null.
    EXPECT_EQ(s.CareerCarSlot, 0xCAFEu);
    EXPECT_EQ(s.GetCurrentCareerCar(), nullptr) << "no career car has the key";
}

} // namespace
