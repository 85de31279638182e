// A host and a client process run an online race over the game's own links
// on 127.0.0.1: the session's welcome and descriptions bring each machine the
// other's racer, loading and readiness lead to one start time, the race's
// records cross (car states, a tuning digest, the finishes), both machines see the same
// finish order (by the finish times, also when the two finishes lie closer than a
// message's way, and a car that finishes first leaves the other racing), the results reach the lobby's statistics report as base64,
// and the host's quit takes its racer out on the client, whichever machine's
// session opened first. Bounded at 30 s.
#include "base/Base64.h"
#include "base/WorldTime.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/ride/DriverInfo.h"
#include "net/OnlinePeerLinks.h"
#include "net/lib/NetLibrary.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyRankings.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerSession.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RacerInfo.h"
#include "race/tests/RaceRulesTestSupport.h"
#include "runstate/FrameClock.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/LoadedDemoCars.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using racetest::AdvanceWorldClock;
using racetest::RaceRulesTest;

namespace
{

const char kAuth[] = "AUTH online race over peers";

// When each machine finishes its own car: world seconds after the race began
// there, and the finish-line time it records (ticks after the start).
struct FinishPlan
{
    float HostAt, ClientAt;
    int32_t HostLine, ClientLine;
    int HostPlace, ClientPlace;
};

int32_t SteadyTicks()
{
    using namespace std::chrono;
    return (int32_t)(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() / 250);
}

// What one machine saw, sent from the client process to the host's for comparison.
struct MachineView
{
    float StartTime;
    int HostRacer;
    int ClientRacer;
    int HostPlace;
    int ClientPlace;
    // The places as the finishes were placed, before the race's end sorted the results.
    int PlacedHost;
    int PlacedClient;
    int LocalStatus;            // how this machine's own car ended
    int ResultBytes;
    uint8_t ResultHead[2];
    int HostRacerStateAfterQuit;
    float OtherCarStateStamp;   // the newest car state of the other machine's racer taken here
    char Failure[160];
};

class OnlineRaceOverPeersTest : public RaceRulesTest
{
  protected:
    void SetUp() override
    {
        RaceRulesTest::SetUp();
        InstallOnlinePeerLinks();
        TheOnlineRaceManager.Init(0, nullptr);
        std::memset(&TheOnlineRaceManager.GetAway, 0, sizeof(TheOnlineRaceManager.GetAway));
    }
    void TearDown() override
    {
        PeerShutdown();
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        LobbyStatReportReset();
        gLobbyGameHost = 0;
        std::memset(gPeerAddressTable, 0, sizeof(gPeerAddressTable));
        NetClose();
        RaceRulesTest::TearDown();
    }

    // The loaded race: a car per racer under its racer number, the local one
    // driven here, the other by its messages; then the countdown's call. The
    // client's car runs ahead (it is the one to cross the line first).
    void LoadRace(int clientRacer)
    {
        const OnlineRaceManager &m = TheOnlineRaceManager;
        for (int slot = 0; slot < ONLINE_MAX_RACERS; slot++)
        {
            const OnlineRacer *r = m.GetRacer(slot);
            if (r == nullptr) continue;
            Car *car = AddCar(slot, DRIVER_KIND_HUMAN, 20.0f * (float)slot, 0.0f,
                              r->IsLocal ? CONTROLLER_KIND_REAL : CONTROLLER_KIND_ONLINE);
            car->Info->SetRemote(r->IsLocal == 0);
            Move(car, slot == clientRacer ? 12.0f : 10.0f);
        }
        GetWorld()->RebuildCarArray();
        MakeRace()->SetState(RACE_STAGE_COUNTDOWN);
    }

    static RacingCar *RacingOf(int racer)
    {
        const OnlineRacer *r = TheOnlineRaceManager.GetRacer(racer);
        Car *car = r != nullptr ? r->GetCar() : nullptr;
        return car != nullptr ? car->Racing : nullptr;
    }

    static void Finish(int racer, int32_t line)
    {
        RacingCar *rc = RacingOf(racer);
        if (rc == nullptr || rc->Status != RACING_CAR_NOT_FINISHED) return;
        rc->LapsCompleted = (int8_t)TheRace->LapCount;
        rc->LineTime[TheRace->Lines.FinishLine] = TheRace->StartTime.Ticks + line;
        TheRace->FinishRacer(TheRace->FindOrderIndex(rc), 0, false, RACING_CAR_NORMAL_COMPLETION);
    }

    // Both machines' races, the client's session opened first or the host's; every step's view compared.
    void RaceBothWays(const FinishPlan &plan, bool clientFirst = false);

    // The side that opens second (the host unless clientFirst) waits for a word on `wait` that
    // the first has opened its session; the first writes it to `tell`.
    MachineView Run(bool host, bool clientFirst, unsigned port, int wait, int tell, int32_t base, const FinishPlan &plan)
    {
        MachineView v = {};
        auto fail = [&v](const char *what) {
            if (v.Failure[0] == 0) std::snprintf(v.Failure, sizeof(v.Failure), "%s", what);
        };
        OnlineRaceManager &m = TheOnlineRaceManager;
        OnlinePeerSetup &s = TheOnlinePeerSetup;
        s = OnlinePeerSetup{};
        s.Host = host;
        std::snprintf(s.HostAddress, sizeof(s.HostAddress), "%s", "$7F000001");
        s.ExpectedClients = host ? 1 : 0;
        s.GamePort = port;
        std::snprintf(s.Auth, sizeof(s.Auth), "%s", kAuth);
        s.LobbyRace = true;
        std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "%s", kAuth);
        // What "play" writes: the host first in the address list, the host flag, the players expected.
        gLobbyGameHost = host ? 1 : 0;
        std::snprintf(gPeerAddressTable[0], sizeof(gPeerAddressTable[0]), "%s", "$7F000001");
        std::snprintf(gPeerAddressTable[1], sizeof(gPeerAddressTable[1]), "%s", "$7F000001");
        PeerSetExpectedClients(host ? 1 : 0);

        RideInfo ride;
        ride.Init(1, 0, 0, 0);
        ride.SetStockPartsDefault();
        TheRaceParameters.AddDriver(DriverInfo(0, RACE_DRIVER_HUMAN, &ride, host ? "HOST" : "CLIENT", 0, 0));
        gWorldTime.Reset();
        TheFrameClock.RealTime4000 = SteadyTicks() - base;
        char byte = 1;
        const bool opensFirst = host != clientFirst;
        if (!opensFirst && read(wait, &byte, 1) != 1) fail("no word that the other side opened");
        m.EnterMatch();
        m.PumpReceive();  // the host's slot 0 listens, the client calls
        if (host && ThePeerHost.Slots[0].State != 2) fail("the host's slot 0 does not listen");
        if (opensFirst && write(tell, &byte, 1) != 1) fail("could not tell the other side");

        const int32_t end = SteadyTicks() + 30 * 4000;
        int32_t last = TheFrameClock.RealTime4000;
        bool loaded = false;
        float racingSince = -1.0f;
        // The places as this machine gave them once both cars had one, before its end of race sorts.
        auto notePlaces = [&v]() {
            const RacingCar *h = RacingOf(v.HostRacer), *c = RacingOf(v.ClientRacer);
            if (v.PlacedHost != 0 || h == nullptr || c == nullptr || h->Place == 0 || c->Place == 0) return;
            v.PlacedHost = h->Place;
            v.PlacedClient = c->Place;
        };
        while (SteadyTicks() - end < 0 && v.Failure[0] == 0)
        {
            TheFrameClock.RealTime4000 = SteadyTicks() - base;
            const float dt = (float)(TheFrameClock.RealTime4000 - last) * 0.00025f;
            last = TheFrameClock.RealTime4000;
            // The local car keeps moving: a lobby race takes a car that stands still out as stuck.
            const OnlineRacer *local = m.LocalRacer;
            Car *localCar = local != nullptr ? local->GetCar() : nullptr;
            if (localCar != nullptr) localCar->Body.velocity = bVector3(20.0f, 0.0f, 0.0f);
            m.PumpReceive();
            AdvanceWorldClock(m.AdjustTimeStep(dt));
            if (TheRace != nullptr) TheRace->Update();
            if (racingSince >= 0.0f) notePlaces();
            m.Update(false);
            m.PumpSend();
            if (!loaded && m.State == ONLINE_STATE_SETUP)
            {
                LoadRace(host ? ThePeerHost.Clients[0].RacerNumber : ThePeerClient.RacerNumber);
                loaded = true;
            }
            const int own = m.LocalRacer != nullptr ? m.LocalRacer->DriverIndex : -1;
            const int other = host ? ThePeerHost.Clients[0].RacerNumber : ThePeerClient.HostRacerNumber;
            if (m.State == ONLINE_STATE_RACING && racingSince < 0.0f)
            {
                racingSince = gWorldTime.Seconds;
                v.HostRacer = host ? own : other;
                v.ClientRacer = host ? other : own;
                v.StartTime = m.StartTime;
                // The client's digest differs from its car's: the host counts it.
                if (!host) m.LocalRacer->Digest = 0xBAD;
                m.SendTuningDigest();
            }
            // Each machine finishes its own car by the plan; the other's finish arrives a message later.
            if (racingSince >= 0.0f && gWorldTime.Seconds > racingSince + (host ? plan.HostAt : plan.ClientAt))
            {
                Finish(own, host ? plan.HostLine : plan.ClientLine);
                notePlaces();
            }
            if (m.State == ONLINE_STATE_OVER && v.HostPlace == 0)
            {
                const RacingCar *hostCar = RacingOf(v.HostRacer), *clientCar = RacingOf(v.ClientRacer);
                v.HostPlace = hostCar != nullptr ? hostCar->Place : -1;
                v.ClientPlace = clientCar != nullptr ? clientCar->Place : -1;
                const RacingCar *ownCar = RacingOf(own);
                v.LocalStatus = ownCar != nullptr ? ownCar->Status : -1;
                const OnlineRacer *otherRacer = m.GetRacer(host ? v.ClientRacer : v.HostRacer);
                v.OtherCarStateStamp = otherRacer != nullptr ? otherRacer->LastStamp : -1.0f;
                const OnlineRacer *clientRacer = m.GetRacer(v.ClientRacer);
                // The client's racer was charged for its digest on the host.
                if (host && (clientRacer == nullptr || clientRacer->Problems[ONLINE_PROBLEM_DIGEST] == 0))
                    fail("the host did not count the client's digest");
                if (host) break;
            }
            // The client runs on until the host's quit reaches it.
            if (!host && v.HostPlace != 0 && !PeerIsActive()) break;
            if (v.HostPlace == 0 && !PeerIsActive()) fail("the session ended before the race did");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (v.HostPlace == 0) fail("the race did not end");
        uint8_t result[1024];
        const char *text = gLobbyStatReport.Result;
        v.ResultBytes = bBase64Decode(text, (int)std::strlen(text), result, sizeof(result));
        if (v.ResultBytes >= 2) std::memcpy(v.ResultHead, result, 2);
        if (host)
        {
            m.Leave();  // the host's quit, its links lingering a second
        }
        else
        {
            if (PeerIsActive()) fail("the client's session outlived the host's quit");
            const OnlineRacer *hostRacer = m.GetRacer(v.HostRacer);
            v.HostRacerStateAfterQuit = hostRacer != nullptr ? hostRacer->State : -1;
        }
        return v;
    }
};

void OnlineRaceOverPeersTest::RaceBothWays(const FinishPlan &plan, bool clientFirst)
{
    static unsigned runs = 0;
    const unsigned port = 20000 + (unsigned)((getpid() * 7 + runs++) % 20000);
    int toClient[2], toHost[2], report[2];
    ASSERT_EQ(pipe(toClient), 0);
    ASSERT_EQ(pipe(toHost), 0);
    ASSERT_EQ(pipe(report), 0);
    // The racers' cars are the demo's: a description names a car type the receiver holds.
    InstallChunkLoaderTable();
    LoadedDemoCars demo;
    ASSERT_TRUE(demo.Load());
    const int32_t base = SteadyTicks();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const MachineView v = Run(false, clientFirst, port, toClient[0], toHost[1], base, plan);
        const bool sent = write(report[1], &v, sizeof(v)) == (ssize_t)sizeof(v);
        _exit(sent ? 0 : 1);
    }
    const MachineView host = Run(true, clientFirst, port, toHost[0], toClient[1], base, plan);
    MachineView client = {};
    const bool got = read(report[0], &client, sizeof(client)) == (ssize_t)sizeof(client);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {toClient[0], toClient[1], toHost[0], toHost[1], report[0], report[1]}) close(fd);
    EXPECT_TRUE(demo.Unload());
    ResetCarPartDatabase();
    ASSERT_TRUE(got);
    EXPECT_STREQ(host.Failure, "");
    EXPECT_STREQ(client.Failure, "");

    // The racer numbers the session dealt, the same on both machines.
    EXPECT_EQ(host.HostRacer, client.HostRacer);
    EXPECT_EQ(host.ClientRacer, client.ClientRacer);
    EXPECT_NE(host.HostRacer, host.ClientRacer);
    // One start time, fixed by the host and carried by its start state.
    EXPECT_GT(host.StartTime, 0.0f);
    EXPECT_EQ(host.StartTime, client.StartTime);
    // The same finish order on both machines, by the finish times: as each
    // machine placed the finishes, and in the sorted results.
    for (const MachineView *v : std::initializer_list<const MachineView *>{&host, &client})
    {
        const char *who = v == &host ? "on the host" : "on the client";
        EXPECT_EQ(v->PlacedHost, plan.HostPlace) << who;
        EXPECT_EQ(v->PlacedClient, plan.ClientPlace) << who;
        EXPECT_EQ(v->HostPlace, plan.HostPlace) << who;
        EXPECT_EQ(v->ClientPlace, plan.ClientPlace) << who;
        // Each machine's own car finished its race: the other's finish did not end it.
        EXPECT_EQ(v->LocalStatus, RACING_CAR_NORMAL_COMPLETION) << who;
    }
    // The cars' states crossed both ways (each car made in the online race carries its online state).
    EXPECT_GT(host.OtherCarStateStamp, 0.0f);
    EXPECT_GT(client.OtherCarStateStamp, 0.0f);
    // The results as the lobby's report holds them: kind 3, two racers.
    for (const MachineView *v : std::initializer_list<const MachineView *>{&host, &client})
    {
        EXPECT_GT(v->ResultBytes, 8);
        EXPECT_EQ(v->ResultHead[0], 3);
        EXPECT_EQ(v->ResultHead[1], 2) << "two racers";
    }
    // The host's quit reached the client: its racer there is out.
    EXPECT_TRUE(client.HostRacerStateAfterQuit == 0 || client.HostRacerStateAfterQuit >= 3)
        << client.HostRacerStateAfterQuit;
}

// A photo finish: both cars cross within a frame of each other, closer than
// a message's way, so each machine places its own finish before it hears of the
// other; the host's car crossed 10 ticks (2.5 ms) earlier.
TEST_F(OnlineRaceOverPeersTest, AHostAndAClientProcessPlaceAPhotoFinishAlikeAndReportIt)
{
    RaceBothWays({1.0f, 1.0f, 4000, 4010, 1, 2});
}

// The client's car finishes first; the host's, still racing when that finish
// arrives, races on and finishes half a second later: second on both machines.
TEST_F(OnlineRaceOverPeersTest, AHostAndAClientProcessRaceToOneFinishOrderWhenOneFinishesFirst)
{
    RaceBothWays({1.5f, 1.0f, 6000, 4000, 2, 1});
}

// The hand-over to the race gives neither machine the lead: here the client's
// session opens and calls before the host's slot listens, both on 127.0.0.1
// and one game port. The race still runs to one finish order.
TEST_F(OnlineRaceOverPeersTest, AClientWhoseSessionOpensBeforeTheHostsOnOneMachineRacesIt)
{
    RaceBothWays({1.0f, 1.5f, 4000, 6000, 1, 2}, true);
}

// Without a report open (no AUTH) the results leave no result text.
TEST(OnlineResultsReport, TheResultReachesTheReportOnlyWhileItHoldsAnAuth)
{
    InstallOnlinePeerLinks();
    LobbyCore &lobby = LobbyCore::Get();
    const uint8_t results[] = {3, 2, 0xFF, 0x10, 0x20};
    struct Case
    {
        const char *Auth;
        const char *Expected;
    };
    const Case cases[] = {{"", ""}, {"AUTH open", "AwL/ECA="}};
    for (const Case &c : cases)
    {
        LobbyStatReportReset();
        std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "%s", c.Auth);
        EXPECT_TRUE(gOnlineNetLinks.SendLobbyResults(results, sizeof(results)));
        EXPECT_STREQ(gLobbyStatReport.Result, c.Expected) << "AUTH '" << c.Auth << "'";
    }
    // A text past 1023 characters keeps its first 1023.
    const std::string longText(1500, 'A');
    lobby.SetRaceResult(longText.c_str());
    EXPECT_EQ(std::strlen(gLobbyStatReport.Result), 1023u);
    lobby.SetRaceResult(nullptr);
    EXPECT_EQ(std::strlen(gLobbyStatReport.Result), 1023u);
    LobbyStatReportReset();
    std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
}

} // namespace
