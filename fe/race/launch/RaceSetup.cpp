/*
 * Fills the race record's driver array with humans, opponents and traffic, and then hands out the
 * start positions. Humans go in first, because the choice of opponent cars measures against driver
 * 0's ride. Opponents follow, and traffic comes last, since the one-human shuffle draws an array
 * index among the racers. The grid code numbers the racers from 1 without gaps and afterwards only
 * swaps numbers between two drivers, so no position is lost or held twice.
 */
#include "fe/race/launch/RaceSetup.h"

#include "ai/AITuning.h"
#include "ai/traffic/TrafficModels.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "feng/FEDatabase.h"
#include "game/RaceSetup.h"
#include "race/rules/RaceParameters.h"
#include "world/TrackInfo.h"

#include <cstring>

// A negative value forces nothing. A type the car table lacks is reported and passed over, and the
// debug types are tried next.
int gForcedOpponentCarType = -1;
// Entry k serves the opponent in slot DRIVER_SLOT_OPPONENT_FIRST + k, and is read only when no
// usable forced type is set.
int gDebugOpponentCarTypes[5] = {-1, -1, -1, -1, -1};
// Indexed by the human's order in the driver array, not by driver id; 0 asks for nothing.
int gHumanStartPositionOverride[2] = {0, 0};

// The opponents' first names.
static const char *const kDriverNames[DRIVER_NAME_COUNT] = {
    "ARLO",  "BRYN",  "CASS",  "DARIO", "EDIE",  "FINN",  "GRETA", "HUGO",  "ISLA",  "JONAH", "KAI",
    "LENA",  "MILO",  "NIA",   "OREN",  "PIPER", "QUINN", "RHEA",  "SILAS", "TESS",  "UMA",   "VICK",
    "WREN",  "XAN",   "YARA",  "ZEKE",  "ABEL",  "BIANCA", "COLE", "DELPHI", "EZRA", "FAYE",  "GIDEON",
    "HALLE", "IVO",   "JUNO",  "KIRA",  "LUCA",  "MAEVE", "NICO",  "OPAL",  "PAXTON", "ROMY", "SAGE",
    "TOBIAS", "UNA",  "VESNA", "WYATT", "XENIA", "YUSUF", "ZORA",  "RENZO", "TAMSIN",
};

// The candidates of a table without a list of its own.
static const int kDefaultCandidates[AI_OPPONENT_CANDIDATES_MAX] = {22, 3, 27, 23};
// Random tries for one name before the table is scanned, so the search ends even when nearly every
// name is taken.
static const int kNameDraws = 100;
// Doubled before its first use, so the first round really allows 0.06.
static const float kFirstTolerance = 0.03f;
// Tolerance doublings before the first candidate is taken as it is (a
// performance index that compares with nothing, NaN, would never pass).
static const int kToleranceRounds = 32;

const char *GetDriverName(int index)
{
    return index >= 0 && index < DRIVER_NAME_COUNT ? kDriverNames[index] : nullptr;
}

// A racing car type of the loaded car table.
static bool IsLoadedRacingCarType(int type)
{
    // A negative index means no car and must not reach the table; an entry with an empty name
    // counts as not loaded.
    const CarTypeInfo *info = type >= 0 ? GetCarTypeInfoByIndex(type) : nullptr;
    return info != nullptr && info->Name[0] != 0 && !info->IsTraffic();
}

// The race kind the drivers follow: the online room's when the race is online.
static int LaunchRaceKind()
{
    return TheRaceParameters.Online != 0 ? TheFEDatabase.User.OnlineRaceKind : TheFEDatabase.GetRaceType();
}

// A human's ride: the player's garage car with the selected key for the
// tuning set; a stock car of the first car type when the garage has none.
void BuildPlayerRide(int player, int tuningSet, RideInfo *ride)
{
    // Type -1 marks the ride as unfilled, which is what the check after the garage call relies on.
    ride->Init(-1, 1, 0, 0);
    // What the car answers is its paint part (stock cars) or null (preset and tuned cars): the
    // ride itself tells whether a car filled it.
    TheFEDatabase.GetPlayerRideInfo(player, ride, tuningSet);
    if (ride->GetCarType() >= 0) return;
    // Player 0 gets dummy skin 1 and player 1 gets skin 2.
    ride->Init(0, 1, 0, 0);
    ride->SetStockParts(player != 0);
    ride->SetDummySkin(player + 1);
}

static const char *ProfileName(int player)
{
    const FEPlayerSettings &p = TheFEDatabase.PlayerSettings[player];
    return p.NameSet != 0 ? p.Name : "";
}

void AddHumanRacers(int count, int tuningSet)
{
    RaceParameters &race = TheRaceParameters;
    const int kind = LaunchRaceKind();
    for (int i = 0; i < count && i < 2; i++)
    {
        FEPlayerSettings &player = TheFEDatabase.PlayerSettings[i];
        // The drift kinds force camera mode 4. Any other kind turns a leftover 4 back into 3, so a
        // drift race does not change the camera of the next one; other modes stay as the player
        // set them.
        if (kind == 3 || kind == 11)
            player.CameraMode = 4;
        else if (player.CameraMode == 4)
            player.CameraMode = 3;
        race.PlayerPorts[i] = player.Port;
        RideInfo ride;
        BuildPlayerRide(i, tuningSet, &ride);
        // Overrides the skin BuildPlayerRide may have left, such as skin 2 for the second player's
        // stock car.
        if (kind == FE_RACE_KIND_FREE_ROAM) ride.SetDummySkin(1);
        DriverInfo driver(i, RACE_DRIVER_HUMAN, &ride, ProfileName(i), DRIVER_LEVEL_HUMAN, 0);
        race.AddDriver(driver);
    }
}

static bool IsNameTaken(const bool *taken, int n) { return taken[n]; }

// Draws without repeats and writes at most DRIVER_NAME_COUNT entries; entries beyond that keep
// what the caller put there.
void PickRandomDriverNames(const char **out, int count)
{
    bool taken[DRIVER_NAME_COUNT] = {};
    for (int k = 0; k < count && k < DRIVER_NAME_COUNT; k++)
    {
        int chosen = -1;
        for (int tries = 0; tries < kNameDraws && chosen < 0; tries++)
        {
            const int n = (int)bRandom(DRIVER_NAME_COUNT);
            if (!IsNameTaken(taken, n)) chosen = n;
        }
        // Every draw hit a taken name: the first free one in table order.
        for (int n = 0; chosen < 0 && n < DRIVER_NAME_COUNT; n++)
            if (!IsNameTaken(taken, n)) chosen = n;
        // Fewer than DRIVER_NAME_COUNT names are taken at this point, so the draws or the scan
        // have found one and the index is valid.
        taken[chosen] = true;
        out[k] = kDriverNames[chosen];
    }
}

// One random number is compared with ten rising thresholds, and the first that reaches it gives
// the level. With thresholds 0.2 and 0.5 first, a draw of 0.4 gives level 1. A level whose
// threshold is no higher than an earlier one can't come up.
int PickOpponentLevel(int skill)
{
    const float x = bRandomFloat(1.0f);
    // A skill outside 0 to 2 reads the thresholds of skill 0.
    if (skill < 0 || skill > 2) skill = 0;
    for (int i = 0; i < 10; i++)
    {
        float p;
        // Each skill owns ten consecutive floats: skill 1 reads 647 to 656. A missing value ends
        // the search with level 0.
        if (!GetAITuningFloat(637 + 10 * skill + i, &p)) return 0;
        if (x <= p) return i;
    }
    return 0;
}

// The ride for a car type: stock parts, the dummy skin.
static void InitOpponentRide(RideInfo *ride, int type, int skin)
{
    ride->Init(type, 1, 0, 0);
    ride->SetStockParts(false);
    ride->SetDummySkin(skin);
}

// The candidate car types the loaded car table holds, in the AI data's order.
static int LoadedCandidates(int out[AI_OPPONENT_CANDIDATES_MAX])
{
    int32_t listed[AI_OPPONENT_CANDIDATES_MAX];
    // The built-in list stands in only when the AI data lists nothing. If the data lists cars but
    // none is loaded, the result is 0 and the caller must cope.
    int n = GetAIOpponentCandidates(listed);
    if (n == 0)
    {
        for (int i = 0; i < AI_OPPONENT_CANDIDATES_MAX; i++) listed[i] = kDefaultCandidates[i];
        n = AI_OPPONENT_CANDIDATES_MAX;
    }
    int kept = 0;
    for (int i = 0; i < n; i++)
        if (IsLoadedRacingCarType(listed[i])) out[kept++] = listed[i];
    return kept;
}

static int ForcedCarType(int slot)
{
    // A usable forced type applies to every slot, ahead of the debug type of that slot.
    if (IsLoadedRacingCarType(gForcedOpponentCarType)) return gForcedOpponentCarType;
    if (gForcedOpponentCarType >= 0)
        SysPrintAlert("ChooseOpponentCar: the forced car type %d is not in the car table\n", gForcedOpponentCarType);
    const int debug = slot - DRIVER_SLOT_OPPONENT_FIRST;
    if (debug >= 0 && debug < 5 && IsLoadedRacingCarType(gDebugOpponentCarTypes[debug]))
        return gDebugOpponentCarTypes[debug];
    return -1;
}

// Takes a forced type if there is one; otherwise it tries the candidates in random order and
// accepts the first whose index is at most the wanted value plus a tolerance that doubles each
// round. With 0.50 wanted, the limits are 0.56, 0.62, 0.74 and so on. Only the upper side is
// tested, so a much slower car passes at once. A negative target means the reference's own index.
void ChooseOpponentCar(RideInfo *ride, int slot, int skin, bool allowSameCar, const RideInfo *reference, float target)
{
    if (reference == nullptr && TheRaceParameters.NumDrivers > 0)
        reference = &TheRaceParameters.GetDriverInfo(0)->GetRide();
    // Without a reference this is -1, which no loaded candidate equals, so nothing is excluded
    // below.
    const int refType = reference != nullptr ? reference->GetCarType() : -1;
    int chosen = ForcedCarType(slot);
    if (chosen < 0)
    {
        int candidates[AI_OPPONENT_CANDIDATES_MAX];
        const int n = LoadedCandidates(candidates);
        // The shuffle varies which car passes first; without it the list order would decide among
        // cars within the limit.
        for (int i = 0; i < n; i++)
        {
            const int j = (int)bRandom((unsigned)n);
            const int t = candidates[i];
            candidates[i] = candidates[j];
            candidates[j] = t;
        }
        float wanted = target;
        // With no reference either, the wanted value stays negative, and the growing tolerance has
        // to lift the limit above zero.
        if (wanted < 0.0f && reference != nullptr)
            wanted = const_cast<RideInfo *>(reference)->GetPerformance().GetPerformanceIndex(true, -1.0f);
        int firstAllowed = -1;
        float d = kFirstTolerance;
        for (int round = 0; round < kToleranceRounds && chosen < 0; round++)
        {
            d *= 2.0f;
            for (int i = 0; i < n && chosen < 0; i++)
            {
                if (!allowSameCar && candidates[i] == refType) continue;
                if (firstAllowed < 0) firstAllowed = candidates[i];
                // The ride serves as the test bench: each candidate is built with stock parts
                // before its index is read.
                InitOpponentRide(ride, candidates[i], skin);
                if (ride->GetPerformance().GetPerformanceIndex(true, -1.0f) <= wanted + d) chosen = candidates[i];
            }
            // Every candidate was skipped or there are none, and further rounds would skip the
            // same ones.
            if (firstAllowed < 0) break;
        }
        // Falls back to the first allowed car, then to the first candidate even if it equals the
        // reference's, and last to the reference's type, which may be -1.
        if (chosen < 0) chosen = firstAllowed >= 0 ? firstAllowed : (n > 0 ? candidates[0] : refType);
    }
    // Built again because the ride may still hold the last car tested, or nothing at all when the
    // type was forced.
    InitOpponentRide(ride, chosen, skin);
}

// The opponents' performance follows the humans'.
static void MatchOpponentsToHumans()
{
    MatchOpponentPerformance(nullptr, 0);
}

static void AddOpponents(int count, bool testTrack)
{
    RaceParameters &race = TheRaceParameters;
    // Online races get no computer drivers, and then the matching at the end is skipped too.
    if (race.Online != 0 || count <= 0) return;
    const char *names[RACE_OPPONENT_NAMES] = {};
    PickRandomDriverNames(names, RACE_OPPONENT_NAMES);
    // The pointer is held across the AddDriver calls below, so driver 0 must stay where it is in
    // the array.
    const RideInfo *reference = race.NumDrivers > 0 ? &race.GetDriverInfo(0)->GetRide() : nullptr;
    for (int k = 0; k < count; k++)
    {
        const int slot = DRIVER_SLOT_OPPONENT_FIRST + k;
        RideInfo ride;
        // Opponents may drive the same car as the human, and -1 aims at the reference's index.
        // Skins start at 2 for the first opponent.
        ChooseOpponentCar(&ride, slot, k + 2, true, reference, -1.0f);
        if (testTrack)
        {
            ride.SetStockParts(false);
            ride.ClearVinyls();
            ride.SetDummySkin(k + 2);
        }
        const int level = PickOpponentLevel(race.AiSkill);
        DriverInfo driver(slot, RACE_DRIVER_COMPUTER, &ride, k < RACE_OPPONENT_NAMES ? names[k] : "", level, 1);
        // A refused driver ends the loop, but the opponents already added stay and are still
        // matched.
        if (!race.AddDriver(driver)) break;
    }
    MatchOpponentsToHumans();
}

void AddAIRacers(int count) { AddOpponents(count, false); }

void AddTestTrackOpponents(int count) { AddOpponents(count, true); }

// --- career event opponents ----------------------------------------------------

// The ride of the first human, null without one.
static const RideInfo *FirstHumanRide()
{
    // Searches by kind instead of assuming that the human is driver 0.
    RaceParameters &race = TheRaceParameters;
    for (int i = 0; i < race.NumDrivers; i++)
        if (race.GetDriverInfo(i)->GetKind() == RACE_DRIVER_HUMAN) return &race.GetDriverInfo(i)->GetRide();
    return nullptr;
}

// The performance index an entry's car is drawn near: its own target, the career stage's
// level, or (negative) the reference's.
static float CareerOpponentTarget(const CareerOpponentEntry &entry)
{
    if (entry.PerformanceMode == CAREER_OPPONENT_FIXED_TARGET) return entry.TargetLevel;
    if (entry.PerformanceMode == CAREER_OPPONENT_STAGE) return TheCareerSaveData.GetCurrentStageLevel();
    return -1.0f;
}

// Brings an entry's car to its performance: matched to the player's car, or built for a level
// within the score range of the player's car type; as built otherwise.
static void SetCareerOpponentPerformance(const CareerOpponentEntry &entry, RideInfo *ride, const RideInfo *player)
{
    const bool drag = TheRaceParameters.DragRace != 0;
    CarPerformance &performance = ride->GetPerformance();
    if (entry.PerformanceMode == CAREER_OPPONENT_MATCHED)
    {
        // Without a human there is nothing to match, and the car stays as it was built.
        if (player == nullptr) return;
        performance.MatchPerformance(const_cast<RideInfo *>(player)->GetPerformance(), false, !drag);
    }
    else if (entry.PerformanceMode == CAREER_OPPONENT_FIXED_TARGET || entry.PerformanceMode == CAREER_OPPONENT_STAGE)
    {
        // The level is held to 0 to 10 and spread over the score range of the player's car type:
        // with a range of 200 to 400, level 5 asks for a score of 300. If there is no player or no
        // range, the car is left alone.
        float level = CareerOpponentTarget(entry);
        level = level < 0.0f ? 0.0f : (level > 10.0f ? 10.0f : level);
        float low, high;
        if (player == nullptr || !CarPerformance::GetScoreRange(player->GetCarType(), &low, &high)) return;
        // No handling range is kept with the AI data: the handling follows the score alone.
        performance.MatchScore(low + level * 0.1f * (high - low), false, -1.0f);
    }
    else
        return;
    // Reached only when one of the two branches has changed the performance; every other case has
    // returned.
    ride->UpdatePerformance(true, true, true, true);
}

// Needs the human in the array already, since the drawn cars and the performance both refer to
// that ride. An entry names either a preset ride or the hash of "RANDOM", which asks for a drawn
// car.
void AddCareerEventOpponents(const CareerEventRecord &event)
{
    RaceParameters &race = TheRaceParameters;
    const int count = GetCareerEventOpponentCount(event);
    // Set from the event before any driver is added, so a refused driver does not lower it.
    race.OpponentCount = count;
    const RideInfo *player = FirstHumanRide();
    const uint32_t random = bStringHash("RANDOM");
    // Clamped because it indexes the entry's levels; unlike in PickOpponentLevel, a skill above 2
    // counts as 2 here.
    const int skill = race.AiSkill < 0 ? 0 : (race.AiSkill > 2 ? 2 : race.AiSkill);
    for (int j = 0; j < count; j++)
    {
        const CareerOpponentEntry &entry = event.Opponents[j];
        // Opponent 0 gets number 2, used both for the dummy skin and as the offset of the driver
        // slot.
        const int i = j + 2;
        const int slot = DRIVER_SLOT_CAREER_OPPONENT_BASE + i;
        RideInfo ride;
        bool drawn = entry.Ride == random;
        if (!drawn)
        {
            ride.ApplyPresetRide(entry.Ride);
            ride.SetDummySkin(i);
            if (ride.GetCarType() < 0)
            {
                SysPrintAlert("AddCareerEventOpponents: no preset ride 0x%08X; opponent %d takes a drawn car\n",
                              entry.Ride, j);
                drawn = true;
            }
        }
        if (drawn) ChooseOpponentCar(&ride, slot, i, true, player, CareerOpponentTarget(entry));
        SetCareerOpponentPerformance(entry, &ride, player);
        // Follows the entry, not the outcome: a car drawn because its preset was missing does not
        // get the flag.
        ride.SetRandomCarFlag(entry.Ride == random);
        const char *name = GetCareerString(entry.NameOffset);
        DriverInfo driver(slot, RACE_DRIVER_COMPUTER, &ride, name != nullptr ? name : "", entry.Levels[skill],
                          entry.Flag);
        if (!race.AddDriver(driver)) break;
    }
}

void AddTrafficRacers()
{
    RaceParameters &race = TheRaceParameters;
    // Only levels 1 to 3 bring traffic; level 0 stops here and anything above 3 stops below.
    if (race.Online != 0 || race.TrafficLevel <= 0) return;
    const TrackInfo *track = TrackInfo::GetTrackInfo(race.EventId);
    if (track == nullptr || race.TrafficLevel > 3) return;
    // The counts lie in pairs by level, forward then reversed: level 2 forward reads index 4 and
    // level 2 reversed reads index 5.
    int count = track->ObjectCounts[2 * race.TrafficLevel + (race.Direction != 0 ? 1 : 0)];
    if (count > RACE_TRAFFIC_DRIVERS_MAX) count = RACE_TRAFFIC_DRIVERS_MAX;
    if (count == 0) return;
    BuildTrafficRideList();
    // Without a traffic model there is no ride to give the drivers, so none is added.
    if (TheStreamingTrafficCarManager.ModelCount == 0) return;
    const RideInfo &ride = TheStreamingTrafficCarManager.GetDefaultRide();
    for (int i = 0; i < count; i++)
    {
        DriverInfo driver(DRIVER_SLOT_TRAFFIC_FIRST + i, RACE_DRIVER_TRAFFIC, &ride, "", DRIVER_LEVEL_TRAFFIC, 0);
        driver.SetCarType(ride.GetCarType());
        // Leaving on a refusal also matters for the next statement, where NumDrivers - 1 must be
        // the driver just added.
        if (!race.AddDriver(driver)) return;
        // The traffic models load the car; the race's car loads leave it.
        race.RacerLoads[race.NumDrivers - 1].PreloadedTraffic = 1;
    }
}

// --- start positions ---------------------------------------------------------

static DriverInfo *HolderOf(int position)
{
    // Traffic is passed over because it is never numbered; null means that no racer holds the
    // position.
    RaceParameters &race = TheRaceParameters;
    for (int i = 0; i < race.NumDrivers; i++)
    {
        DriverInfo *d = race.GetDriverInfo(i);
        if (d->GetKind() != RACE_DRIVER_TRAFFIC && d->GetGridSlot() == position) return d;
    }
    return nullptr;
}

// Swapping keeps the set of positions intact, and a driver exchanged with itself keeps its number.
static void Exchange(DriverInfo *a, DriverInfo *b)
{
    const int p = a->GetGridSlot();
    a->SetGridSlot(b->GetGridSlot());
    b->SetGridSlot(p);
}

// The humans of the array in order (at most two) and the opponents' count.
static int Humans(DriverInfo *out[2], int *opponents)
{
    RaceParameters &race = TheRaceParameters;
    int n = 0;
    *opponents = 0;
    for (int i = 0; i < race.NumDrivers; i++)
    {
        DriverInfo *d = race.GetDriverInfo(i);
        if (d->GetKind() == RACE_DRIVER_HUMAN && n < 2) out[n++] = d;
        if (d->GetKind() == RACE_DRIVER_COMPUTER) (*opponents)++;
    }
    return n;
}

// The slot is the driver's id, not an array index. The human trades places with the holder: moving
// from 1 to 3 sends the driver at 3 to position 1. A position nobody holds changes nothing.
void SetHumanGridPosition(int slot, int position)
{
    RaceParameters &race = TheRaceParameters;
    for (int i = 0; i < race.NumDrivers; i++)
    {
        DriverInfo *human = race.GetDriverInfo(i);
        if (human->GetKind() != RACE_DRIVER_HUMAN || human->GetId() != slot || human->GetGridSlot() == position)
            continue;
        DriverInfo *holder = HolderOf(position);
        if (holder != nullptr) Exchange(human, holder);
    }
}

void ShuffleHumanGridPositions()
{
    DriverInfo *humans[2] = {};
    int opponents = 0;
    const int n = Humans(humans, &opponents);
    RaceParameters &race = TheRaceParameters;
    if (n == 1 && opponents > 0)
    {
        // The draw covers array indices, so it reaches exactly the racers only while traffic
        // stands behind them. Drawing the human itself leaves the grid as it was.
        DriverInfo *other = race.GetDriverInfo((int)bRandom((unsigned)(n + opponents)));
        if (other != nullptr && other->GetKind() != RACE_DRIVER_TRAFFIC) Exchange(humans[0], other);
        return;
    }
    if (n != 2) return;
    const int b = (int)bRandom(2);
    // With three opponents this gives 0 to 3, where 3 keeps the numbered order. Fewer opponents
    // also rule out pairs that don't fit: position 4 appears only in the last pair, which needs at
    // least two opponents.
    const int c = (int)bRandom((unsigned)(opponents + 1));
    static const int kTargets[3][2] = {{1, 2}, {3, 1}, {2, 4}};
    if (c > 2) return;
    // Which human gets the first target is drawn as well, so neither player is favoured.
    DriverInfo *first = humans[b], *second = humans[1 - b];
    DriverInfo *h1 = HolderOf(kTargets[c][0]), *h2 = HolderOf(kTargets[c][1]);
    // Both targets must exist before anyone moves, otherwise only one human would be placed.
    if (h1 == nullptr || h2 == nullptr) return;
    if (h1 != first) Exchange(first, h1);
    // The second target's holder may have moved with the first exchange.
    h2 = HolderOf(kTargets[c][1]);
    if (h2 != nullptr && h2 != second) Exchange(second, h2);
}

// Numbers the drivers of one kind from `next` on, in array order.
static int Number(int kind, int next)
{
    RaceParameters &race = TheRaceParameters;
    for (int i = 0; i < race.NumDrivers; i++)
        if (race.GetDriverInfo(i)->GetKind() == kind) race.GetDriverInfo(i)->SetGridSlot(next++);
    return next;
}

// The humans' asked positions of a quick-race breakaway (0: none).
static void BreakawayPositions(int asked[2])
{
    const int start = TheFEDatabase.GetRaceOptions().GetLeader();
    // 0 puts the first human ahead, 255 leaves it to chance, and other values put the second human
    // ahead.
    bool secondFirst = start != 0;
    if (start == 255) secondFirst = bRandom(2) == 1;
    asked[0] = secondFirst ? 2 : 1;
    asked[1] = secondFirst ? 1 : 2;
}

// The humans' asked positions in a career series (an event of more than one race): each human
// starts where its entrant finished in the series' race (0: no result, no change).
static void CareerSeriesPositions(int asked[2])
{
    const CareerRaceEntrants &entrants = TheCareerSaveData.Entrants;
    // A single race leaves the caller's zeros, which ask for nothing.
    if (entrants.RaceSlotCount <= 1) return;
    for (int h = 0; h < 2; h++) asked[h] = entrants.GetFirstSlotPosition(CAREER_ENTRANT_PLAYER + h);
}

// Needs all humans and opponents in the array. Positions are settled in layers, each able to undo
// the one before: numbering by type, the shuffle, the positions asked by the mode, and finally the
// overrides.
void AssignGridPositions(int type)
{
    RaceParameters &race = TheRaceParameters;
    // Clears numbers from an earlier assignment; traffic keeps this 0.
    for (int i = 0; i < race.NumDrivers; i++) race.GetDriverInfo(i)->SetGridSlot(0);
    if (type == GRID_OPPONENTS_FIRST)
        Number(RACE_DRIVER_HUMAN, Number(RACE_DRIVER_COMPUTER, 1));
    else
        Number(RACE_DRIVER_COMPUTER, Number(RACE_DRIVER_HUMAN, 1));
    if (type == GRID_HUMANS_SHUFFLED) ShuffleHumanGridPositions();

    DriverInfo *humans[2] = {};
    int opponents = 0;
    const int n = Humans(humans, &opponents);
    int asked[2] = {0, 0};
    if (TheFEDatabase.IsFreeRoamMode())
        CareerSeriesPositions(asked);
    else if (TheFEDatabase.IsQuickRaceBreakaway())
        BreakawayPositions(asked);
    if (n + opponents > 1)
    {
        // The second human goes last, so if both ask for the same position the second one gets it
        // and the first takes the place the second just left.
        for (int h = 0; h < n; h++)
            if (asked[h] != 0) SetHumanGridPosition(humans[h]->GetId(), asked[h]);
        for (int h = 0; h < n; h++)
        {
            const int p = gHumanStartPositionOverride[h];
            if (p == 0) continue;
            if (p < 0 || p > n + opponents)
                SysPrintAlert("AssignGridPositions: the start position %d is refused (1 to %d)\n", p, n + opponents);
            else
                SetHumanGridPosition(humans[h]->GetId(), p);
        }
    }
    // Cleared first so that an absent human reads as 0.
    race.HumanStartPositions[0] = race.HumanStartPositions[1] = 0;
    for (int h = 0; h < n; h++)
    {
        const int slot = humans[h]->GetId();
        // Stored by driver id, while the overrides above go by array order; the check keeps the id
        // inside the two entries.
        if (slot == 0 || slot == 1) race.HumanStartPositions[slot] = (uint8_t)humans[h]->GetGridSlot();
    }
}
