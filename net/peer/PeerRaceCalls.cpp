// The in-race messages' calls into the online race manager.
#include "net/peer/PeerRaceCalls.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "race/online/OnlineRaceManager.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"

// Fills the table of function pointers through which the session and message code reaches the
// race. Small lambdas forward to TheOnlineRaceManager, while a few entries read TheWorld or set
// manager fields directly. The table is built during static initialization and again by
// PeerInstallRaceCalls, which overwrites entries put in by others.
static PeerRaceCalls RaceManagerCalls();

// The online race manager's calls from the start, so no message can reach an empty entry.
PeerRaceCalls gPeerRaceCalls = RaceManagerCalls();

static OnlineRaceManager &M()
{
    return TheOnlineRaceManager;
}

static void NoOp1Arg(BitReader &)
{
}

// The pointer leads into the manager's own racer record, so a write through it changes that
// racer's stamp.
static float *RacerLastStamp(int racer)
{
    OnlineRacer *r = M().GetRacer(racer);
    return r != nullptr ? &r->LastStamp : nullptr;
}

void PeerInstallRaceCalls()
{
    gPeerRaceCalls = RaceManagerCalls();
}

static PeerRaceCalls RaceManagerCalls()
{
    // Zeroing first leaves null any entry added to the struct but not assigned below. The lambdas
    // capture nothing, so they convert to plain function pointers and touch the manager only when
    // called.
    PeerRaceCalls c = {};
    c.WriteRaceSetup = [](int hostRacer, BitWriter &w) { M().WriteRaceSetup(hostRacer, w); };
    c.ReadRaceSetup = [](int own, int host, BitReader &r) { return M().ReadRaceSetup(own, host, r); };
    c.WriteCarDescription = [](int racer, BitWriter &w) { return M().WriteCarDescription(racer, w); };
    c.ReadCarDescription = [](int racer, BitReader &r) { return M().ReadCarDescription(racer, r); };
    c.WriteCarState = [](int racer, BitWriter &w, int mask) { return M().WriteCarState(racer, w, mask); };
    c.ApplyCarState = [](int racer, BitReader &r, float worldTime, int mask) {
        return M().ApplyCarState(racer, r, worldTime, mask);
    };
    c.ReadScore = [](BitReader &r, int from) { return M().ReadScore(r, from); };
    c.ReadDataCrc = [](BitReader &r, int from) { return M().ReadDataCrc(r, from); };
    c.ReadDriverFinish = [](BitReader &r, int from) { return M().ReadDriverFinish(r, from); };
    c.RacerLeft = [](int racer, bool closed) { M().RacerLeft(racer, closed); };
    c.RestartRacer = [](int racer) { M().RestartRacer(racer); };
    c.OnGetawayLeader = [](BitReader &r) { M().OnGetAwayLeader(r); };
    c.OnGetawayLost = [](BitReader &r) { M().OnGetAwayLost(r); };
    c.SyncAnimation = NoOp1Arg;
    c.RacerLastStamp = RacerLastStamp;
    c.RaceLoaded = []() { return TheWorld != nullptr; };
    c.RacerHasCar = [](int racer) {
        const OnlineRacer *r = M().GetRacer(racer);
        return r != nullptr && r->GetCar() != nullptr;
    };
    c.IsRaceRunning = []() { return M().IsRaceRunning(); };
    c.SetStartTime = [](float seconds) { M().SetStartTime(seconds); };
    // Only records the request: the wanted clock, the real time it was made at and the flag.
    // Nothing here moves the world clock itself.
    c.RequestWorldClock = [](int32_t ticks) {
        M().NetworkClock = ticks;
        M().LastRealTime = TheFrameClock.RealTime4000;
        M().ResyncRequest = 1;
    };
    c.IsGetawayRace = []() { return M().IsGetAwayMatch(); };
    c.StartLoading = []() { M().StartLoading(); };
    c.ResetLocalRacer = []() { M().ResetLocalRacer(); };
    return c;
}
