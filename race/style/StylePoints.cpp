/*
 * Keeps the style ranking as one static list whose nodes live in a fixed array of six entries.
 * BuildRanking fills it from the race set-up and must run before UpdateRanking, which fetches each
 * racer's score from its accumulator or online peer, sorts the list and passes it to the display
 * hook. The lookups read whatever order the last of these calls left. In the offline drift events,
 * phantom opponents with fixed scores stand in for the computer racers.
 */
#include "race/style/StylePoints.h"

#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "race/style/StyleDisplayLinks.h"
#include "race/style/StylePointAccumulator.h"

// The list links these entries in place, so nothing is allocated or freed; sUsed is the index of
// the next unused one.
static StyleRankingEntry sEntries[STYLE_RANKING_ENTRIES];
static bTList<StyleRankingEntry> sRanking;
static int sUsed;

// Expected drift scores of the phantom opponents, columns class 0..3 x skill 0..2.
static const int kPhantomFirstEvent = 4174;
static const int kPhantomEvents = 6;
static const float kPhantomScores[kPhantomEvents][12] = {
    {40000, 60000, 80000, 34000, 50000, 66000, 27000, 40000, 53000, 20000, 30000, 40000},
    {60000, 150000, 250000, 53000, 130000, 220000, 46000, 110000, 185000, 40000, 90000, 150000},
    {75000, 112000, 150000, 65000, 97000, 130000, 55000, 82000, 110000, 45000, 67000, 90000},
    {100000, 150000, 200000, 86000, 130000, 170000, 73000, 110000, 145000, 60000, 90000, 120000},
    {120000, 260000, 400000, 106000, 225000, 350000, 93000, 195000, 300000, 80000, 160000, 250000},
    {100000, 200000, 300000, 91000, 175000, 260000, 83000, 150000, 220000, 75000, 125000, 180000},
};
static const float kPhantomShares[3] = {1.0f, 0.95f, 0.9f};
static const char kNoName[] = "";

bTList<StyleRankingEntry> *StylePoints::GetRanking() { return &sRanking; }

// Each row holds four classes of three skills. Event 4175, class 1, skill 2 and phantom 1 give row
// 1, column 1 * 3 + 2 = 5, so 220000 * 0.95 = 209000. An argument out of range gives 0 rather than
// reading outside the tables.
float StylePoints::GetPhantomScore(int eventId, int bestClass, int skill, int phantom)
{
    const int row = eventId - kPhantomFirstEvent;
    if (row < 0 || row >= kPhantomEvents || bestClass < 0 || bestClass > 3 || skill < 0 || skill > 2 || phantom < 0 ||
        phantom > 2)
        return 0.0f;
    return kPhantomScores[row][bestClass * 3 + skill] * kPhantomShares[phantom];
}

void StylePoints::ClearRanking()
{
    // The nodes are unlinked before their fields are reset; the entries themselves stay in the
    // array for the next build.
    while (!sRanking.IsEmpty())
        sRanking.RemoveHead();
    for (StyleRankingEntry &e : sEntries)
    {
        e.CarId = -1;
        e.Class = 3;
        e.Score = 0.0f;
        e.PlayerFlag = 0;
        e.Name = kNoName;
        e.RacerKey = -1;
    }
    sUsed = 0;
}

static StyleRankingEntry *AddEntry(int carId, int carClass, int playerFlag, const char *name, int racerKey)
{
    // Once six entries are used, further racers are left out of the ranking, so callers must be
    // ready for null.
    if (sUsed >= STYLE_RANKING_ENTRIES) return nullptr;
    StyleRankingEntry *e = &sEntries[sUsed++];
    e->CarId = carId;
    e->Class = carClass;
    e->Score = 0.0f;
    e->PlayerFlag = playerFlag;
    // Only the pointer is kept, so the name's text must outlive the entry; a null name becomes the
    // shared kNoName.
    e->Name = name != nullptr ? name : kNoName;
    e->RacerKey = racerKey;
    sRanking.AddTail(e);
    return e;
}

static int DriverClass(DriverInfo *d) { return (int)d->GetRide().GetPerformance().GetClass(); }

// A phantom opponent drives a computer racer's copy of the best human car it
// stands against; its class is that ride's.
static int PhantomClass(DriverInfo *best)
{
    if (best == nullptr) return 3;
    // The performance update works on a local ride, and only the class that comes out of it is
    // used.
    RideInfo ride(best->GetRide());
    ride.UpdatePerformance(true, false, true, false);
    return (int)ride.GetPerformance().GetClass();
}

// The online id of a driver's racer, or -1 offline.
static int OnlineKey(DriverInfo *d)
{
    if (!TheOnlineRaceManager.IsOnline()) return -1;
    const OnlineRacer *r = TheOnlineRaceManager.FindRacerByDriverIndex(d->GetId());
    return r != nullptr ? r->DriverIndex : -1;
}

void StylePoints::BuildRanking()
{
    ClearRanking();
    const RaceParameters &p = TheRaceParameters;
    int bestClass = 3;
    DriverInfo *best = nullptr;
    int localPlayers = 0;
    // Local human players first, then the remote human racers.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < p.NumDrivers; i++)
        {
            DriverInfo *d = p.GetDriverInfo(i);
            // Pass 0 keeps drivers that are not remote and pass 1 keeps those that are, so each
            // human is added once.
            if (d == nullptr || d->GetKind() != RACE_DRIVER_HUMAN || d->IsRemote() != (pass == 1)) continue;
            const int c = DriverClass(d);
            // A lower class number counts as better. The comparison is strict, so with classes 2,
            // 1, 1 the second driver stays best, and a local player wins a tie against a remote
            // one.
            if (best == nullptr || c < bestClass)
            {
                bestClass = c;
                best = d;
            }
            if (pass == 0) localPlayers++;
            AddEntry(d->GetId(), c, 1, d->GetName(), OnlineKey(d));
        }
    const bool phantomEvent = !TheOnlineRaceManager.IsOnline() && p.EventId >= kPhantomFirstEvent &&
                              p.EventId < kPhantomFirstEvent + kPhantomEvents;
    if (!phantomEvent)
    {
        for (int i = 0; i < p.NumDrivers; i++)
        {
            DriverInfo *d = p.GetDriverInfo(i);
            if (d == nullptr || d->GetKind() != RACE_DRIVER_COMPUTER) continue;
            AddEntry(d->GetId(), DriverClass(d), 0, d->GetName(), OnlineKey(d));
        }
        return;
    }
    // Phantoms stand against a single local player; with two, the ranking holds just the humans.
    if (localPlayers != 1) return;
    const int phantomClass = PhantomClass(best);
    for (int k = 0; k < 3; k++)
    {
        StyleRankingEntry *e = AddEntry(STYLE_PHANTOM_FIRST_ID + k, phantomClass, 0, kNoName, -1);
        // The score is looked up with the human's own class, while the entry shows phantomClass,
        // and the two may differ. A skill outside 0..2 leaves the score at 0.
        if (e != nullptr) e->Score = GetPhantomScore(p.EventId, bestClass, p.AiSkill, k);
    }
}

static int ByScore(StyleRankingEntry *a, StyleRankingEntry *b)
{
    // Equal scores give 1 whichever way round the two are passed.
    return a->Score >= b->Score ? 1 : 0;
}

void StylePoints::UpdateRanking()
{
    for (StyleRankingEntry *e = sRanking.GetHead(); e != sRanking.EndOfList(); e = e->GetNext())
    {
        // Phantoms have no car or accumulator; their score stays as BuildRanking set it.
        if (e->CarId >= STYLE_PHANTOM_FIRST_ID) continue;
        const OnlineRacer *peer =
            TheOnlineRaceManager.IsOnline() ? TheOnlineRaceManager.FindRacerByDriverIndex(e->CarId) : nullptr;
        if (peer != nullptr && !peer->IsLocal)
        {
            e->Score = (float)peer->Score;
            continue;
        }
        StylePointAccumulator *a = StylePointAccumulator::FindForCar(e->CarId);
        StyleMoment *drift = a != nullptr ? a->GetMoment(0) : nullptr;
        // Just the banked points of moment 0 count here, not the accumulator's total. A car
        // without an accumulator or without that moment keeps its previous score.
        if (drift != nullptr) e->Score = drift->Banked;
    }
    sRanking.Sort(ByScore);
    // The hook may be unset, and it is called after the sort so that the display gets the new
    // order.
    if (gStyleDisplayLinks.ShowRanking != nullptr) gStyleDisplayLinks.ShowRanking(nullptr, &sRanking);
}

StyleRankingEntry *StylePoints::FindRankingEntry(int carId)
{
    // The result points into the static array, so the next ClearRanking or BuildRanking overwrites
    // what it holds.
    for (StyleRankingEntry *e = sRanking.GetHead(); e != sRanking.EndOfList(); e = e->GetNext())
        if (e->CarId == carId) return e;
    return nullptr;
}

int StylePoints::GetCarRank(int carId)
{
    // The rank is the position in the list, so between BuildRanking and the first UpdateRanking it
    // is just the order in which entries were added.
    int rank = 1;
    for (StyleRankingEntry *e = sRanking.GetHead(); e != sRanking.EndOfList(); e = e->GetNext(), rank++)
        if (e->CarId == carId) return rank;
    return 0;
}
