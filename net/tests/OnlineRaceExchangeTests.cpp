// A host and a client exchange an online race over the loopback: the start,
// a finish, the results and a racer leaving. One process plays both machines
// in turn: each turn takes the other machine's outbox as its inbox.
#include "net/LoopbackTransport.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RacerInfo.h"
#include "race/tests/RaceRulesTestSupport.h"
#include "runstate/FrameClock.h"

#include <cstring>
#include <vector>

using racetest::AdvanceWorldClock;
using racetest::RaceRulesTest;

namespace
{

enum
{
    HOST_SLOT = 0,
    CLIENT_SLOT = 1,
};

class OnlineRaceExchangeTest : public RaceRulesTest
{
  protected:
    std::vector<Car *> Cars;
    std::vector<LoopbackMessage> Carried;

    void SetUp() override
    {
        RaceRulesTest::SetUp();
        TheLoopbackTransport.Reset();
        InstallLoopbackTransport();
        TheLoopbackTransport.HostConnections = 1;
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Init(0, nullptr);
        std::memset(&m.GetAway, 0, sizeof(m.GetAway));
        TheFrameClock.RealTime4000 = 1000;
        for (int slot = 0; slot < 2; slot++)
        {
            Car *car = AddRacer(DRIVER_KIND_HUMAN, 10.0f + (float)slot);
            TheRaceParameters.AddDriver(*car->Info);
            m.AddOrUpdateRacer(slot, false, slot == HOST_SLOT ? "HOST" : "CLIENT");
            Cars.push_back(car);
        }
    }
    void TearDown() override
    {
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        TheLoopbackTransport.Reset();
        RaceRulesTest::TearDown();
    }

    // This process becomes one machine: its racer is local, the other one's car remote.
    void Become(bool host, int state)
    {
        OnlineRaceManager &m = TheOnlineRaceManager;
        TheLoopbackTransport.Host = host ? 1 : 0;
        const int local = host ? HOST_SLOT : CLIENT_SLOT;
        for (int slot = 0; slot < 2; slot++)
        {
            m.GetRacer(slot)->IsLocal = slot == local ? 1 : 0;
            Cars[slot]->Info->SetRemote(slot != local);
        }
        m.LocalRacer = m.GetRacer(local);
        m.State = state;
    }

    // What this machine sent goes to the other one; the outbox is emptied.
    void TakeOutbox()
    {
        LoopbackTransport &t = TheLoopbackTransport;
        Carried.assign(t.Outbox, t.Outbox + t.OutboxCount);
        t.OutboxCount = 0;
    }

    // The other machine's messages arrive here, from its slot.
    void Deliver(int fromSlot)
    {
        for (const LoopbackMessage &msg : Carried)
            ASSERT_TRUE(TheLoopbackTransport.Post(msg.MessageId, fromSlot, msg.Data, msg.Bits, gWorldTime.Seconds));
        Carried.clear();
        TheOnlineRaceManager.PumpReceive();
    }

    int CarriedCount(int id) const
    {
        int n = 0;
        for (const LoopbackMessage &msg : Carried)
            n += msg.MessageId == id;
        return n;
    }

    int GridOf(int slot) const { return TheRaceParameters.FindDriver(slot)->GetGridSlot(); }
};

TEST_F(OnlineRaceExchangeTest, TheHostStartsOnceTheClientIsInItsPreRaceAndBothStartTogether)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    Race *race = MakeRace();

    // Host: the start message and its grid; the pre-race waits for the client.
    Become(true, ONLINE_STATE_SETUP);
    m.RematchSeed = 1234;
    m.BeginRace();
    const int hostGrid[2] = {GridOf(0), GridOf(1)};
    race->SetState(RACE_STAGE_COUNTDOWN);
    EXPECT_EQ(m.State, ONLINE_STATE_WAITING);
    EXPECT_EQ(race->Stage, RACE_STAGE_NONE) << "the countdown waits for the online start";
    EXPECT_EQ(m.StartTime, 0.0f);
    TakeOutbox();
    ASSERT_EQ(CarriedCount(ONLINE_MSG_RACE_START), 1);
    EXPECT_EQ(CarriedCount(ONLINE_MSG_PRE_RACE), 0);

    // Client: the same grid from the host's seed, then its pre-race says it is there.
    Become(false, ONLINE_STATE_SETUP);
    m.RematchSeed = 0;
    TheRaceParameters.FindDriver(0)->SetGridSlot(0);
    TheRaceParameters.FindDriver(1)->SetGridSlot(0);
    Deliver(HOST_SLOT);
    EXPECT_EQ(m.RematchSeed, 1234);
    EXPECT_EQ(GridOf(0), hostGrid[0]);
    EXPECT_EQ(GridOf(1), hostGrid[1]);
    race->SetState(RACE_STAGE_COUNTDOWN);
    EXPECT_EQ(m.State, ONLINE_STATE_WAITING);
    TakeOutbox();
    ASSERT_EQ(CarriedCount(ONLINE_MSG_PRE_RACE), 1);

    // Host: with the client present the start is fixed and sent.
    Become(true, ONLINE_STATE_WAITING);
    m.StartTime = 0.0f;
    m.ReadyMask = 0;
    AdvanceWorldClock(0.5f);
    Deliver(CLIENT_SLOT);
    const float start = m.StartTime;
    EXPECT_FLOAT_EQ(start, gWorldTime.Seconds + 2.0f);
    TakeOutbox();
    ASSERT_EQ(CarriedCount(ONLINE_MSG_PRE_RACE), 1);

    // Client: it takes the host's start and starts the race when the clock reaches it.
    Become(false, ONLINE_STATE_WAITING);
    m.StartTime = 0.0f;
    Deliver(HOST_SLOT);
    EXPECT_EQ(m.StartTime, start) << "the start time travels as its float's bits";
    m.Update(false);
    EXPECT_EQ(m.State, ONLINE_STATE_WAITING);
    AdvanceWorldClock(2.01f);
    m.Update(false);
    EXPECT_EQ(m.State, ONLINE_STATE_RACING);
    EXPECT_EQ(m.GetRacer(HOST_SLOT)->State, 2);
    EXPECT_EQ(m.GetRacer(CLIENT_SLOT)->State, 2);
    EXPECT_EQ(Cars[HOST_SLOT]->ControllerKind, CONTROLLER_KIND_ONLINE) << "the host's car follows its messages";
    EXPECT_EQ(Cars[CLIENT_SLOT]->ControllerKind, CONTROLLER_KIND_REAL);
    EXPECT_EQ(race->Stage, RACE_STAGE_COUNTDOWN);
}

TEST_F(OnlineRaceExchangeTest, AClientsFinishEndsItsRacerOnTheHostAndTheResultsGoToTheLobby)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    TheLoopbackTransport.LobbyRace = 1;
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    for (int slot = 0; slot < 2; slot++)
        m.GetRacer(slot)->SetState(2);

    // Client: its racer completes the race; its counts travel with the finish.
    Become(false, ONLINE_STATE_RACING);
    RacingCar *client = Cars[CLIENT_SLOT]->Racing;
    client->LapsCompleted = (int8_t)race->LapCount;
    m.GetRacer(CLIENT_SLOT)->Problems[ONLINE_PROBLEM_SPEED] = 2;
    ASSERT_TRUE(race->FinishRacer(race->FindOrderIndex(client), 0, false, RACING_CAR_NORMAL_COMPLETION));
    EXPECT_EQ(m.GetRacer(CLIENT_SLOT)->State, 3);
    TakeOutbox();
    ASSERT_EQ(CarriedCount(R_BI_DRIVERFINISH), 1);

    // Host: the client's racer is still racing here until its finish arrives.
    Become(true, ONLINE_STATE_RACING);
    OnlineRacer *remote = m.GetRacer(CLIENT_SLOT);
    remote->SetState(2);
    remote->Problems[ONLINE_PROBLEM_SPEED] = 0;
    remote->Digest = 0x55;
    client->Status = RACING_CAR_NOT_FINISHED;
    client->Place = 0;
    race->FinishedCount = 0;
    Deliver(CLIENT_SLOT);
    EXPECT_EQ(remote->State, 3);
    EXPECT_EQ(remote->Problems[ONLINE_PROBLEM_SPEED], 2);
    EXPECT_EQ(client->Status, RACING_CAR_NORMAL_COMPLETION);
    EXPECT_EQ(client->Place, 1);

    // The host's racer finishes second; with nobody racing the race is over.
    RacingCar *host = Cars[HOST_SLOT]->Racing;
    host->LapsCompleted = (int8_t)race->LapCount;
    AdvanceWorldClock(1.0f);
    ASSERT_TRUE(race->FinishRacer(race->FindOrderIndex(host), 0, false, RACING_CAR_NORMAL_COMPLETION));
    EXPECT_EQ(host->Place, 2);
    m.Update(false);
    EXPECT_EQ(m.State, ONLINE_STATE_OVER);
    ASSERT_GT(TheLoopbackTransport.LobbyResultsBytes, 8);
    EXPECT_EQ(TheLoopbackTransport.LobbyResults[0], 3);
    EXPECT_EQ(TheLoopbackTransport.LobbyResults[1], 2) << "two racers";
    RacerInfo info;
    std::memcpy(&info, m.GetRacer(CLIENT_SLOT)->StateBuffer, sizeof(info));
    EXPECT_EQ(info.Status, RACING_CAR_NORMAL_COMPLETION);
}

TEST_F(OnlineRaceExchangeTest, AHostThatLeavesRetiresItsRacerOnTheClientAndEndsTheRace)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    for (int slot = 0; slot < 2; slot++)
        m.GetRacer(slot)->SetState(2);

    Become(true, ONLINE_STATE_RACING);
    m.Leave();
    EXPECT_EQ(Cars[HOST_SLOT]->Racing->Status, RACING_CAR_ONLINE_DISCONNECT);
    TakeOutbox();
    ASSERT_EQ(CarriedCount(ONLINE_MSG_LEAVE), 1);

    // Client: a fresh view of the same race.
    Become(false, ONLINE_STATE_RACING);
    for (int slot = 0; slot < 2; slot++)
    {
        m.GetRacer(slot)->State = 2;
        Cars[slot]->Racing->Status = RACING_CAR_NOT_FINISHED;
        Cars[slot]->Racing->Place = 0;
    }
    race->FinishedCount = 0;
    Deliver(HOST_SLOT);
    EXPECT_EQ(m.GetRacer(HOST_SLOT)->State, 6) << "it quit";
    EXPECT_EQ(Cars[HOST_SLOT]->Racing->Status, RACING_CAR_ONLINE_DISCONNECT);
    EXPECT_EQ(Cars[CLIENT_SLOT]->Racing->Status, RACING_CAR_NOT_FINISHED);

    // Alone, the client's racer is taken out and the race is over.
    m.Update(false);
    EXPECT_EQ(m.GetRacer(CLIENT_SLOT)->State, 0);
    EXPECT_EQ(Cars[CLIENT_SLOT]->Racing->Status, RACING_CAR_ONLINE_DISCONNECT);
    EXPECT_EQ(m.State, ONLINE_STATE_OVER);
}

} // namespace
