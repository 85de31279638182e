// The demo race headless, in one process, through the race coordinator: the
// front-end-skipping launch sets up one human on the demo circuit; Begin, the
// loading state, the fly-by, the pre-race state and the countdown lead to the
// race, a scripted gamepad drives the player's car two laps under the full
// physics to the finish, and the post-race state shows the result table. The
// HUD's lines tell the race as a player sees it, and a second run tells it the
// same way.
#include "ai/controllers/CarControllers.h"
#include "ai/tests/ScriptedPad.h"
#include "anim/SceneDirector.h"
#include "audio/AudioRaceLinks.h"
#include "base/bAngle.h"
#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysTrace.h"
#include "base/core/tests/TextInOrder.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/hud/HudRaceLinks.h"
#include "fe/race/postrace/PostRaceLinks.h"
#include "fe/hud/HudRaceServices.h"
#include "fe/race/launch/RaceLaunch.h"
#include "physics/RigidBody.h"
#include "physics/movers/MoverAids.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacerInfo.h"
#include "race/rules/RacingCar.h"
#include "race/tests/RaceTestSupport.h"
#include "runstate/JoylogConfig.h"
#include "tools/DemoData.h"
#include "tools/DemoHudData.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngTestData.h"
#include "tools/DemoTrack.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackPathManager.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

const float kFrame = 1.0f / 120.0f;
const int kMaxFrames = 120 * 300;

// What a run showed and how it ended.
struct HeadlessRun
{
    std::string Hud;                 // the HUD channel's lines
    std::vector<int> States;         // the coordinator's states, each change once
    RacerInfo Result;                // the player's result record
    std::vector<uint32_t> Hashes;    // the world's hash each second of the race
    int Frames = 0;
};

std::string &HudText()
{
    static std::string sText;
    return sText;
}

void CaptureHud(int channel, const char *text)
{
    if (channel == HUD_PRINT_CHANNEL) HudText() += text;
}

// Every state the coordinator enters, in order, however briefly.
std::vector<int> &EnteredStates()
{
    static std::vector<int> sStates;
    return sStates;
}

RaceCoordinator::Handler sHandlers[RCSTATE_COUNT];

template <int S> bool RecordEnter(RaceCoordinator *rc, int kind, int value)
{
    if (kind == RCMSG_ENTER) EnteredStates().push_back(S);
    return sHandlers[S](rc, kind, value);
}

// Puts the recording handlers in front of the coordinator's own while it lives.
struct EnterRecorder
{
    EnterRecorder()
    {
        EnteredStates().clear();
        static const RaceCoordinator::Handler kRecording[RCSTATE_COUNT] = {
            RecordEnter<0>, RecordEnter<1>, RecordEnter<2>, RecordEnter<3>, RecordEnter<4>,
            RecordEnter<5>, RecordEnter<6>, RecordEnter<7>, RecordEnter<8>};
        for (int i = 0; i < RCSTATE_COUNT; i++)
        {
            sHandlers[i] = RaceCoordinator::StateHandlers[i];
            RaceCoordinator::StateHandlers[i] = kRecording[i];
        }
    }
    ~EnterRecorder()
    {
        for (int i = 0; i < RCSTATE_COUNT; i++) RaceCoordinator::StateHandlers[i] = sHandlers[i];
    }
};

class HeadlessRaceTest : public ::testing::Test
{
  protected:
    static const int kCaptureDevice = 7;
    LoadedTrees Trees;
    aitest::ScriptedPad Pad;
    FEngTestFiles HudPackage;   // the one-player HUD, which prints what the player sees

    void SetUp() override
    {
        RegisterCarControllers();
        InstallCarPerformanceLinks();
        ResetRaceLinks();
        InstallHudRaceLinks();
        InstallPostRaceLinks();
        RegisterPostRaceScreens();
        InstallAnimRaceLinks();
        InstallAudioRaceLinks();
        TheSceneDirector.Reset();
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        Load(BuildDemoCarChunks());
        for (const std::vector<uint8_t> &data : BuildDemoTrackLoadSet(true))
            Load(data);
        InitFrontEndEngine();
        HudPackage.Add(DemoHudPackage("HUD_SingleRace.fng"));
        // The HUD's texts and the result table's lines are read off the HUD channel as traced.
        SysSetTraceKinds(SYS_TRACE_HUD | SYS_TRACE_POSTRACE);
        HudPrint("%s", "");
        SysRegisterPrintDevice(kCaptureDevice, "print_dev_headless_race", CaptureHud);
        SysEnablePrintDevice(kCaptureDevice, true);
    }

    void TearDown() override
    {
        SysEnablePrintDevice(kCaptureDevice, false);
        SysRegisterPrintDevice(kCaptureDevice, nullptr, nullptr);
        SysSetTraceKinds(0);
        TheJoylogConfig = kDefaultJoylogConfig;
        TheRaceParameters.SetDefaults();
        EXPECT_TRUE(Trees.UnloadAll());
        FreeTrackPolygonTable();
        ClearWorldEvents();
        ResetCarPartDatabase();
        ResetRaceLinks();
        HudPackage.Clear();
        ShutdownFrontEndEngine();
    }

    void Load(const std::vector<uint8_t> &tree)
    {
        ASSERT_TRUE(Trees.Load(tree));
    }

    // The driver at the pad: the stick steers for a point on the centre line
    // ahead and the pedal holds a speed the half circles allow.
    void Drive(const Car *car, float along)
    {
        const CarState &b = car->Body;
        const float lookAhead = bMax(12.0f, 0.9f * b.speed);
        const bVector2 aim = GetDemoTrackPoint(along + lookAhead, 0.0f);
        const bVector3 forward = car->GetForwardVector();
        const float dx = aim.x - b.position.x, dy = aim.y - b.position.y;
        const float turn = std::atan2(forward.x * dy - forward.y * dx, forward.x * dx + forward.y * dy);
        const int x = (int)bClamp(-turn * 40000.0f, -10000.0f, 10000.0f);
        const float pedal = bClamp((18.0f - b.speed) * 0.5f, -0.4f, 1.0f);
        Pad.Set(x, (int)(-pedal * 10000.0f));
    }

    // One frame as the main loop runs it: the coordinator's messages and
    // update, the players' modes, the world step outside the loading state,
    // the players' cameras and HUDs, the world clock.
    static bool StepFrame(RaceCoordinator *rc)
    {
        aitest::ScriptedPad::Frame();
        rc->DispatchMessages();
        rc->PostMessage(RCMSG_UPDATE, 0);
        UpdatePlayerModes();
        const bool stepped = rc->State != RCSTATE_LOADING && TheWorld != nullptr;
        if (stepped)
        {
            gWorldTime.TimeStep = kFrame;
            TheWorld->Update(kFrame);
        }
        UpdatePlayers();
        if (stepped) racetest::AdvanceWorldClock(kFrame);
        return stepped;
    }

    // The demo race of one player booted past the front end, as the program boots it, up to its
    // start: the coordinator that runs it.
    RaceCoordinator *BootDemoRace()
    {
        gWorldTime.Reset();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        Pad.Start(false);
        TheJoylogConfig = kDefaultJoylogConfig;
        TheJoylogConfig.BootToRace = 1;
        TheJoylogConfig.BootRaceEventId = DEMO_TRACK_NUMBER;
        TheJoylogConfig.BootRacerCount = 1;
        TheJoylogConfig.BootRaceSetting5 = 2;
        SkipFE();
        EXPECT_TRUE(TheTrackPathManager.SelectRoute(TheRaceParameters.EventId, false));
        BuildRoadNetwork(TheRaceParameters.EventId);
        RaceCoordinator *rc = new RaceCoordinator;
        rc->Begin();
        rc->QueueEnterState(RCSTATE_LOADING);
        rc->DispatchMessages();
        rc->BeginRacing();
        return rc;
    }

    HeadlessRun Run()
    {
        HeadlessRun run;
        HudText().clear();
        TheFEDatabase.SetPlayerName("HEADLESS");
        EnterRecorder recorder;
        RaceCoordinator *rc = BootDemoRace();
        Player *player = gPlayersByIndex[0];
        EXPECT_NE(player, nullptr);
        if (player == nullptr || player->car == nullptr)
        {
            rc->End();
            delete rc;
            return run;
        }
        Car *car = player->car;
        float along = FindDemoTrackDistance(bVector2(car->Body.position.x, car->Body.position.y), DEMO_TRACK_LENGTH - 10.0f);
        for (; run.Frames < kMaxFrames; run.Frames++)
        {
            if (RaceGetStage() == RACE_STAGE_RACING && player->finishFrame == 0)
            {
                along = FindDemoTrackDistance(bVector2(car->Body.position.x, car->Body.position.y), along);
                Drive(car, along);
            }
            else
                Pad.Set(0, 0);
            const bool stepped = StepFrame(rc);
            if (stepped && RaceGetStage() == RACE_STAGE_RACING && gWorldTime.FrameCounter % 120 == 0)
                run.Hashes.push_back(TheWorld->ComputeHash());
            // The post-race state entered again after its scene: the screens are up.
            const std::vector<int> &entered = EnteredStates();
            if (entered.size() > 1 && entered.back() == RCSTATE_POSTRACE && entered[entered.size() - 2] == RCSTATE_LOADING)
                break;
        }
        for (int s : EnteredStates())
            if (s != RCSTATE_NONE) run.States.push_back(s);
        std::memset(&run.Result, 0, sizeof(run.Result));
        if (car->Racing != nullptr) run.Result.SetFromCar(car->Racing, false);
        run.Hud = HudText();
        rc->End();
        delete rc;
        Pad.Stop();
        TheFEDatabase.SetPlayerName("");
        return run;
    }
};

TEST_F(HeadlessRaceTest, TheDemoRaceRunsToTheResultTheSameWayTwice)
{
    const HeadlessRun first = Run();
    const std::vector<int> states = {RCSTATE_LOADING,       RCSTATE_CAMERA_FLYBY, RCSTATE_PRERACE,
                                     RCSTATE_RACE_IN_PROGRESS, RCSTATE_POSTRACE,  RCSTATE_LOADING,
                                     RCSTATE_POSTRACE};
    EXPECT_EQ(first.States, states) << "Begin, loading, fly-by, pre-race, the race, then the post-race scene and screens";
    // The HUD's elements trace what they show (no language loaded: labels by their hash): the
    // countdown, the laps, each lap's time (the second a new best), the race-over message; the
    // results list the player by the profile's name.
    ExpectInOrder(first.Hud, {"HUD 1: Countdown \"3\"", "HUD 1: Countdown \"2\"", "HUD 1: Countdown \"1\"",
                              "HUD 1: NumberLaps \"/ 2\"", "HUD 1: LapNumber \" 1\"", "HUD 1: BestLapTime \"--:--:--\"",
                              "HUD 1: Countdown \"label 0x00000535\"", "HUD 1: LapNumber \" 2\"",
                              "HUD 1: Lap_Time_Title \"label 0xFC1B498A\"", "HUD 1: Lap_Time_Title \"label 0xA8247197\"",
                              "HUD 1: RaceOverMessage \"",
                              "POSTRACE: results", "POSTRACE:     1 HEADLESS", " 2 finished"});
    EXPECT_EQ(first.Result.Place, 1);
    EXPECT_EQ(first.Result.Status, RACING_CAR_NORMAL_COMPLETION);
    EXPECT_EQ(first.Result.LapsCompleted, 2);
    EXPECT_EQ(first.Result.FinishTime, first.Result.CumulativeTime[2]);
    EXPECT_EQ(first.Result.CumulativeTime[2], first.Result.LapTime[1] + first.Result.LapTime[2]);
    EXPECT_GT(first.Result.LapTime[2], 4000 * 30) << "a lap of 1000 m takes over 30 s at the driver's pace";
    EXPECT_LT(first.Result.LapTime[2], 4000 * 90);

    const HeadlessRun second = Run();
    EXPECT_EQ(second.Hud, first.Hud);
    EXPECT_EQ(second.States, first.States);
    EXPECT_EQ(second.Frames, first.Frames);
    EXPECT_EQ(std::memcmp(&second.Result, &first.Result, sizeof(RacerInfo)), 0) << "the same result record";
    EXPECT_EQ(second.Hashes, first.Hashes) << "the same world every second of the race";
}

// Ten seconds into the race the player's car is rolled over at speed (a knock about its length and
// a lift): it lands on its roof and slides to rest with the pad let go. It comes to rest (rest
// state 2), a second later asks to be put back, and its player puts it back on its wheels by the
// road, from where it drives on.
TEST_F(HeadlessRaceTest, APlayersCarRolledOntoItsRoofInTheRaceIsPutBackOnItsWheels)
{
    RaceCoordinator *rc = BootDemoRace();
    Player *player = gPlayersByIndex[0];
    ASSERT_NE(player, nullptr);
    Car *car = player->car;
    ASSERT_NE(car, nullptr);
    float along = FindDemoTrackDistance(bVector2(car->Body.position.x, car->Body.position.y), DEMO_TRACK_LENGTH - 10.0f);
    // Frames of the roll, of coming to rest on the roof, of the reset; -1 until then.
    int rolled = -1, restedOnRoof = -1, putBack = -1;
    float speedAfter = 0.0f;
    for (int frame = 0; frame < kMaxFrames; frame++)
    {
        const bool racing = RaceGetStage() == RACE_STAGE_RACING;
        if (racing && rolled < 0 && gWorldTime.Ticks4000 - TheRace->StartTime.Ticks > 4000 * 10)
        {
            rolled = frame;
            RigidBody *b = car->Mover->GetRigidBody();
            const bVector3 forward = car->GetForwardVector();
            b->momentum = b->momentum + bVector3(0.0f, 0.0f, 3.0f * b->mass);
            b->angularMomentum = forward * (3.0f * b->mass);
        }
        if (racing && (rolled < 0 || putBack >= 0))
        {
            along = FindDemoTrackDistance(bVector2(car->Body.position.x, car->Body.position.y), along);
            Drive(car, along);
        }
        else
            Pad.Set(0, 0);
        StepFrame(rc);
        if (rolled < 0) continue;
        const bool onRoof = car->Body.matrix.v2.z < -0.9f;
        if (restedOnRoof < 0 && onRoof && car->Mover->GetRestState() == REST_AT_REST) restedOnRoof = frame;
        if (restedOnRoof >= 0 && putBack < 0 && car->Body.matrix.v2.z > 0.9f)
        {
            putBack = frame;
            // The nearest point of the course's centre line.
            float nearest = 1e9f;
            for (float d = 0.0f; d < DEMO_TRACK_LENGTH; d += 0.5f)
            {
                const bVector2 c = GetDemoTrackPoint(d, 0.0f);
                const float off = std::hypot(car->Body.position.x - c.x, car->Body.position.y - c.y);
                if (off < nearest) nearest = off, along = d;
            }
            EXPECT_LT(nearest, 8.0f) << "on the road";
            EXPECT_LE(car->Body.speed, 8.0f + 0.1f);
        }
        if (putBack >= 0 && frame - putBack > 120 * 3)
        {
            speedAfter = car->Body.speed;
            break;
        }
        if (frame - rolled > 120 * 20) break;
    }
    rc->End();
    delete rc;
    Pad.Stop();
    ASSERT_GE(rolled, 0) << "the race ran ten seconds";
    ASSERT_GE(restedOnRoof, 0) << "the roll left the car at rest on its roof";
    ASSERT_GE(putBack, 0) << "the car on its roof is never put back";
    const float waited = (float)(putBack - restedOnRoof) / 120.0f;
    EXPECT_GT(waited, 1.0f) << "a second at rest first";
    EXPECT_LT(waited, 1.5f);
    EXPECT_GT(speedAfter, 5.0f) << "and the player drives on";
}

}  // namespace
