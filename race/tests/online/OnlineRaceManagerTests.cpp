// The online race manager's waits, clock following, problem counting and
// misconduct score, and the LAN server library, over network links that
// the tests play.
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "base/core/tests/TempFolder.h"
#include "platform/Library.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/replay/Joylog.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"
#include "tools/JoylogWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

struct FakeNet
{
    static bool Host;
    static int Dropped;
    static int Left;
};
bool FakeNet::Host = false;
int FakeNet::Dropped = 0;
int FakeNet::Left = 0;

class OnlineRaceManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        gOnlineNetLinks.IsHost = []() { return FakeNet::Host; };
        gOnlineNetLinks.HostConnectionCount = []() { return 1; };
        gOnlineNetLinks.IsLobbyRace = []() { return true; };
        gOnlineNetLinks.DropUnreadyPeers = []() { FakeNet::Dropped++; };
        gOnlineNetLinks.LeaveMatch = []() { FakeNet::Left++; };
        FakeNet::Host = false;
        FakeNet::Dropped = FakeNet::Left = 0;
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Stop(false);
        m.Init(0, nullptr);
        m.State = ONLINE_STATE_OFF;
        gWorldTime.Reset();
        TheFrameClock.RealTime4000 = 1000;
        m.AddOrUpdateRacer(0, true, "LOCAL");
        m.AddOrUpdateRacer(1, false, "PEER");
    }
    void TearDown() override
    {
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
    }
};

TEST(OnlineRacerTest, ARacerCompetesInStatesOneToThreeOnly)
{
    const struct
    {
        int State;
        bool Competing;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}};
    for (const auto &c : cases)
    {
        OnlineRacer racer = {};
        racer.State = c.State;
        EXPECT_EQ(racer.IsCompeting(), c.Competing) << "state " << c.State;
    }
}

// In the front end's online play the manager, once activated, works the lobby every frame; not
// before, not in a boot-to-race match, and not once the match has begun.
TEST_F(OnlineRaceManagerTest, ActivatedInTheFrontEndItWorksTheLobbyEachFrame)
{
    static int sLobbyFrames;
    sLobbyFrames = 0;
    gOnlineNetLinks.LobbyUpdate = [] { sLobbyFrames++; };
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.Update(false);
    EXPECT_EQ(sLobbyFrames, 0) << "not activated";
    m.Activate();
    for (int frame = 0; frame < 3; frame++)
        m.Update(frame == 1);
    EXPECT_EQ(sLobbyFrames, 3);
    m.EnterMatch();
    m.Update(false);
    EXPECT_EQ(sLobbyFrames, 3) << "the match has begun";
    m.Stop(false);
    m.State = ONLINE_STATE_OFF;
    m.SkipFrontEnd = 1;
    m.Activate();
    m.Update(false);
    EXPECT_EQ(sLobbyFrames, 3) << "a boot-to-race match has no lobby";
    m.SkipFrontEnd = 0;
}

TEST_F(OnlineRaceManagerTest, HostDropsSlowPeersAfter35SecondsAClientWaits55)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    const struct
    {
        bool Host;
        float Waited;
        int Dropped;
        int Left;
    } cases[] = {{true, 34.9f, 0, 0}, {true, 36.0f, 1, 0}, {false, 54.0f, 0, 0}, {false, 55.5f, 0, 1}};
    for (const auto &c : cases)
    {
        FakeNet::Host = c.Host;
        FakeNet::Dropped = FakeNet::Left = 0;
        m.State = ONLINE_STATE_WAITING;
        m.StartTime = 0.0f;
        m.WaitStamp = 1000;
        TheFrameClock.RealTime4000 = 1000 + (int32_t)(c.Waited * 4000.0f);
        m.Update(false);
        EXPECT_EQ(FakeNet::Dropped, c.Dropped) << c.Host << " " << c.Waited;
        EXPECT_EQ(FakeNet::Left, c.Left) << c.Host << " " << c.Waited;
        EXPECT_EQ(m.WaitStamp == 0, c.Dropped + c.Left > 0);
    }
}

TEST_F(OnlineRaceManagerTest, AClientFarBehindJumpsANearOneStepsLongerUntilCaughtUp)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.State = ONLINE_STATE_RACING;
    const float dt = 1.0f / 60.0f;

    // 0.3 s behind: the world clock jumps to the network clock.
    m.LastRealTime = TheFrameClock.RealTime4000;
    m.NetworkClock = gWorldTime.Ticks4000 + 1200;
    m.ResyncRequest = 1;
    EXPECT_FLOAT_EQ(m.AdjustTimeStep(dt), dt);
    EXPECT_EQ(gWorldTime.Ticks4000, m.NetworkClock);
    EXPECT_EQ(m.ResyncRequest, 0);

    // 0.1 s behind: steps of at most 1.2 dt until within 0.001 s.
    m.NetworkClock = gWorldTime.Ticks4000 + 400;
    m.ResyncRequest = 1;
    int frames = 0;
    while (m.ResyncRequest != 0 && frames < 100)
    {
        const float step = m.AdjustTimeStep(dt);
        EXPECT_LE(step, 1.2f * dt + 1e-6f);
        EXPECT_GE(step, dt);
        gWorldTime.Ticks4000 += (int32_t)std::lround(step * 4000.0f);
        m.NetworkClock += (int32_t)std::lround(dt * 4000.0f);
        frames++;
    }
    EXPECT_EQ(m.ResyncRequest, 0);
    EXPECT_GE(frames, 30);  // 0.1 s at most 0.2 dt a frame
    EXPECT_LE(std::abs(m.NetworkClock - gWorldTime.Ticks4000), 4);
}

TEST_F(OnlineRaceManagerTest, ProblemCountsStopAt0xFE01AndOnlyInLobbyRaces)
{
    OnlineRacer *r = TheOnlineRaceManager.GetRacer(1);
    for (int i = 0; i < 0x10000; i++)
        r->CountProblem(ONLINE_PROBLEM_SPEED);
    EXPECT_EQ(r->Problems[ONLINE_PROBLEM_SPEED], 0xFE01);
    r->CountProblem(16);  // no such kind
    TheOnlineRaceManager.CountingSuspended = 1;
    r->CountProblem(ONLINE_PROBLEM_CLOCK);
    TheOnlineRaceManager.CountingSuspended = 0;
    gOnlineNetLinks.IsLobbyRace = []() { return false; };
    r->CountProblem(ONLINE_PROBLEM_CLOCK);
    EXPECT_EQ(r->Problems[ONLINE_PROBLEM_CLOCK], 0);
}

TEST_F(OnlineRaceManagerTest, MisconductScoreByRateAndWeight)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    OnlineRacer *r = m.GetRacer(1);
    m.State = ONLINE_STATE_RACING;
    m.StartTime = 1.0f;
    gWorldTime.Seconds = 121.0f;  // two minutes of racing
    EXPECT_EQ(r->GetMisconductScore(), 0);
    r->Problems[ONLINE_PROBLEM_CLOCK] = 1;  // weight 10: 1 / 2 / 10 x 100
    EXPECT_EQ(r->GetMisconductScore(), 5);
    EXPECT_FALSE(r->IsCheating());
    r->Problems[ONLINE_PROBLEM_SPEED] = 1;  // weight 0: any count is 100
    EXPECT_EQ(r->GetMisconductScore(), 100);
    EXPECT_TRUE(r->IsCheating());
    m.State = ONLINE_STATE_OVER - 2;  // no race running
    EXPECT_EQ(r->GetMisconductScore(), 0);
}

// Every racer record and the get-away record, as bytes to compare.
static std::vector<uint8_t> RacerBytes()
{
    const OnlineRaceManager &m = TheOnlineRaceManager;
    std::vector<uint8_t> bytes((const uint8_t *)&m.GetAway, (const uint8_t *)(&m.GetAway + 1));
    for (int slot = 0; slot < ONLINE_MAX_RACERS; slot++)
    {
        const uint8_t *r = (const uint8_t *)m.GetRacer(slot);
        bytes.insert(bytes.end(), r, r + sizeof(OnlineRacer));
    }
    return bytes;
}

// A peer message naming a racer slot of 6 or more is dropped whole; the same
// message naming slot 5 reaches that racer. (A car state changes a racer only
// through its car, which these racers lack: its slots are tried with cars in
// the online race-side tests.)
TEST_F(OnlineRaceManagerTest, AMessageNamingASlotOfSixOrMoreIsDropped)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    for (int slot = 2; slot < ONLINE_MAX_RACERS; slot++)
        m.AddOrUpdateRacer(slot, false, "PEER");
    for (int slot = 1; slot < ONLINE_MAX_RACERS; slot++)
        m.GetRacer(slot)->SetState(2);
    m.State = ONLINE_STATE_RACING;
    m.StartTime = 0.0f;
    const int ids[] = {ONLINE_MSG_CAR_STATE, ONLINE_MSG_TUNING_DIGEST, ONLINE_MSG_STYLE_REPORT, R_BI_DRIVERFINISH,
                       R_SC_GETAWAYLOST};
    for (int id : ids)
        for (int slot : {6, 7, 255, 5})
        {
            static uint8_t buffer[1024];
            std::memset(buffer, 0, sizeof(buffer));
            BitWriter w(buffer, sizeof(buffer));
            w.WriteBits((uint32_t)slot, 8);
            if (id == ONLINE_MSG_CAR_STATE) w.WriteBits(0, 4);              // no groups
            if (id == ONLINE_MSG_TUNING_DIGEST) w.WriteBits(0x1234, 32);    // not the racer's digest
            if (id == ONLINE_MSG_STYLE_REPORT)
            {
                w.WriteBits(1, 32);  // sequence
                w.WriteBits(7, 32);  // total
                w.WriteBits(0, 8);   // no moments
            }
            if (id == R_BI_DRIVERFINISH)
            {
                w.WriteBits(1, 8);
                w.WriteBits(0, 8);
                w.WriteBits(1, 8);
                static const uint8_t zeros[ONLINE_PROBLEM_KINDS * 2 + ONLINE_RESULT_RECORD] = {};
                w.WriteRaw(zeros, sizeof(zeros));
            }
            if (id == R_SC_GETAWAYLOST) w.WriteBits(4000, 32);
            ASSERT_FALSE(w.Overflow);
            const std::vector<uint8_t> before = RacerBytes();
            BitReader r(buffer, w.GetByteCount());
            m.OnPeerMessage(id, 1, r, gWorldTime.Seconds);
            EXPECT_EQ(RacerBytes() != before, slot == 5 && id != ONLINE_MSG_CAR_STATE)
                << "message " << id << ", slot " << slot;
        }
    // The peer session's departure of a racer, by the racer number it names.
    for (int slot : {6, 7, 255, 5})
    {
        const std::vector<uint8_t> before = RacerBytes();
        m.RacerLeft(slot, true);
        EXPECT_EQ(RacerBytes() != before, slot == 5) << "racer left, slot " << slot;
    }
}

// A racer's name fills its 16-byte field: a name of 16 characters keeps all 16 (no terminator),
// a longer one is cut at 16, a shorter one is zero-padded; a new racer and the local racer's
// update both store it so, and the racer is found again by the name it was given.
TEST_F(OnlineRaceManagerTest, ARacerNameKeepsUpToSixteenCharacters)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    const char *names[] = {"", "R", "FIFTEEN_LETTERS", "SIXTEEN_LETTERS_", "SEVENTEEN_LETTERS"};
    for (const char *name : names)
    {
        char expected[ONLINE_RACER_NAME] = {};
        std::memcpy(expected, name, std::min(std::strlen(name), sizeof(expected)));
        if (m.GetRacer(2) != nullptr) m.GetRacer(2)->State = 0;
        m.RemoveOutRacers(); // slot 2 is free again
        ASSERT_EQ(m.GetRacer(2), nullptr);
        OnlineRacer *added = m.AddOrUpdateRacer(2, false, name);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(std::memcmp(added->Name, expected, sizeof(expected)), 0) << "new racer '" << name << "'";
        OnlineRacer *local = m.AddOrUpdateRacer(0, true, name);
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(std::memcmp(local->Name, expected, sizeof(expected)), 0) << "local racer '" << name << "'";
        if (name[0] != 0)
        {
            EXPECT_EQ(m.FindRacerByName(name), local) << name;
        }
    }
}

TEST_F(OnlineRaceManagerTest, ServerTuningComesFromTheLobbyRecord)
{
    gOnlineNetLinks.GetLobbySetting = [](const char *field, const char *fallback) -> const char * {
        if (std::strcmp(field, "RESPONSE_GRAPH") == 0) return "1 2 3";
        if (std::strcmp(field, "MIN_CHEAT_THRESHOLD") == 0) return "70";
        if (std::strcmp(field, "RESPONSE_REMAP2") == 0) return "30 15";
        return fallback;
    };
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.LoadServerTuning(2);
    EXPECT_FLOAT_EQ(m.Weights[0], 1.0f);
    EXPECT_FLOAT_EQ(m.Weights[2], 3.0f);
    EXPECT_FLOAT_EQ(m.Weights[3], 5.0f);  // the rest keep their defaults
    EXPECT_EQ(m.CheatThreshold, 70);
    EXPECT_EQ(m.SendRates[0], 30);
    EXPECT_EQ(m.SendRates[2], 5);
}

// The session's call to load the race leaves the front end when the race was entered through it
// (its screens close and its data unloads on the way), and loads the region at once otherwise.
TEST_F(OnlineRaceManagerTest, TheRaceLoadLeavesTheFrontEndFirstWhenEnteredThroughIt)
{
    static int flowState = 0, unloads = 0, regions = 0;
    const struct
    {
        int State;
        int Unloads, Regions;
    } cases[] = {
        {GAME_FLOW_STATE_IN_FRONTEND, 1, 0}, // the lobby's game room hands over
        {0, 0, 1},                           // a boot straight to the race
        {GAME_FLOW_STATE_RACING, 0, 1},      // a rematch from the race
        {-1, 0, 1},                          // no game flow installed
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.State);
        ResetGameFlowLinks();
        gGameFlowLinks.GetState = []() { return flowState; };
        gGameFlowLinks.BeginUnloadingFrontEnd = []() { unloads++; };
        gGameFlowLinks.BeginLoadingRegion = []() { regions++; };
        flowState = c.State;
        unloads = regions = 0;
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.State = ONLINE_STATE_MATCH;
        m.StartLoading();
        EXPECT_EQ(m.State, ONLINE_STATE_SETUP);
        EXPECT_EQ(unloads, c.Unloads);
        EXPECT_EQ(regions, c.Regions);
    }
    ResetGameFlowLinks();
}

TEST(LanServer, StartsThroughTheServerLibraryAndFailsWithoutIt)
{
    PlatformSetLibraryFolder("/nonexistent");
    EXPECT_FALSE(StartLanServer("lan"));
    PlatformSetLibraryFolder(VX_TEST_LIBRARY_DIR);
    EXPECT_TRUE(StartLanServer("lan"));
    EXPECT_TRUE(StartLanServer("again"));  // already running
    StopLanServer();
    PlatformSetLibraryFolder(nullptr);
}

// Hosting is outside data: a recording keeps its outcome, and its playback
// answers from the log without loading the library (or opening a socket).
TEST(LanServer, APlaybackAnswersFromTheLogAndLoadsNothing)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("lanserver"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Root);
    JoylogEnabled = 1;
    JoylogWriter w;
    w.Record(1, 1, JOYLOG_CHANNEL_NETWORK);
    w.Record(0, 1, JOYLOG_CHANNEL_NETWORK);
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", w.Data()));
    JoylogOpen();
    ASSERT_TRUE(JoylogIsPlaying());
    // No library to load, yet the log says the server started ...
    PlatformSetLibraryFolder("/nonexistent");
    EXPECT_TRUE(StartLanServer("lan"));
    // ... and a loadable library is not loaded when the log says it failed.
    PlatformSetLibraryFolder(VX_TEST_LIBRARY_DIR);
    EXPECT_FALSE(StartLanServer("lan"));
    StopLanServer();
    JoylogClose();

    // Recording: the live outcomes go into the log, in order.
    std::filesystem::remove(folder.Root + "/ReplayJoylog.jlg");
    JoylogOpen();
    ASSERT_TRUE(JoylogIsRecording());
    EXPECT_TRUE(StartLanServer("lan"));
    StopLanServer();
    PlatformSetLibraryFolder("/nonexistent");
    EXPECT_FALSE(StartLanServer("lan"));
    JoylogClose();
    JoylogWriter expected;
    expected.Record(1, 1, JOYLOG_CHANNEL_NETWORK);
    expected.Record(0, 1, JOYLOG_CHANNEL_NETWORK);
    const std::vector<uint8_t> captured = folder.Read("CaptureJoylog.jlg");
    EXPECT_EQ(captured, expected.Data());
    JoylogEnabled = 0;
    PlatformSetLibraryFolder(nullptr);
    std::filesystem::current_path(previous);
}

} // namespace
