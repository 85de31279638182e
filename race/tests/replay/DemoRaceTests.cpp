// A race on the demo circuit: four cars moved along the track at steady
// speeds from the markers' grid race two laps through the countdown, the
// timing lines and the ranking; their laps, splits, places and result records
// come out as the speeds say, and a second run gives the same results.
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "cars/ride/DriverInfo.h"
#include "physics/PhysicsWorldLinks.h"
#include "race/rules/RacerInfo.h"
#include "race/rules/StartingGrid.h"
#include "race/rules/TimeAroundTrackTable.h"
#include "platform/Input.h"
#include "race/replay/JoystickEventPump.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/RaceReplayLinks.h"
#include "race/replay/ReplayManager.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "race/tests/RaceRulesTestSupport.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/roads/RoadNetwork.h"
#include "world/sections/TopologySectionTable.h"
#include "base/StringHash.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// What a racer ended with: its result record and its splits.
struct RacerOutcome
{
    RacerInfo Info;
    int32_t Split[RACE_MAX_LINES];
    bool operator==(const RacerOutcome &o) const
    {
        return memcmp(&Info, &o.Info, sizeof(Info)) == 0 && memcmp(Split, o.Split, sizeof(Split)) == 0;
    }
};

static const float kSpeeds[4] = {30.0f, 31.0f, 32.0f, 33.0f};
static const float kFrame = 1.0f / 60.0f;

class DemoRaceTest : public ::testing::Test
{
  protected:
    LoadedTrees Trees;

    void SetUp() override
    {
        racetest::RegisterTestControllers();
        InstallPhysicsWorldLinks();
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        for (const std::vector<uint8_t> &data : BuildDemoTrackLoadSet(true))
            Load(data);
        ASSERT_TRUE(TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false));
        BuildRoadNetwork(DEMO_TRACK_NUMBER);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheRaceParameters.LapCount = 2;
    }

    void TearDown() override
    {
        TheRaceParameters.SetDefaults();
        EXPECT_TRUE(Trees.UnloadAll());
        FreeTrackPolygonTable();
        ClearWorldEvents();
    }

    void Load(const std::vector<uint8_t> &tree)
    {
        ASSERT_TRUE(Trees.Load(tree));
    }

    // The car on the centre line at a track distance, moved sideways as on its grid slot.
    static void Put(Car *car, float distance, float lateral, float speed)
    {
        float d = std::fmod(distance, DEMO_TRACK_LENGTH);
        if (d < 0.0f)
            d += DEMO_TRACK_LENGTH;
        const bVector2 p = GetDemoTrackPoint(d, lateral);
        car->Body.position = bVector3(p.x, p.y, 0.0f);
        car->Body.speed = speed;
        car->RoadPosition.Update(p);
    }

    // One race: the grid, the countdown with the cars held, then every car at
    // its speed until all have finished.
    std::vector<RacerOutcome> Run()
    {
        gWorldTime.Reset();
        gWorldTime.TimeStep = kFrame;
        std::vector<std::unique_ptr<DriverInfo>> drivers;
        std::unique_ptr<World> world(new World);
        CarStartPosition grid[GRID_SLOTS];
        GetStartingPositions(grid);
        std::vector<Car *> cars;
        float lateral[4];
        for (int i = 0; i < 4; i++)
        {
            drivers.emplace_back(new DriverInfo(i, DRIVER_KIND_RACER, nullptr, "CPU", 0, 0));
            cars.push_back(world->AddCar(&grid[i], drivers.back().get(), CONTROLLER_KIND_RACE_CAR, nullptr));
            lateral[i] = i % 2 == 0 ? 3.0f : -3.0f;
            Put(cars[i], -6.0f - 8.0f * (float)(i / 2), lateral[i], 0.0f);
        }
        world->RebuildCarArray();
        Race *race = new Race;
        race->Start(RACE_STAGE_NONE);
        race->SetState(RACE_STAGE_COUNTDOWN);
        while (race->Stage != RACE_STAGE_RACING)
            racetest::RaceRulesTest::Tick(kFrame);
        for (int f = 0; f < 60 * 120 && race->FinishedCount < 4; f++)
        {
            const float t = (float)(gWorldTime.Ticks4000 - race->GoTime.Ticks) * 0.00025f;
            for (int i = 0; i < 4; i++)
                Put(cars[i], -6.0f - 8.0f * (float)(i / 2) + kSpeeds[i] * t, lateral[i], kSpeeds[i]);
            racetest::RaceRulesTest::Tick(kFrame);
        }
        std::vector<RacerOutcome> outcomes(4);
        for (int i = 0; i < 4; i++)
        {
            memset(&outcomes[i], 0, sizeof(RacerOutcome));
            outcomes[i].Info.SetFromCar(cars[i]->Racing, false);
            memcpy(outcomes[i].Split, cars[i]->Racing->Split, sizeof(outcomes[i].Split));
        }
        delete race;
        return outcomes;
    }
};

TEST_F(DemoRaceTest, TheGridComesFromTheMarkersOnTheGround)
{
    // The circuit's own markers (the data lists the circuit a second time, with markers of its own).
    EXPECT_EQ(CountTrackMarkers(DEMO_TRACK_NUMBER, bStringHash("SplitTimeBoundary3")), 1);
    // Markers a metre above the road: the grid stands on the road.
    const int markers = CountTrackMarkersByName("ForwardStartingPosition");
    ASSERT_GE(markers, GRID_SLOTS);
    for (int n = 0; n < markers; n++)
        GetTrackMarkerByName("ForwardStartingPosition", n)->Z = 1.0f;
    CarStartPosition grid[GRID_SLOTS];
    GetStartingPositions(grid);
    const std::vector<bVector3> starts = GetDemoStartPositions();
    for (int i = 0; i < GRID_SLOTS; i++)
    {
        EXPECT_NEAR(grid[i].Position.x, starts[i].x, 0.01f) << i;
        EXPECT_NEAR(grid[i].Position.y, starts[i].y, 0.01f) << i;
        EXPECT_NEAR(grid[i].Position.z, 0.0f, 0.01f) << i;
    }
}

TEST_F(DemoRaceTest, TheTimeAroundTheTrackFollowsTheRoadSpeeds)
{
    Race race;
    TimeAroundTrackTable table;
    table.Build(race, 0);
    // Between the track length over the course road's fastest and over its
    // slowest speed, give or take the segments' chords against the path's arcs.
    const Road *course = TheRoadNetwork.GetRoad(0);
    ASSERT_NE(course, nullptr);
    int fastest = 0, slowest = 255;
    for (int i = 0; i < course->GetSegmentCount(); i++)
    {
        fastest = std::max(fastest, (int)course->GetSegment(i)->LaneSpeeds[0]);
        slowest = std::min(slowest, (int)course->GetSegment(i)->LaneSpeeds[0]);
    }
    ASSERT_GT(slowest, 0);
    EXPECT_GE(table.LapTime, DEMO_TRACK_LENGTH / (float)fastest * 0.99f);
    EXPECT_LE(table.LapTime, DEMO_TRACK_LENGTH / (float)slowest * 1.01f);
    EXPECT_NE(table.LapTime, DEMO_TRACK_LENGTH / 40.0f) << "not the rate of a table without a road";
    EXPECT_FLOAT_EQ(table.TimeAt(2.5f), 2.0f * table.LapTime + table.TimeAt(0.5f));
}

TEST_F(DemoRaceTest, FourCarsRaceTwoLapsTheSameWayTwice)
{
    const std::vector<RacerOutcome> first = Run();
    // Every car runs the grid gap and two laps at its speed; the fastest over its distance wins.
    std::vector<float> totals(4);
    for (int i = 0; i < 4; i++)
        totals[i] = (6.0f + 8.0f * (float)(i / 2) + 2.0f * DEMO_TRACK_LENGTH) / kSpeeds[i];
    for (int i = 0; i < 4; i++)
    {
        const RacerInfo &info = first[i].Info;
        const int expectedPlace =
            1 + (int)std::count_if(totals.begin(), totals.end(), [&](float t) { return t < totals[i]; });
        EXPECT_EQ(info.Status, RACING_CAR_NORMAL_COMPLETION) << i;
        EXPECT_EQ(info.Place, expectedPlace) << i;
        EXPECT_EQ(info.LapsCompleted, 2) << i;
        EXPECT_NEAR((float)info.FinishTime * 0.00025f, totals[i], 0.05f) << i;
        EXPECT_NEAR((float)info.LapTime[2] * 0.00025f, DEMO_TRACK_LENGTH / kSpeeds[i], 0.05f) << i;
        EXPECT_EQ(info.CumulativeTime[2], info.LapTime[1] + info.LapTime[2]) << i;
        EXPECT_EQ(info.CumulativeTime[2], info.FinishTime) << i;
        EXPECT_EQ(info.BestLapTime, std::min(info.LapTime[1], info.LapTime[2])) << i;
        EXPECT_EQ(info.LapTime[3], 0) << i;
        // The split boundaries at a quarter, a half and three quarters of the lap.
        for (int line = 1; line <= 3; line++)
            EXPECT_NEAR((float)first[i].Split[line] * 0.00025f, 250.0f * (float)line / kSpeeds[i], 0.05f) << i;
    }
    const std::vector<RacerOutcome> second = Run();
    EXPECT_TRUE(first == second);
}

} // namespace

namespace
{

TEST_F(DemoRaceTest, TheBackwardGridFacesTheOtherWay)
{
    TheRaceParameters.Direction = 1;
    CarStartPosition grid[GRID_SLOTS];
    GetStartingPositions(grid);
    for (int i = 0; i < GRID_SLOTS; i++)
    {
        const bVector2 p = GetDemoTrackPoint(6.0f + 8.0f * (float)(i / 2), i % 2 == 0 ? 3.0f : -3.0f);
        EXPECT_NEAR(grid[i].Position.x, p.x, 0.01f) << i;
        EXPECT_NEAR(grid[i].Position.y, p.y, 0.01f) << i;
        EXPECT_NEAR(std::fabs((float)(int16_t)(uint16_t)(grid[i].Heading - 32768)), 0.0f, 200.0f) << "facing west";
    }
}

// A human whose record keeps a place of its own (the career's) starts there on the ground, facing
// its heading; a place on none of the track's sections (off this track) leaves the human on its
// grid slot.
// A computer racer always takes its slot.
TEST_F(DemoRaceTest, AHumanStartsFromItsOwnPlaceWhenTheGroundIsThere)
{
    CarStartPosition grid[GRID_SLOTS];
    GetStartingPositions(grid);
    const bVector2 onCourse = GetDemoTrackPoint(450.0f, 0.0f);
    const struct
    {
        bool Placed;
        float X, Y;
        uint16_t Heading;
        bool OwnPlace;
    } cases[] = {
        {false, 0.0f, 0.0f, 0, false},
        {true, onCourse.x, onCourse.y, 0x8000, true},
        {true, -926.0f, 408.0f, 0x8000, false},  // off the track
    };
    for (const auto &c : cases)
    {
        TheRaceParameters.ClearDrivers();
        DriverInfo human(0, RACE_DRIVER_HUMAN, nullptr, "HUMAN", 254, 0);
        human.SetGridSlot(1);
        if (c.Placed)
        {
            const float place[3] = {c.X, c.Y, 5.0f};
            human.SetStartPlacement(place, (int16_t)c.Heading);
        }
        DriverInfo racer(100, RACE_DRIVER_COMPUTER, nullptr, "CPU", 0, 1);
        racer.SetGridSlot(2);
        const float slotOne[3] = {grid[0].Position.x, grid[0].Position.y, grid[0].Position.z};
        racer.SetStartPlacement(slotOne, 0x4000);  // not taken: only humans have places
        ASSERT_TRUE(TheRaceParameters.AddDriver(human));
        ASSERT_TRUE(TheRaceParameters.AddDriver(racer));
        std::unique_ptr<World> world(new World);
        TheWorld = world.get();
        RaceCoordinator coordinator;
        coordinator.SpawnRacers();
        ASSERT_EQ(world->CarCount, 2);
        for (int i = 0; i < 2; i++)
        {
            const Car *car = world->Cars[i];
            const bool isHuman = car->Info->GetKind() == RACE_DRIVER_HUMAN;
            const bool own = isHuman && c.OwnPlace;
            const CarStartPosition &slot = grid[isHuman ? 0 : 1];
            EXPECT_NEAR(car->GetPosition()->x, own ? c.X : slot.Position.x, 0.5f) << c.X << " human " << isHuman;
            EXPECT_NEAR(car->GetPosition()->y, own ? c.Y : slot.Position.y, 0.5f) << c.X << " human " << isHuman;
            EXPECT_LT(car->GetPosition()->z, 2.0f) << "on the ground, not where the record says";
            const int heading = own ? c.Heading : slot.Heading;
            const bVector3 forward = car->GetForwardVector();
            const uint16_t facing = (uint16_t)bATan(forward.x, forward.y);
            EXPECT_LT(std::abs((int16_t)(uint16_t)(facing - heading)), 200) << c.X << " human " << isHuman;
        }
        TheWorld = nullptr;
    }
    TheRaceParameters.ClearDrivers();
}

TEST_F(DemoRaceTest, WithoutMarkersTheGridFollowsThePath)
{
    // Unload the marker file (the fourth tree loaded).
    ASSERT_GE(Trees.Count(), 4u);
    ASSERT_TRUE(Trees.Unload(3));
    ASSERT_EQ(CountTrackMarkersByName("ForwardStartingPosition"), 0);
    CarStartPosition grid[GRID_SLOTS];
    GetStartingPositions(grid);
    for (int i = 0; i < GRID_SLOTS; i++)
    {
        const float along = 100.0f + 17.0f * (float)(i / 2);
        // Even slots 3 to the right of the driving direction, odd ones to the left.
        const bVector2 p = GetDemoTrackPoint(along, i % 2 == 0 ? -3.0f : 3.0f);
        EXPECT_NEAR(grid[i].Position.x, p.x, 0.5f) << i;
        EXPECT_NEAR(grid[i].Position.y, p.y, 0.5f) << i;
        EXPECT_NEAR(grid[i].Position.z, 0.0f, 0.01f) << i << " on the ground";
        EXPECT_LT(std::abs((int16_t)(uint16_t)grid[i].Heading), 200) << "along the first straight, east";
    }
}

} // namespace

namespace
{

// The human's car follows its port's throttle and steering events.
void OnRaceThrottle(int, int, int value, void *car) { static_cast<Car *>(car)->Driver->SetGas(value != 0 ? 1.0f : 0.0f); }
void OnRaceSteer(int, int, int value, void *car)
{
    static_cast<Car *>(car)->Driver->Steering = (uint16_t)((int8_t)value * 0x0C00);
}

// What a frame left: the world hash, the byte the replay's checksum channel
// carries for it, and the whole world's hash.
struct FrameHashes
{
    uint16_t World;
    uint8_t Checksum;
    uint64_t Debug;
    bool operator==(const FrameHashes &o) const { return World == o.World && Checksum == o.Checksum && Debug == o.Debug; }
};

// A race on the demo circuit whose human drives on full physics from a
// scripted keyboard, the racers wandering by the world's random generator,
// run frame by frame as the main loop runs a racing frame, under a replay
// manager that records it.
class RecordedDemoRaceTest : public DemoRaceTest
{
  protected:
    void SetUp() override
    {
        DemoRaceTest::SetUp();
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        gInputLinks.IsInstantReplayPlaying = [] { return TheReplayManager != nullptr && TheReplayManager->Playing != 0; };
        InputDeviceInfo keyboard;
        memset(&keyboard, 0, sizeof(keyboard));
        keyboard.Type = INPUT_DEVTYPE_KEYBOARD;
        Keyboard = InputScriptAddDevice(keyboard);
        InitJoysticks();
        SelectActionMapAll(ACTION_MAP_IN_RACE);
        for (int i = 0; i < 40; i++) ScanAndPump();
        InstallRaceReplayLinks();
        TheRaceCoordinator = &Coordinator;
    }
    void TearDown() override
    {
        RemoveJoystickEventHandler(0, JOY_EVENT_THROTTLE);
        RemoveJoystickEventHandler(0, JOY_EVENT_STEER);
        delete TheReplayManager;
        TheReplayManager = nullptr;
        delete TheRace;
        TheWorld = nullptr;
        Owned.reset();
        TheRaceCoordinator = nullptr;
        ResetReplayLinks();
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
        DemoRaceTest::TearDown();
    }

    static void ScanAndPump()
    {
        InputScriptAdvanceFrame();
        ScanDevices();
        PumpJoystickEvents();
    }

    void Build()
    {
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        gWorldTime.Reset();
        Owned.reset(new World);
        CarStartPosition grid[GRID_SLOTS];
        GetStartingPositions(grid);
        for (int i = 0; i < 4; i++)
        {
            Drivers.emplace_back(new DriverInfo(i, i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, nullptr, "DEMO", 0, 0));
            Car *car = Owned->AddCar(&grid[i], Drivers.back().get(), i == 0 ? CONTROLLER_KIND_NULL : CONTROLLER_KIND_RACE_CAR, nullptr);
            ASSERT_NE(car, nullptr);
            if (i == 0) Human = car;
        }
        Human->Tuning = Human->Body.tuning = GetTestTuning();
        Human->Driver->SetGearRequest(-1);
        Human->SetMover(MOVER_KIND_NONE);
        Human->SetMover(MOVER_KIND_PHYSICS);
        Owned->RebuildCarArray();
        AddJoystickEventHandler(0, JOY_EVENT_THROTTLE, OnRaceThrottle, Human);
        AddJoystickEventHandler(0, JOY_EVENT_STEER, OnRaceSteer, Human);
        Race *race = new Race;
        race->Start(RACE_STAGE_RACING);
        TheReplayManager = new ReplayManager;
        TheReplayManager->StartRecording();
        ASSERT_NE(TheReplayManager->Input, nullptr);
    }

    // One racing frame: the replay's update, the world's time step, the
    // pump, the world step, the replay's post-update, the clock; then the
    // frame's device scan. False when the replay held the world.
    bool Frame(float liveStep, FrameHashes *out)
    {
        ReplayManager *replay = TheReplayManager;
        replay->Update();
        bool stepped = false;
        if (replay->Frozen)
        {
            PumpJoystickEvents();
            replay->PostUpdate();
        }
        else
        {
            const float dt = TheWorld->GetTimeStep(liveStep);
            gWorldTime.TimeStep = dt;
            PumpJoystickEvents();
            TheWorld->Update(dt);
            replay->PostUpdate();
            racetest::AdvanceWorldClock(dt);
            stepped = true;
        }
        const uint16_t h = TheWorld->ComputeHash();
        *out = {h, (uint8_t)((h >> 8) + (h & 0xFF) + (TheWorld->RandomSeed & 0xFF)), TheWorld->ComputeDebugHash()};
        InputScriptAdvanceFrame();
        ScanDevices();
        return stepped;
    }

    RaceCoordinator Coordinator;
    std::unique_ptr<World> Owned;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    Car *Human = nullptr;
    int Keyboard = -1;
};

TEST_F(RecordedDemoRaceTest, ARecordedRaceReplaysWithTheSameWorldHashAndChecksumEveryFrame)
{
    Build();
    // Recorded on uneven frames, the throttle held and a stretch of right steering.
    std::vector<FrameHashes> recorded;
    const int start = gWorldTime.FrameCounter;
    for (int f = 0; f < 240; f++)
    {
        if (f == 2) InputScriptPushKey(Keyboard, 0xC8, true);
        if (f == 90) InputScriptPushKey(Keyboard, 0xCD, true);
        if (f == 150) InputScriptPushKey(Keyboard, 0xCD, false);
        FrameHashes h;
        ASSERT_TRUE(Frame(f % 3 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f, &h));
        recorded.push_back(h);
    }
    ASSERT_EQ(TheReplayManager->PresentFrame, start + 240);
    // The human drove off under its own power and the world changed from frame to frame.
    EXPECT_GT(Human->Body.speed, 2.0f);
    EXPECT_NE(recorded[100].World, recorded[101].World);
    EXPECT_NE(recorded[100].Debug, recorded[101].Debug);

    // Played back from the race's first snapshot with other live input: the
    // brake held, steady long frames. Every frame comes out as recorded.
    SnapshotStream *first = TheReplayManager->FindSnapshot("LAP_SNAPSHOT", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->CreatedFrame, start);
    InputScriptPushKey(Keyboard, 0xCD, false);
    InputScriptPushKey(Keyboard, 0xC8, false);
    InputScriptPushKey(Keyboard, 0xD0, true);
    TheReplayManager->RestoreSnapshot(first);
    EXPECT_EQ(gWorldTime.FrameCounter, start);
    std::vector<FrameHashes> replayed;
    for (int f = 0; f < 300 && TheReplayManager->HoldAtPresent == 0; f++)
    {
        FrameHashes h;
        if (Frame(0.05f, &h)) replayed.push_back(h);
    }
    EXPECT_EQ(TheReplayManager->Desynced, 0) << "the checksum channel matched every frame";
    EXPECT_EQ(TheReplayManager->HoldAtPresent, 1);
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t f = 0; f < recorded.size(); f++)
    {
        EXPECT_EQ(replayed[f].World, recorded[f].World) << "frame " << f;
        EXPECT_EQ(replayed[f].Checksum, recorded[f].Checksum) << "frame " << f;
        EXPECT_EQ(replayed[f].Debug, recorded[f].Debug) << "frame " << f;
        if (!(replayed[f] == recorded[f])) break;
    }
}

} // namespace
