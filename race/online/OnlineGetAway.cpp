// The host's rules of an online get-away race: who leads, which chaser is
// lost, and when the race ends. The clients follow the messages sent here.
#include "race/online/OnlineRaceManager.h"

#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/rules/GetAwayLead.h"
#include "race/online/OnlineNetLinks.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"

// Each pass turns world time into ticks since the race start, replaces a leader that is no longer
// competing, applies the time limit, then measures every remaining chaser against the leader. That
// one loop both stamps chasers that are too far away as lost and picks the best candidate for the
// lead. The GetAway record carries the state between passes: a set LostTime entry takes a slot out
// for good, and LastAccounting marks up to where leading time has been credited.
static const int32_t kLeaderChangeTicks = 8000;

// Both 0 and TIMER_INFINITE mean that no time has been recorded.
static bool IsStampSet(int32_t s) { return s != 0 && s != TIMER_INFINITE; }

static void SendGetAwayMessage(int messageId, int index, int32_t elapsed)
{
    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits((uint32_t)index, 8);
    w.WriteBits((uint32_t)elapsed, 32);
    OnlineSendMessage(messageId, w, true);
}

// The car of a racer slot that is racing, or null.
static Car *RacingCarOfSlot(const OnlineRaceManager &m, int slot)
{
    const OnlineRacer *r = m.GetRacer(slot);
    return r != nullptr && r->IsTakingPart() ? r->GetCar() : nullptr;
}

void OnlineRaceManager::UpdateGetAway()
{
    Race *race = TheRace;
    if (race == nullptr) return;
    int32_t elapsed = gWorldTime.Ticks4000 - race->StartTime.Ticks;
    const RacingCar *first = race->GetRacer(0);
    if (first == nullptr ||
        (first->Status != RACING_CAR_NOT_FINISHED && TheRaceParameters.GameMode != RACE_MODE_FREE_ROAM))
        return;
    OnlineGetAwayRecord &g = GetAway;
    const OnlineRacer *leaderEntry = GetRacer(g.Leader);
    if (leaderEntry == nullptr || !leaderEntry->IsCompeting())
    {
        // The replacement is the first eligible car in race order, and it takes over without
        // waiting for NextLeaderChange.
        int next = -1;
        for (int i = 0; i < race->RacerCount && next < 0; i++)
        {
            const Car *car = race->Order[i]->TheCar;
            const int slot = car != nullptr ? car->CarId : -1;
            if (slot >= 0 && slot < ONLINE_MAX_RACERS && !IsStampSet(g.LostTime[slot]) &&
                RacingCarOfSlot(*this, slot) != nullptr)
                next = slot;
        }
        if (next < 0) return;
        g.LeaderTime[g.Leader < ONLINE_MAX_RACERS ? g.Leader : 0] += elapsed - g.LastAccounting;
        g.LastAccounting = elapsed;
        g.Leader = (uint8_t)next;
        g.NextLeaderChange = elapsed + kLeaderChangeTicks;
        SendGetAwayMessage(R_SC_GETAWAYLEADER, next, elapsed);
    }
    const int leader = g.Leader;
    if (IsStampSet(g.LostTime[leader])) return;

    const int32_t limit = OnlineTimeLimitSeconds() * TIMER_TICKS_PER_SECOND;
    if (limit > 0 && elapsed >= limit)
    {
        // Clamping keeps a late frame out of the results: at 4000 ticks a second a 120 s limit is
        // 480000, so a pass at 480060 still records 480000.
        elapsed = limit;
        for (int i = 0; i < ONLINE_MAX_RACERS; i++)
            if (i != leader && Racers[i] != nullptr && !IsStampSet(g.LostTime[i])) g.LostTime[i] = limit;
        EndLeaderTime(limit);
        SendGetAwayMessage(R_SC_GETAWAYLOST, leader, g.LostTime[leader]);
        g.Finished = 1;
        return;
    }

    const Car *leaderCar = RacingCarOfSlot(*this, leader);
    if (leaderCar == nullptr) return;
    const float leaderSpeed = GetAwaySpeed(leaderCar);
    const bool leaderFast = !(leaderSpeed < GETAWAY_FAST_SPEED);
    int chasers = 0;
    int candidate = -1;
    float best = 0.0f;
    for (int i = 0; i < ONLINE_MAX_RACERS; i++)
    {
        if (i == leader || IsStampSet(g.LostTime[i])) continue;
        const Car *car = RacingCarOfSlot(*this, i);
        if (car == nullptr) continue;
        if (GetAwayDistance(car, leaderCar) > GetGetAwayDistance())
        {
            g.LostTime[i] = elapsed;
            SendGetAwayMessage(R_SC_GETAWAYLOST, i, elapsed);
            continue;
        }
        // Counted before the speed and lead tests, so a slow chaser cannot take the lead here but
        // still keeps the race going.
        chasers++;
        if (GetAwaySpeed(car) < GETAWAY_FAST_SPEED && leaderFast) continue;
        GetAwayLead lead;
        if (!MeasureGetAwayLead(leaderCar, car, leaderFast, &lead) || !lead.Along) continue;
        if (leaderFast && lead.Lead < 0.0f) continue;
        // The first candidate is accepted whatever its lead, since behind a slow leader it may be
        // negative: -12 is taken, then -5 replaces it. On a tie the lower slot stays.
        if (candidate < 0 || lead.Lead > best)
        {
            candidate = i;
            best = lead.Lead;
        }
    }
    if (chasers == 0)
    {
        EndLeaderTime(elapsed);
        return;
    }
    if (candidate < 0 || elapsed < g.NextLeaderChange) return;
    // Credit the outgoing leader before Leader is overwritten: with LastAccounting at 20000 and
    // elapsed at 31000, it gains 11000 ticks.
    g.LeaderTime[leader] += elapsed - g.LastAccounting;
    g.LastAccounting = elapsed;
    g.Leader = (uint8_t)candidate;
    g.NextLeaderChange = elapsed + kLeaderChangeTicks;
    SendGetAwayMessage(R_SC_GETAWAYLEADER, candidate, elapsed);
}
