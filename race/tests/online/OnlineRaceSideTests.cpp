// The race side of an online race: a finish the online race refuses, racers
// that drop, the results and their order, the grid, and the get-away rules
// (the host's leader and lost chasers, the gap along the leader's road).
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "anim/SceneDirector.h"
#include "fe/hud/HudRaceLinks.h"
#include "fe/race/postrace/PostRaceLinks.h"
#include "fe/hud/HudRaceServices.h"
#include "base/StringHash.h"
#include "physics/RigidBody.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/rules/GetAwayLead.h"
#include "race/RaceLinks.h"
#include "race/online/OnlineCarState.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/online/OnlineResultsLayout.h"
#include "race/coordinator/Player.h"
#include "race/rules/RacerInfo.h"
#include "race/coordinator/UnitsOption.h"
#include "race/tests/RaceRulesTestSupport.h"
#include "runstate/FrameClock.h"
#include "world/roads/RoadNetwork.h"

#include <algorithm>
#include <cstring>
#include <vector>

using racetest::AdvanceWorldClock;
using racetest::RaceRulesTest;

namespace
{

struct SentMessage
{
    int Id;
    std::vector<uint8_t> Data;
    int Bits;
};

struct FakeNet
{
    static std::vector<SentMessage> Sent;
    static bool Host;
    static std::vector<uint8_t> Lobby;
    static const char *BreakTime;
};
std::vector<SentMessage> FakeNet::Sent;
bool FakeNet::Host = true;
std::vector<uint8_t> FakeNet::Lobby;
const char *FakeNet::BreakTime = "0";

class OnlineRaceSideTest : public RaceRulesTest
{
  protected:
    void SetUp() override
    {
        RaceRulesTest::SetUp();
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        FakeNet::Sent.clear();
        FakeNet::Lobby.clear();
        FakeNet::Host = true;
        FakeNet::BreakTime = "0";
        gOnlineNetLinks.SendMessage = [](int id, const uint8_t *data, int bits, bool) {
            FakeNet::Sent.push_back({id, std::vector<uint8_t>(data, data + (bits + 7) / 8), bits});
            return true;
        };
        gOnlineNetLinks.SendLobbyResults = [](const uint8_t *data, int bytes) {
            FakeNet::Lobby.assign(data, data + bytes);
            return true;
        };
        gOnlineNetLinks.IsHost = []() { return FakeNet::Host; };
        gOnlineNetLinks.HostConnectionCount = []() { return 1; };
        gOnlineNetLinks.IsLobbyRace = []() { return true; };
        gOnlineNetLinks.GetLobbySetting = [](const char *field, const char *fallback) {
            return std::strcmp(field, "BRKTIME") == 0 ? FakeNet::BreakTime : fallback;
        };
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Init(0, nullptr);
        std::memset(&m.GetAway, 0, sizeof(m.GetAway));
        m.State = ONLINE_STATE_RACING;
        m.StartTime = 0.5f;
        TheFrameClock.RealTime4000 = 1000;
    }
    void TearDown() override
    {
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        TheOnlineRaceManager.RematchFlag = 0;
        TheOnlineRaceManager.OnlineKind = 0;
        TheOnlineRaceManager.FlowMode = 0;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        RaceRulesTest::TearDown();
    }

    // A car for each racer slot (car id = slot), the first local, the others remote.
    std::vector<Car *> AddOnlineRacers(int n, float percent = 10.0f)
    {
        std::vector<Car *> cars;
        for (int i = 0; i < n; i++)
        {
            Car *car = AddRacer(i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, percent + (float)i);
            if (i != 0) car->Info->SetRemote(true);
            OnlineRacer *r = TheOnlineRaceManager.AddOrUpdateRacer(i, i == 0, i == 0 ? "LOCAL" : "PEER");
            r->SetState(2);
            cars.push_back(car);
        }
        return cars;
    }

    // A fresh world and a racing online race with default race settings.
    void StartAgain()
    {
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
        NextX = 0;
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_RACING;
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
    }

    // A remote racer's finish message as its machine sends it: a completion of
    // `laps` laps at `time` ticks after the start, by its own measure.
    static void DeliverFinish(int racer, int laps, int32_t time)
    {
        uint8_t buffer[600];
        BitWriter w(buffer, sizeof(buffer));
        w.WriteBits((uint32_t)racer, 8);
        w.WriteBits(1, 8);  // the place as the sender saw it
        w.WriteBits(0, 8);
        w.WriteBits(RACING_CAR_NORMAL_COMPLETION, 8);
        uint8_t problems[32] = {};
        w.WriteRaw(problems, sizeof(problems));
        RacerInfo record = {};
        record.Status = RACING_CAR_NORMAL_COMPLETION;
        record.Place = 1;
        record.LapsCompleted = laps;
        record.FinishTime = time;
        w.WriteRaw(&record, sizeof(record));
        TheOnlineRaceManager.GetRacer(racer)->Digest = 0x1234;
        BitReader reader(buffer, w.GetByteCount());
        TheOnlineRaceManager.OnPeerMessage(R_BI_DRIVERFINISH, racer, reader, gWorldTime.Seconds);
    }

    static int CountSent(int id)
    {
        int n = 0;
        for (const SentMessage &m : FakeNet::Sent)
            n += m.Id == id;
        return n;
    }
};

TEST_F(OnlineRaceSideTest, ALocalFinishWithTooFewLapsIsRefusedAndCountedThenSentOnceComplete)
{
    TheRaceParameters.LapCount = 3;
    std::vector<Car *> cars = AddOnlineRacers(2);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    RacingCar *local = cars[0]->Racing;
    OnlineRacer *entry = TheOnlineRaceManager.GetRacer(0);

    local->LapsCompleted = 2;
    EXPECT_FALSE(race->FinishRacer(race->FindOrderIndex(local), 0, false, RACING_CAR_NORMAL_COMPLETION));
    EXPECT_EQ(local->Status, RACING_CAR_NOT_FINISHED);
    EXPECT_EQ(local->Place, 0);
    EXPECT_EQ(entry->Problems[ONLINE_PROBLEM_LAPS], 1);
    EXPECT_EQ(entry->State, 2);
    EXPECT_EQ(CountSent(R_BI_DRIVERFINISH), 0);

    local->LapsCompleted = 3;
    EXPECT_TRUE(race->FinishRacer(race->FindOrderIndex(local), 0, false, RACING_CAR_NORMAL_COMPLETION));
    EXPECT_EQ(local->Status, RACING_CAR_NORMAL_COMPLETION);
    EXPECT_EQ(local->Place, 1);
    EXPECT_EQ(entry->State, 3);
    ASSERT_EQ(CountSent(R_BI_DRIVERFINISH), 1);
    EXPECT_EQ(FakeNet::Sent.back().Bits, 32 + 32 * 8 + ONLINE_RESULT_RECORD * 8);
    // The local winner's finish arms the others' time-out.
    EXPECT_GT(race->FinishTimeout, 0.0f);
}

TEST_F(OnlineRaceSideTest, ARemoteRacerEndsOnlyByItsOwnMessage)
{
    std::vector<Car *> cars = AddOnlineRacers(2);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    RacingCar *remote = cars[1]->Racing;
    EXPECT_FALSE(race->FinishRacer(race->FindOrderIndex(remote), 0, false, RACING_CAR_NORMAL_COMPLETION));
    EXPECT_EQ(remote->Status, RACING_CAR_NOT_FINISHED);

    // Its finish message: index, place, fade, kind, problem counts, record.
    uint8_t buffer[600];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(1, 8);
    w.WriteBits(1, 8);
    w.WriteBits(1, 8);
    w.WriteBits(RACING_CAR_NORMAL_COMPLETION, 8);
    uint8_t problems[32] = {};
    problems[2 * ONLINE_PROBLEM_SPEED] = 5;
    w.WriteRaw(problems, sizeof(problems));
    RacerInfo record = {};
    record.LapsCompleted = 2;
    record.Stats.TopSpeed = 42.5f;
    w.WriteRaw(&record, sizeof(record));
    TheOnlineRaceManager.GetRacer(1)->Digest = 0x1234;
    BitReader reader(buffer, w.GetByteCount());
    TheOnlineRaceManager.OnPeerMessage(R_BI_DRIVERFINISH, 1, reader, gWorldTime.Seconds);
    const OnlineRacer *entry = TheOnlineRaceManager.GetRacer(1);
    EXPECT_EQ(entry->State, 3);
    EXPECT_EQ(entry->Problems[ONLINE_PROBLEM_SPEED], 5);
    EXPECT_EQ(remote->Status, RACING_CAR_NORMAL_COMPLETION);
    EXPECT_EQ(entry->Problems[ONLINE_PROBLEM_LAPS], 0) << "2 laps of a 2-lap race";

    // A result record of a remote racer that has ended stands for it.
    RacerInfo info = {};
    info.SetFromCar(remote, false);
    EXPECT_EQ(info.LapsCompleted, 2);
    EXPECT_EQ(info.Stats.TopSpeed, 42.5f) << "the record it sent, not the local one";
    // Its place is the one this machine ranks it (the sender's own guess was 0).
    EXPECT_EQ(info.Place, 1);
    EXPECT_EQ(remote->Place, 1);
}

// Two finishes close together: each machine hears its own at once and the
// other's a message later. Whatever the order of arrival, the places follow
// the finish times each racer's own machine measured (race time), the lower
// racer number first on equal times, and no two racers share a place. The
// result records (what the results screens read) carry the same places.
TEST_F(OnlineRaceSideTest, ClosePhotoFinishesArePlacedByFinishTimeInEitherArrivalOrder)
{
    const struct
    {
        int32_t LocalTime, RemoteTime;  // ticks after the start
        int LocalPlace, RemotePlace;
    } cases[] = {{40000, 40008, 1, 2}, {40008, 40000, 2, 1}, {40000, 40000, 1, 2}};
    for (const auto &c : cases)
        for (bool remoteHeardFirst : {false, true})
        {
            StartAgain();
            std::vector<Car *> cars = AddOnlineRacers(2);
            Race *race = MakeRace();
            race->SetState(RACE_STAGE_RACING);
            RacingCar *local = cars[0]->Racing;
            RacingCar *remote = cars[1]->Racing;
            local->LapsCompleted = (int8_t)race->LapCount;
            local->LineTime[race->Lines.FinishLine] = race->StartTime.Ticks + c.LocalTime;
            auto finishLocal = [&] {
                EXPECT_TRUE(race->FinishRacer(race->FindOrderIndex(local), 0, false, RACING_CAR_NORMAL_COMPLETION));
            };
            if (!remoteHeardFirst) finishLocal();
            DeliverFinish(1, race->LapCount, c.RemoteTime);
            if (remoteHeardFirst) finishLocal();

            const char *order = remoteHeardFirst ? "remote heard first" : "local first";
            EXPECT_EQ(remote->Status, RACING_CAR_NORMAL_COMPLETION) << order;
            EXPECT_EQ(remote->FinishTime, c.RemoteTime) << "the sender's own measure; " << order;
            EXPECT_EQ(local->FinishTime, c.LocalTime) << order;
            EXPECT_EQ(local->Place, c.LocalPlace) << c.LocalTime << " " << c.RemoteTime << " " << order;
            EXPECT_EQ(remote->Place, c.RemotePlace) << c.LocalTime << " " << c.RemoteTime << " " << order;
            RacerInfo shown[2];
            shown[0].SetFromCar(local, false);
            shown[1].SetFromCar(remote, false);
            EXPECT_EQ(shown[0].Place, c.LocalPlace) << order;
            EXPECT_EQ(shown[1].Place, c.RemotePlace) << order;
            // The results sorted at the race's end agree.
            TheOnlineRaceManager.SortResults();
            EXPECT_EQ(local->Place, c.LocalPlace) << order;
            EXPECT_EQ(remote->Place, c.RemotePlace) << order;
            delete race;
        }
}

// A completion outranks a racer that ended otherwise, which gives up its place
// to it and takes the last one free: never two racers in one place.
TEST_F(OnlineRaceSideTest, ARacerThatDroppedGivesItsPlaceToALaterCompletion)
{
    std::vector<Car *> cars = AddOnlineRacers(3);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    // Racer 2 drops while leading: it ends at its position, first.
    RacingCar *dropped = cars[2]->Racing;
    TheOnlineRaceManager.GetRacer(2)->SetState(4);
    race->FinishRacer(race->FindOrderIndex(dropped), 1, true, RACING_CAR_ONLINE_DISCONNECT);
    ASSERT_EQ(dropped->Place, 1);
    DeliverFinish(1, race->LapCount, 50000);
    RacingCar *local = cars[0]->Racing;
    local->LapsCompleted = (int8_t)race->LapCount;
    local->LineTime[race->Lines.FinishLine] = race->StartTime.Ticks + 52000;
    race->FinishRacer(race->FindOrderIndex(local), 0, false, RACING_CAR_NORMAL_COMPLETION);
    EXPECT_EQ(cars[1]->Racing->Place, 1);
    EXPECT_EQ(local->Place, 2);
    EXPECT_EQ(dropped->Place, 3);
    delete race;
}

// A peer that finished first has not left: the local racer races on to its
// own finish, and the race is over once it is in. A peer that leaves does end
// the local racer's race for want of opponents.
TEST_F(OnlineRaceSideTest, ThePeersFinishLeavesTheLocalRacerRacingItsLeavingDoesNot)
{
    const struct
    {
        bool PeerLeaves;
        int LocalState;
        int LocalStatus;
    } cases[] = {{false, 2, RACING_CAR_NOT_FINISHED}, {true, 0, RACING_CAR_ONLINE_DISCONNECT}};
    for (const auto &c : cases)
    {
        StartAgain();
        std::vector<Car *> cars = AddOnlineRacers(2);
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        OnlineRaceManager &m = TheOnlineRaceManager;
        if (c.PeerLeaves)
            m.OnRacerLeft(1, true);
        else
            DeliverFinish(1, race->LapCount, 40000);
        for (int frame = 0; frame < 3; frame++)
        {
            AdvanceWorldClock(0.05f);
            m.Update(false);
        }
        EXPECT_EQ(m.GetRacer(0)->State, c.LocalState) << c.PeerLeaves;
        EXPECT_EQ(cars[0]->Racing->Status, c.LocalStatus) << c.PeerLeaves;
        EXPECT_EQ(m.State, c.PeerLeaves ? ONLINE_STATE_OVER : ONLINE_STATE_RACING) << c.PeerLeaves;
        if (!c.PeerLeaves)
        {
            RacingCar *local = cars[0]->Racing;
            local->LapsCompleted = (int8_t)race->LapCount;
            local->LineTime[race->Lines.FinishLine] = race->StartTime.Ticks + 48000;
            ASSERT_TRUE(race->FinishRacer(race->FindOrderIndex(local), 0, false, RACING_CAR_NORMAL_COMPLETION));
            m.Update(false);
            EXPECT_EQ(m.State, ONLINE_STATE_OVER);
            EXPECT_EQ(local->Place, 2);
            EXPECT_EQ(cars[1]->Racing->Place, 1);
        }
        delete race;
    }
}

TEST_F(OnlineRaceSideTest, RemoteRacersDroppingTogetherOnTheHostAreAHostSideDrop)
{
    const struct
    {
        float Apart;
        bool HostDrop;
    } cases[] = {{0.2f, true}, {0.25f, true}, {0.5f, false}};
    for (const auto &c : cases)
    {
        StartAgain();
        std::vector<Car *> cars = AddOnlineRacers(3);
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        TheOnlineRaceManager.OnRacerLeft(1, false);
        AdvanceWorldClock(c.Apart);
        TheOnlineRaceManager.OnRacerLeft(2, false);
        EXPECT_EQ(cars[1]->Racing->Status, RACING_CAR_ONLINE_DISCONNECT);
        EXPECT_EQ(cars[2]->Racing->Status, RACING_CAR_ONLINE_DISCONNECT);
        EXPECT_EQ(TheOnlineRaceManager.GetRacer(1)->State, 4);
        TheOnlineRaceManager.EndRace(false);
        EXPECT_EQ(TheOnlineRaceManager.State, ONLINE_STATE_OVER);
        EXPECT_EQ(TheOnlineRaceManager.GetRacer(2)->State, c.HostDrop ? 0 : 4) << c.Apart;
        EXPECT_EQ(TheOnlineRaceManager.GetRacer(0)->State, c.HostDrop ? 4 : 2) << c.Apart;
        EXPECT_FALSE(FakeNet::Lobby.empty()) << "the results went to the lobby";
        delete race;
    }
}

TEST_F(OnlineRaceSideTest, ResultsRankCompletionsByTimeOthersByProgressAndDisconnectionsLast)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.State = ONLINE_STATE_OVER;
    const struct
    {
        int Status;
        int32_t Time;
        float Progress;
        int Place;
    } racers[] = {{RACING_CAR_ONLINE_DISCONNECT, 0, 1.9f, 5},
                  {RACING_CAR_NORMAL_COMPLETION, 9000, 2.0f, 2},
                  {RACING_CAR_TIMEUP, 0, 1.5f, 4},
                  {RACING_CAR_NORMAL_COMPLETION, 8000, 2.0f, 1},
                  {RACING_CAR_TIMEUP, 0, 1.7f, 3}};
    for (int i = 0; i < 5; i++)
    {
        OnlineRacer *r = m.AddOrUpdateRacer(i, i == 0, "R");
        RacerInfo info = {};
        info.Status = racers[i].Status;
        info.FinishTime = racers[i].Time;
        info.Progress = racers[i].Progress;
        std::memcpy(r->StateBuffer, &info, sizeof(info));
    }
    m.GetRacer(3)->Problems[ONLINE_PROBLEM_SPEED] = 2;
    m.SortResults();
    for (int i = 0; i < 5; i++)
    {
        RacerInfo info;
        std::memcpy(&info, m.GetRacer(i)->StateBuffer, sizeof(info));
        EXPECT_EQ(info.Place, racers[i].Place) << i;
    }

    ASSERT_GT(m.SendResults(), 0);
    BitReader reader(FakeNet::Lobby.data(), (int)FakeNet::Lobby.size());
    uint32_t kind, count, flow, skin, track, reversed, laps;
    reader.ReadBits(&kind, 8);
    reader.ReadBits(&count, 8);
    reader.ReadBits(&flow, 8);
    reader.ReadBits(&skin, 8);
    reader.ReadBits(&track, 16);
    reader.ReadBits(&reversed, 8);
    reader.ReadBits(&laps, 8);
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(flow, 0u);
    EXPECT_EQ(track, (uint32_t)TheRaceParameters.TrackNumber);
    // Each racer: 4 bytes, 12 words, a state byte, the problem mask and its counts.
    int bits = 0;
    for (int i = 0; i < 5; i++)
        bits += 4 * 8 + 12 * 32 + 8 + 16 + (i == 3 ? 16 : 0);
    EXPECT_EQ((int)FakeNet::Lobby.size(), (64 + bits + 7) / 8);

    // The lobby server's reader gives back what was sent, racer by racer.
    OnlineResultsMessage read;
    ASSERT_TRUE(ReadOnlineResults(FakeNet::Lobby.data(), (int)FakeNet::Lobby.size(), &read));
    ASSERT_EQ(read.Count, 5);
    EXPECT_EQ(read.Track, (uint16_t)TheRaceParameters.TrackNumber);
    for (int i = 0; i < 5; i++)
    {
        EXPECT_EQ(read.Racers[i].Place, racers[i].Place) << i;
        EXPECT_EQ(read.Racers[i].Status, racers[i].Status) << i;
        EXPECT_FLOAT_EQ(read.Racers[i].Progress, racers[i].Progress) << i;
        EXPECT_FLOAT_EQ(read.Racers[i].FinishSeconds, (float)racers[i].Time * 0.00025f) << i;
        EXPECT_EQ(read.Racers[i].Problems[ONLINE_PROBLEM_SPEED], i == 3 ? 2 : 0) << i;
    }
}

TEST_F(OnlineRaceSideTest, EveryMachineDealsTheSameGridFromTheSeedAndARematchLeaderStartsFirst)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    DriverInfo *drivers[4];
    for (int i = 0; i < 4; i++)
    {
        drivers[i] = NewDriver(i, i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER);
        TheRaceParameters.AddDriver(*drivers[i]);
        m.AddOrUpdateRacer(i, i == 0, "R");
    }
    m.RematchSeed = 77;
    auto deal = [&]() {
        m.AssignGrid();
        std::vector<int> grid;
        for (int i = 0; i < 4; i++)
            grid.push_back(TheRaceParameters.FindDriver(i)->GetGridSlot());
        return grid;
    };
    const std::vector<int> first = deal();
    EXPECT_EQ(deal(), first);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(TheRaceParameters.LocalRacerNumber, first[0] - 1);

    m.OnlineKind = ONLINE_KIND_GET_AWAY;
    m.FlowMode = ONLINE_FLOW_MODE_LOBBY;
    m.RematchFlag = 1;
    m.GetAway.Leader = 2;
    const std::vector<int> rematch = deal();
    EXPECT_EQ(rematch[2], 1);
    sorted = rematch;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(OnlineRaceSideTest, EveryoneIsDoneWhenTheMatchIsOverALeftLocalRacerAfterThreeSeconds)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    OnlineRacer *local = m.AddOrUpdateRacer(0, true, "LOCAL");
    local->SetState(2);
    EXPECT_FALSE(AllPlayersFinished()) << "still racing";
    m.State = ONLINE_STATE_OVER;
    EXPECT_TRUE(AllPlayersFinished());
    local->SetState(4);
    m.RaceOverTime = gWorldTime.Ticks4000;
    AdvanceWorldClock(2.9f);
    EXPECT_FALSE(m.AllRacersDone());
    AdvanceWorldClock(0.2f);
    EXPECT_TRUE(m.AllRacersDone());
}

// A drift or short-track racer and a drag car that blew its engine or wrecked
// stay where they ended; any other end leaves the body free.
TEST_F(OnlineRaceSideTest, DriftShortTrackAndWreckedDragEndsFreezeTheBody)
{
    const struct
    {
        bool Drift, ShortTrack;
        int Kind;
        bool Frozen;
    } cases[] = {
        {true, false, RACING_CAR_NORMAL_COMPLETION, true},
        {false, true, RACING_CAR_NORMAL_COMPLETION, true},
        {false, false, RACING_CAR_DRAG_TOTALLED, true},
        {false, false, RACING_CAR_DRAG_BLOWNENGINE, true},
        {false, false, RACING_CAR_NORMAL_COMPLETION, false},
    };
    for (const auto &c : cases)
    {
        StartAgain();
        TheRaceParameters.LapCount = 1;
        TheRaceParameters.DriftTypeRace = c.Drift ? 1 : 0;
        TheRaceParameters.RaceKindFlags[3] = c.ShortTrack ? 1 : 0;
        std::vector<Car *> cars = AddOnlineRacers(2);
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        cars[0]->SetMover(MOVER_KIND_PHYSICS);
        RigidBody *body = cars[0]->Mover->GetRigidBody();
        ASSERT_NE(body, nullptr);
        body->momentum = bVector3(5, 0, 0);
        cars[0]->Racing->LapsCompleted = 1;
        ASSERT_TRUE(race->FinishRacer(race->FindOrderIndex(cars[0]->Racing), 0, false, c.Kind)) << c.Kind;
        EXPECT_EQ(body->IsActive(), !c.Frozen) << c.Drift << c.ShortTrack << c.Kind;
        EXPECT_EQ(body->momentum.x, c.Frozen ? 0.0f : 5.0f);
        delete race;
    }
}

// The local racer's slot picks its car's colours; the pre-race and the start
// tell the scene manager and pull the camera back, the cars take the room's
// collision setting, a departure shows on the HUD, and the race's end brings
// the camera in again.
TEST_F(OnlineRaceSideTest, TheOnlineRaceTellsTheCarsTheHudAndTheScenes)
{
    ResetRaceLinks();
    InstallHudRaceLinks();
    InstallPostRaceLinks();
    InstallAnimRaceLinks();
    TheSceneDirector.Reset();
    TheHudRaceServices = HudRaceServices{};
    OnlineRaceManager &m = TheOnlineRaceManager;

    DriverInfo *driver = NewDriver(0, DRIVER_KIND_HUMAN);
    TheRaceParameters.AddDriver(*driver);
    TheRaceParameters.PlayerDriverIds[0] = 0;
    m.AddOrUpdateRacer(0, true, "LOCAL");
    m.SetLocalSlot(2);
    DriverInfo *placed = TheRaceParameters.FindDriver(2);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetGridSlot(), 3);
    EXPECT_EQ(placed->GetRide().GetDummyWheelHash(), bStringHash("DUMMY_WHEEL3"));
    m.Stop(false);
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;

    std::vector<Car *> cars = AddOnlineRacers(3);
    Race *race = MakeRace();
    m.State = ONLINE_STATE_SETUP;
    m.RoomCollisions = 0;
    m.StartPreRace();
    EXPECT_EQ(TheSceneDirector.OnlinePreRaces, 1);
    EXPECT_EQ(TheSceneDirector.CameraPullBack, 6.0f);
    m.StartRace();
    EXPECT_EQ(TheSceneDirector.OnlineStarts, 1);
    for (Car *car : cars)
        EXPECT_EQ(car->CarBody->CollidesWithCars, 0) << car->CarId;

    EXPECT_EQ(TheHudRaceServices.RacersLeft, 0);
    m.OnRacerLeft(1, true);
    EXPECT_EQ(TheHudRaceServices.RacersLeft, 1);
    EXPECT_EQ(m.GetRacer(1)->State, 6);
    m.EndRace(false);
    EXPECT_EQ(TheSceneDirector.CameraPullBack, 3.0f);
    delete race;
    ResetRaceLinks();
}

// The state of `from` as its machine sends it, in a message naming the racer of slot `to`.
static void DeliverCarState(Car *from, int to)
{
    const int all = ONLINE_GROUP_POSE | ONLINE_GROUP_MOTION | ONLINE_GROUP_HYDRAULICS | ONLINE_GROUP_DRIVER;
    uint8_t buffer[128];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits((uint32_t)to, 8);
    w.WriteBits((uint32_t)all, 4);
    OnlineCarState(from).Write(w, all);
    ASSERT_FALSE(w.Overflow);
    BitReader r(buffer, w.GetByteCount());
    TheOnlineRaceManager.OnPeerMessage(ONLINE_MSG_CAR_STATE, to, r, gWorldTime.Seconds);
}

// Every machine sends its car from the moment the race has loaded (the start
// is timed by those states); a state before the start counts only when its car
// drives away from the grid. A standing start begins three countdown steps
// after the start time, a rolling one at it.
TEST_F(OnlineRaceSideTest, StatesBeforeTheStartCountOnlyWhenTheirCarDrivesOff)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.Online = true;
    std::vector<Car *> cars = AddOnlineRacers(2);
    Race *race = MakeRace();
    ASSERT_NE(cars[1]->OnlineState, nullptr);
    AdvanceWorldClock(20.0f);
    const float now = gWorldTime.Seconds, countdown = 3.0f * race->CountdownStep;
    const struct
    {
        const char *Phase;
        float Start;  // the start time; 0 not yet known
        bool Rolling;
        float Speed;  // of the sending car, metres per second
        int Counted;
    } cases[] = {
        {"loading, on the grid", 0.0f, false, 0.0f, 0},
        {"loading, driving off", 0.0f, false, 10.0f, 1},
        {"start known, on the grid", now + 1.0f, false, 0.5f, 0},
        {"start known, driving off", now + 1.0f, false, 10.0f, 1},
        {"countdown, on the grid", now - 0.5f * countdown, false, 0.0f, 0},
        {"countdown, jumping the start", now - 0.5f * countdown, false, 10.0f, 1},
        {"rolling start under way", now - 0.5f * countdown, true, 10.0f, 0},
        {"racing", now - countdown - 0.1f, false, 30.0f, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Phase);
        m.StartTime = c.Start;
        const bool started = c.Start > 0.0f && now >= c.Start;
        m.State = started ? ONLINE_STATE_RACING : ONLINE_STATE_WAITING;
        OnlineRacer *peer = m.GetRacer(1);
        peer->SetState(started ? 2 : 1);
        peer->Problems[ONLINE_PROBLEM_EARLY_STATE] = 0;
        TheRaceParameters.RollingStart = c.Rolling ? 1.0f : 0.0f;
        cars[0]->Body.velocity = bVector3(c.Speed, 0.0f, 0.0f);
        DeliverCarState(cars[0], 1);
        EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_EARLY_STATE], c.Counted);
    }
    TheRaceParameters.RollingStart = 0.0f;
    // A state naming a slot of 6 or more reaches no racer; the same one naming slot 1 does.
    m.StartTime = 0.0f;
    m.State = ONLINE_STATE_WAITING;
    m.GetRacer(1)->SetState(1);
    m.GetRacer(1)->Problems[ONLINE_PROBLEM_EARLY_STATE] = 0;
    cars[0]->Body.velocity = bVector3(10.0f, 0.0f, 0.0f);
    for (const int slot : {6, 7, 255, 1})
    {
        DeliverCarState(cars[0], slot);
        EXPECT_EQ(m.GetRacer(1)->Problems[ONLINE_PROBLEM_EARLY_STATE], slot == 1 ? 1 : 0) << slot;
        EXPECT_EQ(m.GetRacer(0)->Problems[ONLINE_PROBLEM_EARLY_STATE], 0) << slot;
    }
    delete race;
}

// The room's collision option reaches the race when the match is entered and
// the cars from the pre-race on: honest states agree with it before and after
// the start, with the room's cars colliding or not; a car whose flag disagrees
// with the room is counted, by the reader and by the writer alike.
TEST_F(OnlineRaceSideTest, TheRoomsCollisionOptionGoesOnTheCarsBeforeTheirFirstState)
{
    static bool room;
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.Online = true;
    std::vector<Car *> cars = AddOnlineRacers(2);
    Race *race = MakeRace();
    for (const bool collide : {true, false})
    {
        SCOPED_TRACE(collide ? "room with collisions" : "room without collisions");
        room = collide;
        gOnlineNetLinks.RoomCollisions = []() { return room; };
        m.EnterMatch();
        EXPECT_EQ(m.RoomCollisions, collide ? 1 : 0);
        for (Car *car : cars)
            car->CarBody->CollidesWithCars = 1;  // as a new car's body
        m.State = ONLINE_STATE_SETUP;
        m.StartTime = 0.0f;
        for (int i = 0; i < 2; i++)
            m.GetRacer(i)->SetState(1);
        m.StartPreRace();
        OnlineRacer *peer = m.GetRacer(1);
        OnlineRacer *writer = m.GetRacer(0);
        peer->Problems[ONLINE_PROBLEM_COLLISION] = 0;
        writer->Problems[ONLINE_PROBLEM_COLLISION] = 0;
        DeliverCarState(cars[0], 1);
        EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_COLLISION], 0) << "before the start";
        m.StartTime = gWorldTime.Seconds;
        m.StartRace();
        DeliverCarState(cars[0], 1);
        EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_COLLISION], 0) << "racing";
        EXPECT_EQ(writer->Problems[ONLINE_PROBLEM_COLLISION], 0) << "the writer's honest state";
        cars[0]->CarBody->CollidesWithCars = collide ? 0 : 1;
        DeliverCarState(cars[0], 1);
        EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_COLLISION], 1) << "a flag against the room";
        EXPECT_EQ(writer->Problems[ONLINE_PROBLEM_COLLISION], 1) << "the writer checks its own flags";
        cars[0]->CarBody->CollidesWithCars = collide ? 1 : 0;
        cars[0]->CarBody->CarContacts = 1;
        DeliverCarState(cars[0], 1);
        EXPECT_EQ(writer->Problems[ONLINE_PROBLEM_COLLISION], collide ? 1 : 2) << "a car contact in a room without";
        EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_COLLISION], collide ? 1 : 2);
        cars[0]->CarBody->CarContacts = 0;
    }
    // Without a room to ask the cars collide, as every new car does.
    gOnlineNetLinks.RoomCollisions = nullptr;
    m.EnterMatch();
    EXPECT_EQ(m.RoomCollisions, 1);
    delete race;
}

// ---------------------------------------------------------------- get-away

class OnlineGetAwayTest : public OnlineRaceSideTest
{
  protected:
    RoadSegment Segment = {};

    void SetUp() override
    {
        OnlineRaceSideTest::SetUp();
        TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
        SetMetricUnits(true);
        Segment.DirectionX = 32767;  // +x
    }
    void TearDown() override
    {
        SetMetricUnits(false);
        OnlineRaceSideTest::TearDown();
    }
    static void Drive(Car *car, float x, float y, float vx, float vy)
    {
        car->Body.position = bVector3(x, y, 0.0f);
        car->Body.velocity = bVector3(vx, vy, 0.0f);
    }
    void PutOnSegment(Car *car) { car->Controller->CurrentSegment = &Segment; }
};

TEST_F(OnlineGetAwayTest, TheHostLosesAChaserBeyondTheDistanceAndTheRaceEndsItsRacerByTheRecord)
{
    std::vector<Car *> cars = AddOnlineRacers(3);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    Drive(cars[1], 0.0f, 0.0f, 20.0f, 0.0f);
    Drive(cars[2], -300.0f, 0.0f, 20.0f, 0.0f);
    Drive(cars[0], -300.5f, 0.0f, 20.0f, 0.0f);
    PutOnSegment(cars[1]);
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.GetAway.Leader = 1;
    AdvanceWorldClock(1.0f);
    m.UpdateGetAway();
    EXPECT_FALSE(Timer(m.GetAway.LostTime[2]).IsSet()) << "300.0 is not beyond 300.0";
    EXPECT_EQ(m.GetAway.LostTime[0], gWorldTime.Ticks4000 - race->StartTime.Ticks);
    ASSERT_EQ(CountSent(R_SC_GETAWAYLOST), 1);
    EXPECT_EQ(FakeNet::Sent.back().Data[0], 0);

    // The race ends the lost local racer by the record: places count down
    // from the racers left, and its end goes to the others.
    Tick();
    EXPECT_EQ(cars[0]->Racing->Status, RACING_CAR_GET_AWAY_LOST);
    EXPECT_EQ(cars[0]->Racing->Place, 3);
    EXPECT_EQ(CountSent(R_BI_DRIVERFINISH), 1);
    EXPECT_EQ(cars[2]->Racing->Status, RACING_CAR_NOT_FINISHED);
    EXPECT_FLOAT_EQ(cars[2]->Racing->Gap, 300.0f) << "online the gap is the straight distance to the leader";
    EXPECT_FLOAT_EQ(cars[1]->Racing->Gap, 0.0f);
}

TEST_F(OnlineGetAwayTest, AChaserAheadAlongTheRoadTakesTheLeadButNotWithinTwoSecondsOfAChange)
{
    std::vector<Car *> cars = AddOnlineRacers(3);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.GetAway.Leader = 0;
    Drive(cars[0], 0.0f, 0.0f, 20.0f, 0.0f);
    Drive(cars[1], 12.0f, 5.0f, 20.0f, 0.0f);
    Drive(cars[2], 20.0f, 0.0f, -20.0f, 0.0f);  // ahead, but driving the other way
    PutOnSegment(cars[0]);
    PutOnSegment(cars[1]);
    AdvanceWorldClock(1.0f);
    m.UpdateGetAway();
    EXPECT_EQ(m.GetAway.Leader, 1);
    ASSERT_EQ(CountSent(R_SC_GETAWAYLEADER), 1);
    const int32_t changed = gWorldTime.Ticks4000 - race->StartTime.Ticks;
    EXPECT_EQ(m.GetAway.LeaderTime[0], changed);

    // The old leader pulls ahead again at once: no change within 2 s.
    Drive(cars[0], 30.0f, 0.0f, 20.0f, 0.0f);
    AdvanceWorldClock(1.9f);
    m.UpdateGetAway();
    EXPECT_EQ(m.GetAway.Leader, 1);
    AdvanceWorldClock(0.2f);
    m.UpdateGetAway();
    EXPECT_EQ(m.GetAway.Leader, 0);
    EXPECT_EQ(CountSent(R_SC_GETAWAYLEADER), 2);
}

TEST_F(OnlineGetAwayTest, ALeaderInStateThreeKeepsTheLeadOneInStateFiveLosesIt)
{
    std::vector<Car *> cars = AddOnlineRacers(3);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.GetAway.Leader = 1;
    Drive(cars[0], 0.0f, 0.0f, 20.0f, 0.0f);
    Drive(cars[1], 50.0f, 0.0f, 20.0f, 0.0f);
    Drive(cars[2], -20.0f, 0.0f, 20.0f, 0.0f);
    OnlineRacer *leader = m.GetRacer(1);
    ASSERT_NE(leader, nullptr);
    leader->State = 3;
    AdvanceWorldClock(1.0f);
    m.UpdateGetAway();
    EXPECT_EQ(m.GetAway.Leader, 1) << "a leader in state 3 still competes";
    EXPECT_EQ(CountSent(R_SC_GETAWAYLEADER), 0);

    leader->State = 5;
    AdvanceWorldClock(1.0f);
    m.UpdateGetAway();
    EXPECT_NE(m.GetAway.Leader, 1) << "a leader in state 5 no longer competes";
    ASSERT_EQ(CountSent(R_SC_GETAWAYLEADER), 1);
    const int chosen = m.GetAway.Leader;
    EXPECT_TRUE(m.GetRacer(chosen)->IsCompeting());
}

TEST_F(OnlineGetAwayTest, ABreakTimeOfTwoEndsTheGetAwayAtFiveMinutes)
{
    FakeNet::BreakTime = "2";
    std::vector<Car *> cars = AddOnlineRacers(2);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.GetAway.Leader = 0;
    Drive(cars[0], 0.0f, 0.0f, 20.0f, 0.0f);
    Drive(cars[1], -50.0f, 0.0f, 20.0f, 0.0f);
    gWorldTime.Ticks4000 = race->StartTime.Ticks + 300 * 4000 - 1;
    m.UpdateGetAway();
    EXPECT_EQ(m.GetAway.Finished, 0);
    gWorldTime.Ticks4000 += 4000;
    m.UpdateGetAway();
    EXPECT_EQ(m.GetAway.Finished, 1);
    EXPECT_EQ(m.GetAway.LostTime[1], 300 * 4000);
    EXPECT_EQ(m.GetAway.LostTime[0], 300 * 4000);
    EXPECT_EQ(m.GetAway.LeaderTime[0], 300 * 4000);

    // Both end; the leader, lost last, wins.
    Tick();
    EXPECT_EQ(cars[0]->Racing->Status, RACING_CAR_GET_AWAY_WON);
    EXPECT_EQ(cars[0]->Racing->Place, 1);
    EXPECT_EQ(cars[1]->Racing->Status, RACING_CAR_NOT_FINISHED) << "a remote racer's end comes in its message";
}

TEST_F(OnlineGetAwayTest, OfflineAChaserNearTheLeadersRoadIsMeasuredAlongIt)
{
    TheOnlineRaceManager.Stop(false);
    gOnlineNetLinks.HostConnectionCount = nullptr;
    ASSERT_FALSE(TheOnlineRaceManager.IsOnline());
    Car *leader = AddRacer(DRIVER_KIND_HUMAN, 10.0f);
    Car *chaser = AddRacer(DRIVER_KIND_RACER, 10.0f);
    PutOnSegment(leader);
    const struct
    {
        float LeaderSpeed, X, Y, Vx;
        float Gap;
    } cases[] = {
        {20.0f, -20.0f, 3.0f, 20.0f, 20.0f},       // behind along the road
        {20.0f, 10.0f, 0.0f, 20.0f, -10.0f},       // ahead along the road
        {20.0f, -20.0f, 3.0f, 5.0f, 20.2237f},     // slower than 10: the straight distance
        {20.0f, -40.0f, 0.0f, 20.0f, 40.0f},       // beyond 30 of the point: straight
        {0.0f, 20.0f, 0.0f, 5.0f, -20.0f},         // a slow leader: away from the point
        {0.0f, 20.0f, 0.0f, -5.0f, 20.0f},         // coming back: straight
    };
    for (const auto &c : cases)
    {
        Drive(leader, 0.0f, 0.0f, c.LeaderSpeed, 0.0f);
        Drive(chaser, c.X, c.Y, c.Vx, 0.0f);
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        race->Order[0] = leader->Racing;
        race->Order[1] = chaser->Racing;
        chaser->Racing->Update();
        EXPECT_NEAR(chaser->Racing->Gap, c.Gap, 1e-3f) << c.X << " " << c.Vx << " " << c.LeaderSpeed;
        delete race;
    }
}

} // namespace
