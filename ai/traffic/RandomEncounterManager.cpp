/*
 * Runs the encounter as a state machine that Update advances once a step: it polls the career for
 * an encounter, then places cars, looks for a challenger, keeps the formation and removes old
 * cars. StartRace and EndRace move the state from outside, and the deactivating state waits for
 * the cars to get out of view before the cycle begins again. The steps share Entries, which point
 * at the world's computer racers and do not own them. An entry's Stamp, in ticks of 1/4000 s,
 * times the gap between placements, the formation and the car's removal.
 */
#include "ai/traffic/RandomEncounterManager.h"

#include "ai/AIEncounterLinks.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/traffic/TrafficPlacement.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "race/world/Car.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceRuleLinks.h"
#include "race/world/World.h"
#include "world/roads/RoadNetwork.h"

#include <cmath>

RandomEncounterManager TheRandomEncounterManager;

static const float kMphPerMetrePerSecond = 2.237f;

static bool TwoPlayersAlone()
{
    return TheRaceParameters.NumPlayers == 2 && TheRaceParameters.OpponentCount == 0;
}

// The controller kind is checked before the cast, because the static_cast itself checks nothing.
// Any other kind gives null, so callers test the result before they set a goal.
static AICarController *AIController(Car *car)
{
    if (car == nullptr || car->Controller == nullptr) return nullptr;
    const int kind = car->ControllerKind;
    if (kind != CONTROLLER_KIND_RACE_CAR && kind != CONTROLLER_KIND_DRAG && kind != CONTROLLER_KIND_TRAFFIC) return nullptr;
    return static_cast<AICarController *>(car->Controller);
}

static bool InWorld(const Car *car)
{
    return car != nullptr && car->InWorld != 0 && car->IsInPlay();
}

// Parks no car: the entries are simply pointed at the world's cars afresh by Prepare.
void RandomEncounterManager::Reset()
{
    for (RandomEncounterSlot &s : Slots)
    {
        s.Ride = RideInfo();
        s.LoadHandle = 0;
        s.LoadStamp = 0;
    }
    for (RandomEncounterEntry &e : Entries)
        e.Stamp = 0;
    State = ENCOUNTER_NONE;
    Prepare();
}

void RandomEncounterManager::Prepare()
{
    OpponentCount = 1;
    LoadingIndex = 0;
    for (int i = 0; i < ENCOUNTER_OPPONENTS; i++)
    {
        RandomEncounterEntry &e = Entries[i];
        e.Side = 0;
        e.Stamp = 0;
        e.Engaged = 0;
        // The world's computer cars, after its humans.
        const World *w = TheWorld;
        // With 1 human and 4 racers the entries take Cars[1] to Cars[3]; with 2 racers the first
        // takes Cars[1] and the others stay null.
        e.TheCar = w != nullptr && w->HumanCount + i < w->RacerCount ? w->Cars[w->HumanCount + i] : nullptr;
    }
}

void RandomEncounterManager::RemoveCar(RandomEncounterEntry &e)
{
    if (e.TheCar != nullptr && e.TheCar->IsInPlay()) e.TheCar->Park();
}

// Without a world this is false, so the car counts as out of view.
static bool NearAViewer(const Car *car)
{
    return TheWorld != nullptr && TheWorld->GetDistance2DToNearestPlayer(car->Body.position) < ENCOUNTER_VIEW_DISTANCE;
}

void RandomEncounterManager::Update()
{
    switch (State)
    {
    case ENCOUNTER_NONE:
        Prepare();
        State = ENCOUNTER_POLL_CAREER;
        break;
    case ENCOUNTER_POLL_CAREER:
    {
        int count = 0;
        RideInfo rides[AI_ENCOUNTER_RIDES];
        // Until an encounter is ready the state stays as it is, and the question is put again at
        // the next step.
        if (!gAIEncounterLinks.GetReadyEncounter(&count, rides)) break;
        // Kept within 1 to 3, as there are three entries: 0 becomes 1 and 5 becomes 3.
        OpponentCount = count < 1 ? 1 : (count > ENCOUNTER_OPPONENTS ? ENCOUNTER_OPPONENTS : count);
        for (int i = 0; i < ENCOUNTER_OPPONENTS; i++) Slots[i].Ride = rides[i];
        State = ENCOUNTER_TRYING_TO_ENGAGE;
        break;
    }
    case ENCOUNTER_TRYING_TO_ENGAGE:
        // Place comes first, so a car put on the road in this step already takes part in the
        // challenger search and the formation.
        Place();
        if (TheWorld != nullptr)
            for (int p = 0; p < TheWorld->HumanCount && p < 2; p++) FindChallenger(p);
        Formation();
        Expire();
        break;
    case ENCOUNTER_RACING:
        // Cars[0] flees from Cars[1] and the other racers chase Cars[0]. Human racers are passed
        // over, since AIController gives null for them. The goals are set anew each step.
        if (TheRaceParameters.GameMode == RACE_MODE_GET_AWAY && TheWorld != nullptr && TheWorld->CarCount >= 2)
        {
            Car *leader = TheWorld->Cars[0];
            for (int i = 0; i < TheWorld->RacerCount; i++)
            {
                Car *car = TheWorld->Cars[i];
                AICarController *c = InWorld(car) ? AIController(car) : nullptr;
                if (c == nullptr) continue;
                if (i == 0)
                    c->SetGoalGetAwayFrom(TheWorld->Cars[1]);
                else
                    c->SetGoalChase(leader);
            }
        }
        break;
    case ENCOUNTER_DEACTIVATE_OPPONENT:
    {
        bool remaining = false;
        for (RandomEncounterEntry &e : Entries)
        {
            if (!InWorld(e.TheCar)) continue;
            // A car still fading in or within 250 m of a player stays, and holds the whole state
            // back until a later step.
            if (!e.TheCar->IsSpawnFadeRunning() && !NearAViewer(e.TheCar))
                RemoveCar(e);
            else
                remaining = true;
        }
        if (!remaining)
        {
            gAIEncounterLinks.ResetEncounter();
            State = ENCOUNTER_NONE;
        }
        break;
    }
    default:
        break;
    }
}

void RandomEncounterManager::Place()
{
    World *w = TheWorld;
    if (w == nullptr || w->HumanCount < 1) return;
    int32_t latest = 0;
    for (const RandomEncounterEntry &e : Entries)
        if (e.Stamp > latest) latest = e.Stamp;
    // Leaves 5 s (20000 ticks) between two placements. A latest stamp of 0 means that none has
    // been made, so the first one need not wait.
    if (latest != 0 && (float)(gWorldTime.Ticks4000 - latest) * 0.00025f <= 5.0f) return;
    Car *player = w->Cars[0];
    RoadSegment *start = player->GetRoadSegment();
    if (start == nullptr) return;
    const bVector2 dir = start->GetDirection();
    const bVector3 fwd = player->GetForwardVector();
    // The sign of the dot product tells whether the player faces along the segment or against it,
    // and so which way the walk has to go to get ahead of the player.
    const bool forward = dir.x * fwd.x + dir.y * fwd.y >= 0.0f;
    for (int i = 0; i < OpponentCount && i < ENCOUNTER_OPPONENTS; i++)
    {
        RandomEncounterEntry &e = Entries[i];
        if (e.TheCar == nullptr || InWorld(e.TheCar)) continue;
        // Every branch the walk reaches at 250 m, then at each 50 m further to 500 m.
        for (float d = ENCOUNTER_VIEW_DISTANCE; d <= 500.0f; d += 50.0f)
        {
            RoadSegment *found[ENCOUNTER_WALK_RESULTS];
            bool along[ENCOUNTER_WALK_RESULTS];
            const int n = WalkRoads(found, ENCOUNTER_WALK_RESULTS, start, d, forward, false, along);
            for (int k = 0; k < n; k++)
            {
                RoadSegment *s = found[k];
                const bVector3 at(s->X, s->Y, s->GetHeight());
                // The walk measures along the road, which may bend back, so the straight distance
                // to the nearest player is checked as well.
                if (w->GetDistance2DToNearestPlayer(at) < ENCOUNTER_VIEW_DISTANCE ||
                    !(s->Flags & SEGMENT_CLASS0_FORWARD) || !SpotClear(at, 30.0f, 300.0f, e.TheCar))
                    continue;
                Car *car = e.TheCar;
                car->Activate();
                // The walk's direction decides three things that must agree: along the segment
                // gives lane speed 0, heading 1 and TravelDirection 1; against it gives lane speed
                // 1, heading -1 and TravelDirection 0.
                const float speed = (float)s->LaneSpeeds[along[k] ? 0 : 1];
                car->PlaceOnRoad(s->GetRoad(), s, speed, true, along[k] ? 1 : -1, false, 0.0f, 0.0f);
                if (car->Controller != nullptr) car->Controller->TravelDirection = along[k] ? 1 : 0;
                if (AICarController *c = AIController(car)) c->SetGoalOffsetPursuit(player, 10.0f, 0.0f, 7.0f);
                // This stamp starts both the 5 s wait before the next placement and the 30 s after
                // which Expire may remove the car.
                e.Stamp = gWorldTime.Ticks4000;
                e.Side = 1;
                e.Engaged = 0;
                return;  // one car a step
            }
        }
    }
}

// A unit vector of the car's travel. Below 1 m/s the velocity says little about direction, so the
// facing is used instead; if that is flat zero too, (1, 0) avoids a division by zero.
static bVector2 Direction2D(const Car *car)
{
    bVector2 v(car->Body.velocity.x, car->Body.velocity.y);
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len < 1.0f)
    {
        const bVector3 f = car->GetForwardVector();
        v = bVector2(f.x, f.y);
        len = std::sqrt(v.x * v.x + v.y * v.y);
    }
    return len > 0.0f ? bVector2(v.x / len, v.y / len) : bVector2(1.0f, 0.0f);
}

// Takes the first entry that passes every test. An entry engaged before gets wider limits than a
// new one, so a challenger near a limit does not come and go from step to step.
Car *RandomEncounterManager::FindChallenger(int player)
{
    World *w = TheWorld;
    if (w == nullptr || player < 0 || player >= w->HumanCount) return nullptr;
    const Car *p = w->Cars[player];
    const bVector2 dir = Direction2D(p);
    Car *challenger = nullptr;
    for (RandomEncounterEntry &e : Entries)
    {
        const bool engaged = e.Engaged != 0;
        // Cleared before the tests, so that an entry failing one of them loses its mark; the local
        // copy still selects the wider limits.
        e.Engaged = 0;
        Car *car = e.TheCar;
        if (challenger != nullptr || !InWorld(car)) continue;
        const float dx = car->Body.position.x - p->Body.position.x, dy = car->Body.position.y - p->Body.position.y;
        if (dx * dir.x + dy * dir.y <= 0.0f) continue;  // not ahead
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float limit = engaged ? 40.0f : 30.0f;
        const float lowest = engaged ? -10.0f : 0.0f;
        // The clamp leaves the distance unchanged just when it is in range: 35 m passes for an
        // engaged car (limit 40) and fails for a new one (limit 30).
        if (distance != bClamp(distance, lowest, limit)) continue;
        if (std::fabs(car->Body.position.z - p->Body.position.z) > 5.0f) continue;
        const float playerMph = p->Body.speed * kMphPerMetrePerSecond;
        if (playerMph <= 30.0f) continue;
        const float difference = car->Body.speed * kMphPerMetrePerSecond - playerMph;
        const float band = engaged ? 15.0f : 10.0f;
        // With the player at 60 mph and the car at 72 the difference is 12, which is too much for
        // a new car (10) but not for an engaged one (15).
        if (difference < -band || difference > band) continue;
        const bVector2 other = Direction2D(car);
        // Rounding can push the product of two unit vectors slightly past 1, where acos would
        // return NaN.
        const float cosine = bClamp(dir.x * other.x + dir.y * other.y, -1.0f, 1.0f);
        const float degrees = std::acos(cosine) * 57.29578f;
        if (degrees >= (engaged ? 20.0f : 10.0f)) continue;
        challenger = car;
        e.Engaged = 1;
    }
    // Passed on even when null, so that an earlier challenger does not linger in the links.
    gAIEncounterLinks.SetChallenger(player, challenger);
    return challenger;
}

void RandomEncounterManager::Formation()
{
    World *w = TheWorld;
    if (w == nullptr || w->HumanCount < 1) return;
    Car *player = w->Cars[0];
    const bVector3 f = player->GetForwardVector();
    for (RandomEncounterEntry &e : Entries)
    {
        if (!InWorld(e.TheCar)) continue;
        const float dx = e.TheCar->Body.position.x - player->Body.position.x;
        const float dy = e.TheCar->Body.position.y - player->Body.position.y;
        // Gap along the player's heading, lateral offset to its right.
        const float g = dx * f.x + dy * f.y;
        // Positive to the right: with the player facing (0, 1) and the car at dx = 5, l is 5.
        const float l = dx * f.y - dy * f.x;
        float side = 0.0f;
        // A car beside the player changes sides after crossing the middle by more than 2 m: on
        // side 3 it stays at l = -1 and moves to side 2 at -2.5. This keeps a car close to the
        // middle from swapping at each step.
        if (std::fabs(g) >= (e.Side == 1 ? 30.0f : 20.0f))
            e.Side = 1;
        else if (e.Side == 1 || e.Side == 0)
            e.Side = l < 0.0f ? 2 : 3;
        else if (e.Side == 3 && l < -2.0f)
            e.Side = 2;
        else if (e.Side == 2 && l > 2.0f)
            e.Side = 3;
        if (e.Side == 2) side = -5.0f;
        if (e.Side == 3) side = 5.0f;
        const float age = (float)(gWorldTime.Ticks4000 - e.Stamp) * 0.00025f;
        // The last argument shrinks as the car ages: 7 at its placement, 4 three seconds later.
        if (AICarController *c = AIController(e.TheCar)) c->SetGoalOffsetPursuit(player, 10.0f, side, 7.0f - age);
    }
}

void RandomEncounterManager::Expire()
{
    for (RandomEncounterEntry &e : Entries)
    {
        if (!InWorld(e.TheCar)) continue;
        const float age = (float)(gWorldTime.Ticks4000 - e.Stamp) * 0.00025f;
        // The stamp is left as it is; being over 30 s old, it does not hold up the next Place.
        if (age > 30.0f && !NearAViewer(e.TheCar))
        {
            e.Engaged = 0;
            RemoveCar(e);
        }
    }
}

void RandomEncounterManager::StartRace()
{
    State = ENCOUNTER_RACING;
    // More than the three entries, which is why Place bounds its loop by ENCOUNTER_OPPONENTS too
    // and DoSnapshot accepts counts up to 7.
    if (TwoPlayersAlone()) OpponentCount = 7;
}

void RandomEncounterManager::EndRace()
{
    World *w = TheWorld;
    if (w != nullptr)
        for (int i = w->HumanCount; i < w->RacerCount; i++)
        {
            AICarController *c = InWorld(w->Cars[i]) ? AIController(w->Cars[i]) : nullptr;
            // A computer racer already set on winning a road race keeps its goal.
            if (c != nullptr && (c->Goal == nullptr || c->Goal->Type != AI_GOAL_WIN_ROAD_RACE)) c->SetGoal(1);
        }
    // With two players alone the wait for cars to get out of view is skipped, and the next Update
    // prepares and then polls again.
    State = TwoPlayersAlone() ? ENCOUNTER_NONE : ENCOUNTER_DEACTIVATE_OPPONENT;
}

void RandomEncounterManager::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("RandomEncounterManager");
    stream->Bytes(&State, 1, 4, true);
    stream->Bytes(&OpponentCount, 1, 4, true);
    stream->Bytes(&LoadingIndex, 4);
    for (RandomEncounterEntry &e : Entries)
    {
        stream->Bytes(&e.Side, 1, 4, true);
        float stamp = (float)e.Stamp;
        stream->Value32(&stamp);
        e.Stamp = (int32_t)stamp;
        stream->Value8(&e.Engaged);
        World::SnapshotCarRef(stream, &e.TheCar);
    }
    for (RandomEncounterSlot &s : Slots)
    {
        s.Ride.DoSnapshot(stream);
        stream->Value32(&s.LoadStamp);
    }
    stream->EndBlock();
    // The same calls write and read, so the checks below apply just to values that came in. A
    // value out of range fails the stream and is replaced, so that the switch in Update and the
    // sides in Formation still get one they know.
    if (!stream->IsReading()) return;
    if (State < ENCOUNTER_NONE || State > ENCOUNTER_DEACTIVATE_OPPONENT)
    {
        stream->Fail();
        State = ENCOUNTER_NONE;
    }
    if (OpponentCount < 0 || OpponentCount > 7)
    {
        stream->Fail();
        OpponentCount = 1;
    }
    for (RandomEncounterEntry &e : Entries)
        if (e.Side < 0 || e.Side > 3)
        {
            stream->Fail();
            e.Side = 0;
        }
}

// The lambdas capture nothing and act on the global manager. The switch to get-away starts the
// race, and the switch to free roam ends it.
void InstallRandomEncounterLinks()
{
    RaceRuleLinks &l = gRaceRuleLinks;
    l.ResetEncounters = [] { TheRandomEncounterManager.Reset(); };
    l.UpdateEncounters = [] { TheRandomEncounterManager.Update(); };
    l.EncountersToGetAway = [] { TheRandomEncounterManager.StartRace(); };
    l.EncountersToFreeRoam = [] { TheRandomEncounterManager.EndRace(); };
    l.SnapshotEncounters = [](SnapshotStream *stream) { TheRandomEncounterManager.DoSnapshot(stream); };
}
