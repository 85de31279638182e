// The scene manager on the demo circuit: the demo intro, loaded from its scene bundles, is
// created and played; it takes the grid's cars onto the scripted mover, drives them along their
// clips into their grid places, sets the countdown's pace, gives the traffic and the player's
// race camera back at its countdown and hands the cars back to race control. Seeking places the
// cars where their clips are; a scene that does not place the cars drives none; scene ids wrap.
#include "anim/SceneDirector.h"
#include "anim/NISDirector.h"
#include "race/style/StylePoints.h"
#include "anim/AnimPools.h"
#include "base/SlotPool.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "anim/controllers/AnimCtrl.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneData.h"
#include "anim/scenes/SceneLoader.h"
#include "anim/cameras/CameraDatabase.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "render/engine/RenderOptions.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "world/sections/TrackStreamer.h"
#include "ai/tests/drivers/DemoCircuitTest.h"
#include "ai/traffic/TrafficCars.h"
#include "base/StringHash.h"
#include "base/bAngle.h"
#include "control/CarController.h"
#include "control/CarMover.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/tests/RaceTestSupport.h"
#include "race/world/SpaceNode.h"
#include "render/engine/eMatrices.h"
#include "runstate/FrameClock.h"
#include "tools/DemoCameraTracks.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoSkeleton.h"
#include "world/paths/TrackMarkers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <memory>
#include <vector>

namespace
{

const uint32_t kIntro = bStringHash(DEMO_INTRO_SCENE_NAME);
const uint32_t kEnding = bStringHash(DEMO_ENDING_SCENE_NAME);
const float kDt = 0.035f; // the virtual clock's frame at 30 frames a second

// A scene header over a descriptor of the test's own.
struct OwnHeader
{
    SceneDescriptor Descriptor = {};
    SceneHeader Header;
    explicit OwnHeader(int type, int lengthFrames, int countdownStart, int countdownEnd, int drivesCars)
    {
        Descriptor.NameHash = bStringHash("OwnScene");
        Descriptor.Type = type;
        Descriptor.LengthFrames = lengthFrames;
        Descriptor.CountdownStartFrame = countdownStart;
        Descriptor.CountdownEndFrame = countdownEnd;
        Descriptor.DrivesCars = drivesCars;
        Header.Descriptor = &Descriptor;
        Header.CameraData = nullptr;
        Header.Container = nullptr;
    }
};

TEST(AnimSceneIdTest, SceneIdsRunTo65535AndWrapToOne)
{
    OwnHeader own(5, 30, 0, 0, 0);
    SetLastSceneId(SCENE_MAX_ID - 1);
    const int last = CreateScene(&own.Header, 0, 0, 0);
    const int wrapped = CreateScene(&own.Header, 0, 0, 0);
    EXPECT_EQ(last, SCENE_MAX_ID);
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(FirstSceneId(), last);
    EXPECT_EQ(FindScene(0), nullptr);
    EXPECT_EQ(CreateAndPlayScene(bStringHash("NotLoaded"), 0, 0, 0), 0);
    EXPECT_FALSE(PlayScene(12345));
    EXPECT_FALSE(StopScene(12345, true));
    EXPECT_FALSE(IsSceneFinished(12345));
    EXPECT_FALSE(SetSceneFlag(12345, 0, 1));
    DestroyAllScenes();
    EXPECT_EQ(FirstSceneId(), 0);
    ReleaseQueuedSpaceNodes();
}

// What a run of the intro showed.
struct IntroRun
{
    std::vector<uint64_t> Hashes;
    float WorstClipDistance = 0.0f;  // of a driven car from where its clip puts it, while driven
    float WorstGridDistance = 0.0f;  // of a car from its grid place when handed back
    float WorstSettledDistance = 0.0f; // of a driven car from its grid place, from 5 s of scene time on
    bool DrivenOnSceneMover = true;
    int HandBackFrame = -1;
    int TrafficResumeFrame = -1;     // the frame the traffic and the cameras came back
    float CountdownStep = 0.0f;
    float MinFrameTimeWhileDriven = 0.0f;
    int TrafficResumes = 0;
    int CameraRestores = 0;
    bool BackToRaceControl = false;
};

class AnimSceneManagerTest : public aitest::DemoCircuitTest
{
  protected:
    // The scenes stand on the circuit's markers.
    bool WithMarkers() const override { return true; }
    // Whether the intro's files are loaded at set-up (else a test loads them its own way).
    virtual bool LoadsSceneFiles() const { return true; }

    void SetUp() override
    {
        DemoCircuitTest::SetUp();
        InitAnimationMemoryHooks();
        CreateAnimCtrlPool();
        ResetRaceLinks();
        InstallAnimRaceLinks();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheRaceParameters.NumPlayers = 1;
        std::vector<uint8_t> skeleton;
        AppendDemoSkeletonChunks(&skeleton);
        ASSERT_TRUE(Trees.Load(skeleton));
        if (LoadsSceneFiles())
        {
            for (const DemoFile &f : BuildDemoSceneFiles())
                ASSERT_TRUE(Trees.Load(f.Data)) << f.Name;
            ASSERT_NE(FindSceneHeader(kIntro), nullptr);
        }
        mMarker = GetTrackMarkerByName("ForwardStartLine", 0);
        ASSERT_NE(mMarker, nullptr);
    }
    void TearDown() override
    {
        DestroyAllScenes();
        EXPECT_EQ(GetAnimCtrlPool()->CountAllocated(), 0);
        ResetRaceLinks();
        ResetMinFrameTime();
        DemoCircuitTest::TearDown();
        TheRaceParameters.SetDefaults();
        ReleaseQueuedSpaceNodes();
        ZJGL::DestroyAnimMemoryPools();
        ZJGL::gSymbolTypes.Destroy();
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
    }

    // Six racers on the grid's first six places, each driver on the place of its grid slot.
    void AddGrid(World *world)
    {
        const std::vector<bVector3> places = GetDemoStartPositions();
        for (int i = 0; i < DEMO_INTRO_CARS; i++)
        {
            mDrivers[i] = DriverInfo(1, DRIVER_KIND_RACER, &mRide, "AI", 0, 0);
            mDrivers[i].SetGridSlot(i + 1);
            const float along = FindDemoTrackDistance(bVector2(places[i].x, places[i].y), DEMO_TRACK_LENGTH - 10.0f);
            const bVector2 direction = GetDemoTrackDirection(along);
            const int heading = bATan(direction.x, direction.y);
            CarStartPosition grid = {places[i], (uint16_t)heading};
            Car *car = world->AddCar(&grid, &mDrivers[i], CONTROLLER_KIND_RACE_CAR, nullptr);
            ASSERT_NE(car, nullptr);
            car->SetupFromRideInfo(mRide);
            world->RebuildCarArray();
            car->Place(bVector3(places[i].x, places[i].y, 0.6f), 0.0f, heading);
            mCars[i] = car;
        }
    }

    // Where the clip of car n puts it at a scene time, in the world.
    bVector2 ClipPlace(int car, float sceneSeconds) const
    {
        float x, y;
        GetDemoIntroCarPosition(car, sceneSeconds * 30.0f * 0.5f, &x, &y);
        bMatrix4 r;
        eBuildRotationZ(&r, mMarker->Heading);
        return bVector2(mMarker->X + x * r.v0.x + y * r.v1.x, mMarker->Y + x * r.v0.y + y * r.v1.y);
    }

    static float Distance(const Car *car, const bVector2 &p)
    {
        const float dx = car->Body.position.x - p.x, dy = car->Body.position.y - p.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    IntroRun RunIntro()
    {
        IntroRun run;
        gWorldTime.Reset();
        ResetTrafficCarsRecord();
        TheAnimSceneManager.CameraRestores = 0;
        TheNISDirector.TrafficRunning = 1;
        TheNISDirector.PauseTraffic();  // as the director does when it starts its scene
        StockRide(&mRide);
        std::unique_ptr<World> world = StartCountdown();
        AddGrid(world.get());
        Player *player = new Player(0, 0);
        player->AttachCar(mCars[0]);
        const int id = CreateAndPlayScene(kIntro, 0, 0, 0);
        EXPECT_NE(id, 0);
        CAnimScene *scene = FindScene(id);
        if (scene == nullptr)
            return run;
        EXPECT_TRUE(scene->IsPlaying());
        EXPECT_TRUE(IsAnySceneHoldingCars());
        run.CountdownStep = TheRace->CountdownStep;
        const std::vector<bVector3> places = GetDemoStartPositions();
        for (int f = 0; f < 330; f++)
        {
            world->Update(kDt);
            racetest::AdvanceWorldClock(kDt);
            run.Hashes.push_back(world->ComputeDebugHash() ^ world->ComputeHash());
            const bool driven = scene->GetFlag(SCENE_FLAG_DRIVES_CARS) != 0;
            if (run.TrafficResumeFrame < 0 && CountTrafficResumes() > 0)
            {
                run.TrafficResumeFrame = f;
                EXPECT_EQ(TheAnimSceneManager.CameraRestores, 1);
            }
            if (driven)
                run.MinFrameTimeWhileDriven = TheFrameClock.MinFrameTime;
            for (int i = 0; i < DEMO_INTRO_CARS && driven && f > 4; i++)
            {
                run.DrivenOnSceneMover = run.DrivenOnSceneMover && mCars[i]->MoverKind == MOVER_KIND_NIS &&
                                         mCars[i]->ControllerKind == CONTROLLER_KIND_NULL;
                run.WorstClipDistance = std::fmax(run.WorstClipDistance, Distance(mCars[i], ClipPlace(i + 1, scene->Time)));
                if (scene->Time >= 5.0f)
                    run.WorstSettledDistance = std::fmax(run.WorstSettledDistance,
                                                         Distance(mCars[i], bVector2(places[i].x, places[i].y)));
            }
            if (!driven && run.HandBackFrame < 0)
            {
                run.HandBackFrame = f;
                run.BackToRaceControl = true;
                for (int i = 0; i < DEMO_INTRO_CARS; i++)
                {
                    run.WorstGridDistance =
                        std::fmax(run.WorstGridDistance, Distance(mCars[i], bVector2(places[i].x, places[i].y)));
                    run.BackToRaceControl = run.BackToRaceControl &&
                                            mCars[i]->ControllerKind == CONTROLLER_KIND_RACE_CAR &&
                                            mCars[i]->MoverKind != MOVER_KIND_NIS &&
                                            mCars[i]->SceneReturnControllerKind == -1;
                }
            }
        }
        EXPECT_TRUE(IsSceneFinished(id));
        EXPECT_FALSE(IsAnySceneHoldingCars());
        run.TrafficResumes = CountTrafficResumes();
        run.CameraRestores = TheAnimSceneManager.CameraRestores;
        EXPECT_TRUE(StopScene(id, true));
        delete player;
        world.reset();
        return run;
    }

    RideInfo mRide;
    DriverInfo mDrivers[DEMO_INTRO_CARS];
    Car *mCars[DEMO_INTRO_CARS] = {};
    const TrackMarker *mMarker = nullptr;
};

TEST_F(AnimSceneManagerTest, TheIntroDrivesTheGridCarsAndHandsThemBackAtTheCountdownTheSameWayTwice)
{
    const IntroRun first = RunIntro();
    EXPECT_TRUE(first.DrivenOnSceneMover);
    EXPECT_LT(first.WorstClipDistance, 1.5f) << "the cars follow their clips";
    // The countdown starts at frame 240 (8 s): the cars are handed back on the first frame past it.
    EXPECT_EQ(first.HandBackFrame, (int)std::ceil(8.0f / kDt) - 1);
    EXPECT_TRUE(first.BackToRaceControl);
    EXPECT_LT(first.WorstGridDistance, 1.5f) << "on their grid places";
    // At the scene's half clip rate the 4 s roll-in is over well before the countdown at 8 s.
    EXPECT_LT(first.WorstSettledDistance, 1.5f) << "standing on their places from 5 s on";
    EXPECT_FLOAT_EQ(first.CountdownStep, (330.0f / 30.0f - 240.0f / 30.0f) * 0.33333334f);
    EXPECT_FLOAT_EQ(first.MinFrameTimeWhileDriven, 1.0f / 30.0f);
    EXPECT_EQ(TheFrameClock.MinFrameTime, TheFrameClock.BaseMinFrameTime);
    EXPECT_EQ(first.TrafficResumeFrame, first.HandBackFrame);
    EXPECT_EQ(first.TrafficResumes, 1);
    EXPECT_EQ(first.CameraRestores, 1);

    const IntroRun second = RunIntro();
    ASSERT_EQ(first.Hashes.size(), second.Hashes.size());
    for (size_t i = 0; i < first.Hashes.size(); i++)
        ASSERT_EQ(first.Hashes[i], second.Hashes[i]) << "frame " << i;
}

TEST_F(AnimSceneManagerTest, ASeekPlacesTheDrivenCarsWhereTheirClipsAreThen)
{
    StockRide(&mRide);
    std::unique_ptr<World> world = StartCountdown();
    AddGrid(world.get());
    const int id = CreateScene(FindSceneHeader(kIntro), 0, 0, 0);
    CAnimScene *scene = FindScene(id);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->PlayState, SCENE_STOPPED);
    scene->Seek(5.0f);
    EXPECT_EQ(scene->Time, 5.0f);
    for (int i = 0; i < DEMO_INTRO_CARS; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(Distance(mCars[i], ClipPlace(i + 1, 5.0f)), 0.01f);
        EXPECT_EQ(gSceneCarSlots[i].Placements, 1);
    }
    EXPECT_TRUE(HasSceneReachedEvent(id, TheAnimSceneManager.StartCountdownKey) == false);
    scene->Seek(9.0f); // past the countdown: the next car update gives the cars back
    EXPECT_TRUE(HasSceneReachedEvent(id, TheAnimSceneManager.StartCountdownKey));
    scene->UpdateCars(0.0f);
    EXPECT_EQ(scene->GetFlag(SCENE_FLAG_DRIVES_CARS), 0);
    EXPECT_EQ(mCars[0]->ControllerKind, CONTROLLER_KIND_RACE_CAR);
    EXPECT_TRUE(HasSceneReachedEvent(id, TheAnimSceneManager.StartCountdownKey));
    DestroyScene(id);
    world.reset();
}

TEST_F(AnimSceneManagerTest, ASceneThatDoesNotPlaceTheCarsDrivesNone)
{
    StockRide(&mRide);
    std::unique_ptr<World> world = StartCountdown();
    AddGrid(world.get());
    OwnHeader own(0, 300, 240, 330, 0);
    const int id = CreateScene(&own.Header, 0, 0, 0);
    ASSERT_TRUE(PlayScene(id));
    for (int f = 0; f < 10; f++)
        UpdateScenes(kDt);
    EXPECT_EQ(FindScene(id)->GetFlag(SCENE_FLAG_DRIVES_CARS), 0);
    for (int i = 0; i < DEMO_INTRO_CARS; i++)
    {
        EXPECT_EQ(gSceneCarSlots[i].Ctrl, nullptr);
        EXPECT_EQ(mCars[i]->ControllerKind, CONTROLLER_KIND_RACE_CAR);
        EXPECT_NE(mCars[i]->MoverKind, MOVER_KIND_NIS);
    }
    // Paused, it stands still; played again, it goes on.
    EXPECT_TRUE(PauseAllScenes());
    const float time = FindScene(id)->Time;
    UpdateScenes(kDt);
    EXPECT_EQ(FindScene(id)->Time, time);
    EXPECT_TRUE(PlayAllScenes());
    UpdateScenes(kDt);
    EXPECT_GT(FindScene(id)->Time, time);
    EXPECT_TRUE(StopAllScenes(true));
    EXPECT_EQ(FindScene(id), nullptr);
    world.reset();
}

} // namespace

namespace
{
// The director on the demo circuit with the intro's files in a data folder: it chooses the intro
// from the choice tables, loads its files through the scene loader and plays it.
class NISDirectorFlowTest : public AnimSceneManagerTest
{
  protected:
    TestDataFolder Data;
    LoadedTrees Tables; // the scene and choice tables (with the car-part records) and the camera tracks
    uint8_t mCrowd = 0;

    bool LoadsSceneFiles() const override { return false; }
    void SetUp() override
    {
        ASSERT_TRUE(Data.Create("introflow"));
        InitQueuedFiles();
        InitResourceFiles();
        InstallChunkLoaderTable();
        AnimSceneManagerTest::SetUp();
        std::vector<uint8_t> tables, cameras;
        AppendDemoAnimationChunks(&tables);
        ASSERT_TRUE(Tables.Load(tables));
        AppendDemoCameraChunks(&cameras);
        ASSERT_TRUE(Tables.Load(cameras));
        TheCameraDatabase.BuildGroupLists();
        for (const DemoFile &f : BuildDemoSceneFiles())
            ASSERT_TRUE(Data.Write(f.Name.c_str(), f.Data.data(), f.Data.size())) << f.Name;
        ASSERT_EQ(FindSceneHeader(kIntro), nullptr);
        // The intro's files are more than the pools give a scene: they come from the streamer's memory.
        ASSERT_TRUE(TheTrackStreamer.CreateArena(1024 * 1024));
        mCrowd = TheRenderOptions.CrowdEnable;
        TheRenderOptions.CrowdEnable = 1;
        TheNISDirector.Slots[0] = NISSceneSlot{};
        TheNISDirector.TrafficActive = TheNISDirector.TrafficRunning = 1;
    }
    void TearDown() override
    {
        TheNISDirector.StopSlot(0);
        TheNISDirector.StopSlot(1);
        EXPECT_TRUE(ReleaseSceneFiles());
        TheRenderOptions.CrowdEnable = mCrowd;
        EXPECT_TRUE(Tables.UnloadAll());
        AnimSceneManagerTest::TearDown();
        ClearResourceFiles();
        ClearQueuedFiles();
        TheTrackStreamer.DestroyArena();
    }
    // Services the reads until the scene load ends.
    static void FinishLoad()
    {
        for (int i = 0; i < 20000 && IsSceneLoading(); i++)
        {
            ServiceResourceFiles();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(IsSceneLoading());
    }
};
} // namespace

TEST_F(NISDirectorFlowTest, TheIntroIsChosenLoadedStartedHeldToItsCountdownEventEndedAndTheCameraHandedBack)
{
    NISDirector &nis = TheNISDirector;
    gWorldTime.Reset();
    ResetTrafficCarsRecord();
    TheAnimSceneManager.CameraRestores = 0;
    StockRide(&mRide);
    std::unique_ptr<World> world = StartCountdown();
    AddGrid(world.get());
    Player *player = new Player(0, 0);
    player->AttachCar(mCars[0]);

    // Chosen (the demo intro is the only entry that fits six racers) and its files requested.
    EXPECT_TRUE(nis.RequestIntroScene());
    EXPECT_EQ(nis.Slots[0].SceneHash, kIntro);
    EXPECT_EQ(nis.Slots[0].Pending, 1);
    EXPECT_FALSE(nis.HasIntroScene());
    FinishLoad();
    EXPECT_TRUE(IsSceneLoadFinished(kIntro));

    // Started once loaded: the traffic stops, the first player's camera films the scene's "Track 0".
    ASSERT_TRUE(nis.StartIntroSceneWhenLoaded());
    EXPECT_EQ(nis.Slots[0].Pending, 0);
    const int id = nis.Slots[0].SceneId;
    ASSERT_NE(id, 0);
    EXPECT_TRUE(nis.IsIntroPlaying());
    EXPECT_EQ(nis.TrafficRunning, 0);
    EXPECT_EQ(player->sceneCamera, id);
    const CameraTrack *filmed = static_cast<const CameraTrack *>(player->cameraTrack);
    ASSERT_NE(filmed, nullptr);
    EXPECT_STREQ(filmed->Name, "Track 0");

    // Held until its "StartCountdown" event (8 s), then the race goes on and the traffic with it;
    // at the countdown the scene gives the player's race camera back.
    int released = -1;
    const int frames = (int)std::ceil((DEMO_INTRO_LENGTH_FRAMES / 30.0f + 0.5f) / kDt);
    for (int f = 0; f < frames && nis.HasIntroScene(); f++)
    {
        world->Update(kDt);
        racetest::AdvanceWorldClock(kDt);
        if (released < 0 && !nis.IsIntroHoldingRace()) released = f;
        if (released < 0) EXPECT_EQ(nis.TrafficRunning, 0) << f;
        nis.EndIntroWhenDone();
    }
    EXPECT_EQ(released, (int)std::ceil(8.0f / kDt) - 1);
    EXPECT_EQ(nis.TrafficRunning, 1);
    EXPECT_EQ(TheAnimSceneManager.CameraRestores, 1);
    EXPECT_EQ(player->sceneCamera, 0);

    // Ended once finished: the slot is empty, the scene and its files are gone.
    EXPECT_FALSE(nis.HasIntroScene());
    EXPECT_EQ(nis.Slots[0].SceneHash, 0u);
    EXPECT_EQ(FindScene(id), nullptr);
    EXPECT_EQ(FindSceneHeader(kIntro), nullptr);
    delete player;
    world.reset();
}

// A race left with its intro still loading, or while it plays, releases the intro's files, so
// the next race from the front end loads and plays it again.
TEST_F(NISDirectorFlowTest, ARaceLeftWhileItsIntroLoadsOrPlaysLetsTheNextRaceLoadItAgain)
{
    NISDirector &nis = TheNISDirector;
    StockRide(&mRide);
    std::unique_ptr<World> world = StartCountdown();
    AddGrid(world.get());
    for (const bool started : {false, true})
    {
        SCOPED_TRACE(started ? "left while it plays" : "left while it loads");
        ASSERT_TRUE(nis.RequestIntroScene());
        if (started)
        {
            FinishLoad();
            ASSERT_TRUE(nis.StartIntroSceneWhenLoaded());
            for (int f = 0; f < 10; f++) world->Update(kDt);
        }
        else
            ASSERT_TRUE(IsSceneLoading());
        nis.StopSlot(0); // what the race's end does through its scene link
        EXPECT_FALSE(IsSceneLoading());
        EXPECT_EQ(FindSceneHeader(kIntro), nullptr) << "the files are released";
        EXPECT_EQ(GetSceneLoadInfo().Block, nullptr);
        EXPECT_FALSE(nis.HasIntroScene());
    }
    // The next race.
    EXPECT_TRUE(nis.RequestIntroScene());
    FinishLoad();
    EXPECT_TRUE(nis.StartIntroSceneWhenLoaded());
    world.reset();
}

// A race already at its countdown (a race restarted with its intro loaded) starts the intro at its
// "StartCountdown" moment, with the traffic running; an intro already past it is left where it is.
TEST_F(NISDirectorFlowTest, AnIntroStartedAtTheCountdownBeginsAtItsCountdownEventWithTheTrafficRunning)
{
    NISDirector &nis = TheNISDirector;
    StockRide(&mRide);
    std::unique_ptr<World> world = StartCountdown();
    AddGrid(world.get());
    EXPECT_FALSE(nis.StartIntroAtCountdown()) << "nothing chosen, nothing started";
    ASSERT_TRUE(nis.RequestIntroScene());
    FinishLoad();
    ASSERT_TRUE(nis.StartIntroAtCountdown());
    const CAnimScene *scene = FindScene(nis.Slots[0].SceneId);
    ASSERT_NE(scene, nullptr);
    float countdown = 0.0f;
    ASSERT_TRUE(scene->GetEventTime(bStringHash("StartCountdown"), &countdown));
    EXPECT_FLOAT_EQ(scene->Time, countdown);
    EXPECT_EQ(nis.TrafficRunning, 1);
    EXPECT_TRUE(nis.IsTrafficActive());
    EXPECT_FALSE(nis.TrafficStopped);

    // Past the event, a second call leaves the scene's time alone.
    for (int f = 0; f < 5; f++) UpdateScenes(kDt);
    const float later = scene->Time;
    ASSERT_GT(later, countdown);
    EXPECT_TRUE(nis.StartIntroAtCountdown());
    EXPECT_EQ(scene->Time, later);
    nis.StopSlot(0);
    world.reset();
}

// The race ending: chosen for the winner when the race is over (the entry for a player's win or for
// a computer car's), loaded, played on the first player's camera with its own "Track 0" while the
// cars stay the race's, and stopped at the first frame past its length with its files released.
TEST_F(NISDirectorFlowTest, TheEndingIsChosenForTheWinnerPlayedOnItsCameraAndStoppedAtItsLength)
{
    NISDirector &nis = TheNISDirector;
    StockRide(&mRide);
    for (const bool playerWins : {true, false})
    {
        SCOPED_TRACE(playerWins ? "the player's car won" : "a computer car won");
        std::unique_ptr<World> world = StartCountdown();
        AddGrid(world.get());
        Player *player = new Player(0, 0);
        player->AttachCar(mCars[0]);
        // The result order: the winner first.
        const int winner = playerWins ? 0 : 3;
        TheRace->RacerCount = DEMO_INTRO_CARS;
        for (int i = 0; i < DEMO_INTRO_CARS; i++) TheRace->Racers[i].Init(mCars[i]);
        int next = 1;
        TheRace->Order[0] = &TheRace->Racers[winner];
        for (int i = 0; i < DEMO_INTRO_CARS; i++)
            if (i != winner) TheRace->Order[next++] = &TheRace->Racers[i];
        ASSERT_EQ(TheRace->GetRacer(0)->TheCar, mCars[winner]);
        const int controller = mCars[0]->ControllerKind;

        EXPECT_TRUE(nis.IsSceneSlot1Ready()) << "nothing asked for, nothing to wait for";
        ASSERT_TRUE(nis.RequestSceneSlot1());
        EXPECT_EQ(nis.Slots[1].SceneHash, kEnding);
        EXPECT_EQ(nis.Slots[1].ChoiceSource, SCENE_CHOICE_ENDING + 1);
        EXPECT_EQ(nis.Slots[1].ChoiceIndex, playerWins ? 0 : 1) << "the entry of the winner's kind";
        EXPECT_FALSE(nis.IsSceneSlot1Ready());
        EXPECT_TRUE(nis.IsSceneSlot1Finished()) << "no scene yet";
        FinishLoad();
        EXPECT_TRUE(nis.IsSceneSlot1Ready());

        ASSERT_TRUE(nis.StartSceneSlot1WhenLoaded());
        const int id = nis.Slots[1].SceneId;
        ASSERT_NE(id, 0);
        EXPECT_TRUE(nis.HasSceneSlot1());
        EXPECT_FALSE(nis.IsSceneSlot1Finished());
        EXPECT_EQ(player->sceneCamera, id);
        const CameraTrack *filmed = static_cast<const CameraTrack *>(player->cameraTrack);
        ASSERT_NE(filmed, nullptr);
        ASSERT_NE(filmed->Group, nullptr);
        EXPECT_EQ(filmed->Group, TheCameraDatabase.FindSceneGroup(kEnding)) << "the ending's own track";

        // It plays with the world's steps and leaves the cars to the race; it stops at the first
        // frame past its length, and the race goes on to its results.
        const float length = DEMO_ENDING_LENGTH_FRAMES / 30.0f;
        int stopped = -1;
        for (int f = 0; f < (int)(length / kDt) + 10 && stopped < 0; f++)
        {
            world->Update(kDt);
            racetest::AdvanceWorldClock(kDt);
            EXPECT_EQ(mCars[0]->ControllerKind, controller) << f;
            nis.EndSceneSlot1WhenDone();
            if (!nis.HasSceneSlot1()) stopped = f;
        }
        int expected = 0;
        for (float t = kDt; !(t > length); t += kDt) expected++;
        EXPECT_EQ(stopped, expected);
        EXPECT_TRUE(nis.IsSceneSlot1Finished());
        EXPECT_EQ(FindScene(id), nullptr);
        EXPECT_EQ(FindSceneHeader(kEnding), nullptr) << "its files are released";
        EXPECT_EQ(player->sceneCamera, 0);
        delete player;
        world.reset();
    }
}

// A two-player race of the style events takes its winner from the head of the style ranking, not
// from the result order: the ending of a player's win follows the ranking either way round.
TEST_F(NISDirectorFlowTest, ATwoPlayerStyleEventsEndingFollowsTheHeadOfTheStyleRanking)
{
    NISDirector &nis = TheNISDirector;
    StockRide(&mRide);
    struct Case
    {
        int EventId, NumPlayers, FirstInOrder, HeadOfRanking, Index;
    } cases[] = {
        {4174, 2, 3, 0, 0}, // a computer car finished first, player 1 leads the ranking
        {4179, 2, 0, 3, 1}, // player 1 finished first, a computer car leads the ranking
        {4175, 2, 3, -1, 1}, // an opponent of the ranking alone leads: nobody's car won
        {4180, 2, 3, 0, 1}, // not a style event: the result order holds
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "event " << c.EventId << " head " << c.HeadOfRanking);
        std::unique_ptr<World> world = StartCountdown();
        AddGrid(world.get());
        for (int i = 0; i < DEMO_INTRO_CARS; i++) mCars[i]->CarId = (int16_t)(i + 1); // as a race numbers them
        Player *player = new Player(0, 0);
        player->AttachCar(mCars[0]);
        TheRaceParameters.EventId = c.EventId;
        TheRaceParameters.NumPlayers = c.NumPlayers;
        TheRace->RacerCount = DEMO_INTRO_CARS;
        for (int i = 0; i < DEMO_INTRO_CARS; i++) TheRace->Racers[i].Init(mCars[i]);
        int next = 1;
        TheRace->Order[0] = &TheRace->Racers[c.FirstInOrder];
        for (int i = 0; i < DEMO_INTRO_CARS; i++)
            if (i != c.FirstInOrder) TheRace->Order[next++] = &TheRace->Racers[i];
        StylePoints::ClearRanking();
        StyleRankingEntry head{}, second{};
        head.CarId = c.HeadOfRanking >= 0 ? mCars[c.HeadOfRanking]->CarId : STYLE_PHANTOM_FIRST_ID;
        second.CarId = mCars[c.FirstInOrder]->CarId;
        StylePoints::GetRanking()->AddTail(&head);
        StylePoints::GetRanking()->AddTail(&second);

        ASSERT_TRUE(nis.RequestSceneSlot1());
        EXPECT_EQ(nis.Slots[1].ChoiceIndex, c.Index);
        nis.StopSlot(1);
        StylePoints::ClearRanking();
        TheRaceParameters.EventId = 0;
        TheRaceParameters.NumPlayers = 1;
        delete player;
        world.reset();
    }
}

// Where the track streams: a race entered from the front end at its start line (by direction), free
// roam and a race booted straight into at the first car; when the race is over the race cameras are
// let go and the streamer moves to the line the ending stands at.
TEST_F(NISDirectorFlowTest, StreamingStartsAtTheStartLineOfARaceAndTheEndingStreamsAroundItsLine)
{
    NISDirector &nis = TheNISDirector;
    StockRide(&mRide);
    std::unique_ptr<World> world = StartCountdown();
    AddGrid(world.get());
    Player *player = new Player(0, 0);
    player->AttachCar(mCars[0]);
    static bool sBooted;
    gRaceGameFlowLinks.IsSkippingFrontEnd = [] { return sBooted; };
    const TrackMarker *forward = GetTrackMarkerByName("ForwardStartLine", 0);
    const TrackMarker *backward = GetTrackMarkerByName("BackwardStartLine", 0);
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(backward, nullptr);
    const bVector3 first = *mCars[0]->GetPosition();
    // Free roam plays no intro: nothing is streamed for one.
    struct Case
    {
        int GameMode, Direction;
        bool Booted;
        float X, Y;
        bool Streams;
    } cases[] = {
        {RACE_MODE_RACE, 0, false, forward->X, forward->Y, true},
        {RACE_MODE_RACE, 1, false, backward->X, backward->Y, true},
        {RACE_MODE_RACE, 0, true, first.x, first.y, true},
        {RACE_MODE_FREE_ROAM, 0, false, first.x, first.y, false},
    };
    TheRaceParameters.LapCount = 2;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.GameMode << " direction " << c.Direction << " booted " << c.Booted);
        TheRaceParameters.GameMode = c.GameMode;
        TheRaceParameters.Direction = c.Direction;
        sBooted = c.Booted;
        bVector2 at;
        ASSERT_TRUE(nis.GetStreamingStartPosition(&at));
        EXPECT_FLOAT_EQ(at.x, c.X);
        EXPECT_FLOAT_EQ(at.y, c.Y);
        TheTrackStreamer.ClearStreamingPositions();
        nis.StreamAroundStartLine();
        ASSERT_EQ(TheTrackStreamer.Positions[0].Valid != 0, c.Streams);
        if (!c.Streams) continue;
        EXPECT_FLOAT_EQ(TheTrackStreamer.Positions[0].X, c.X);
        EXPECT_FLOAT_EQ(TheTrackStreamer.Positions[0].Y, c.Y);
    }
    // An event scene asked for streams at its own place instead.
    TheTrackStreamer.ClearStreamingPositions();
    nis.RequestStartLineScene(0x1234);
    nis.StreamAroundStartLine();
    EXPECT_FALSE(TheTrackStreamer.Positions[0].Valid);
    nis.ClearStartLineSceneRequest();

    // The ending of a race run backwards: the cameras are let go and the streamer moves to the
    // backward start line (the circuit has no finish line of its own).
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    TheRaceParameters.Direction = 1;
    ASSERT_NE(player->SetCameraMode(1, false), nullptr);
    TheTrackStreamer.ClearStreamingPositions();
    nis.PrepareEnding();
    EXPECT_EQ(player->cameraMover, nullptr);
    EXPECT_FLOAT_EQ(TheTrackStreamer.Positions[0].X, backward->X);
    EXPECT_FLOAT_EQ(TheTrackStreamer.Positions[0].Y, backward->Y);
    TheRaceParameters.Direction = 0;
    delete player;
    world.reset();
}

// The event scene's slot answers the career and the HUD: loading, then playing; a stop empties it.
TEST(NISDirectorEventSlotTest, PendingAndPlayingFollowTheEventSlotAndAStopEmptiesIt)
{
    NISDirector d{};
    d.TrafficActive = d.TrafficRunning = 1;
    EXPECT_FALSE(d.CheckEventSceneLoaded()) << "nothing chosen";
    EXPECT_FALSE(d.IsEventScenePending());
    d.Slots[2].Pending = 1;
    EXPECT_TRUE(d.IsEventScenePending());
    EXPECT_FALSE(d.IsEventScenePlaying());
    d.Slots[2] = NISSceneSlot{};
    d.Slots[2].SceneHash = 0x5678;
    d.Slots[2].SceneId = 4242; // a scene already gone
    EXPECT_TRUE(d.IsEventScenePlaying());
    EXPECT_FALSE(d.IsEventScenePending());
    d.StopEventScene();
    EXPECT_FALSE(d.IsEventScenePlaying());
    EXPECT_EQ(d.Slots[2].SceneHash, 0u);
}
