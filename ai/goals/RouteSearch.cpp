#include "ai/goals/RouteSearch.h"

#include "ai/route/RoadSegmentGeometry.h"
#include "ai/route/RouteRecord.h"
#include "base/bMath.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

#include <cstring>

// Roads whose flag marks their segments as junction entries for searches
// that are not restricted to the AI's own junction marks.
static const uint32_t kRoadJunctionEntry = 0x2000000u;
static const float kOnSegmentHeight = 4.0f;
static const int kRoundsPerRoad = 1024;

// One partial route of the search: where it is, which way it travels, the
// budget left and the junction choices made so far.
struct RouteSearchState
{
    RoadSegment *Segment;
    RoadSegment *Carried;   // carried along into the route record
    float Budget;           // metres left
    uint8_t Forward;        // 1 along the segment's direction
    uint8_t ChoiceCount;
    uint8_t CarriedByte;
    uint16_t Choices[ROUTE_SEARCH_STATE_CHOICES];
};

// The open states: a ring with room for 100, pushed at either end and taken
// from the front; a full ring takes no more.
struct RouteSearchRing
{
    RouteSearchState States[ROUTE_SEARCH_RING];
    int First;
    int Count;

    void Clear() { First = Count = 0; }
    bool PushFront(const RouteSearchState &state);
    bool PushBack(const RouteSearchState &state);
    bool PopFront(RouteSearchState *state);
};

bool RouteSearchRing::PushFront(const RouteSearchState &state)
{
    if (Count >= ROUTE_SEARCH_RING) return false;
    First = (First + ROUTE_SEARCH_RING - 1) % ROUTE_SEARCH_RING;
    States[First] = state;
    Count++;
    return true;
}

bool RouteSearchRing::PushBack(const RouteSearchState &state)
{
    if (Count >= ROUTE_SEARCH_RING) return false;
    States[(First + Count) % ROUTE_SEARCH_RING] = state;
    Count++;
    return true;
}

bool RouteSearchRing::PopFront(RouteSearchState *state)
{
    if (Count == 0) return false;
    *state = States[First];
    First = (First + 1) % ROUTE_SEARCH_RING;
    Count--;
    return true;
}

bool IsPointOnRoadSegment(const RoadSegment *segment, const bVector3 &point, float widen, float heightLimit)
{
    const bVector2 d = segment->GetDirection();
    const float dx = point.x - segment->X, dy = point.y - segment->Y;
    const float along = dx * d.x + dy * d.y;
    const float across = dx * d.y - dy * d.x;  // to the right
    if (along < -widen || along > segment->GetLengthUnits() + widen) return false;
    if (across > segment->RightHalfWidth / 256.0f + widen || -across > segment->LeftHalfWidth / 256.0f + widen)
        return false;
    return bAbs(point.z - segment->GetHeight()) <= heightLimit;
}

float GetRoadSegmentStepDistance(const RoadSegment *from, bool forward, const RoadSegment *to)
{
    return GetSegmentAlongDistance(from, bVector3(to->X, to->Y, to->GetHeight()), !forward);
}

// A connection's link number (its index in the link table) with the take bit.
static uint16_t ChoiceWord(const RoadLink *link, bool take)
{
    const int index = TheRoadNetwork.GetLinkIndex(link);
    return (uint16_t)((index & ROUTE_CHOICE_LINK_MASK) | (take ? ROUTE_CHOICE_TAKE : 0));
}

// Moves a state across a connection onto its target: the direction turns
// over on a reversing connection, and the budget pays the distance to the
// target instead of the length of the segment it leaves.
static void CrossConnection(RouteSearchState *state, const RoadLink *link, RoadSegment *target)
{
    RoadSegment *from = state->Segment;
    const float step = bMax(0.0f, GetRoadSegmentStepDistance(from, state->Forward != 0, target));
    state->Budget += from->GetLengthUnits() - step;
    if (link->Flags & LINK_REVERSES) state->Forward = state->Forward ? 0 : 1;
    state->Segment = target;
}

static void FillRoute(RouteRecord *out, const RouteSearchState &state, RoadSegment *start, bool forward, float budget,
                      const bVector3 &target)
{
    out->Clear();
    out->StartSegment = start;
    out->SearchSegment = state.Carried;
    out->Length = budget - state.Budget;
    out->Target = target;
    out->ChoiceCount = state.ChoiceCount;
    std::memcpy(out->Choices, state.Choices, sizeof(uint16_t) * state.ChoiceCount);
    out->Valid = 1;
    out->StartDirection = forward ? 1 : 0;
    out->SearchByte = state.CarriedByte;
}

// The connections at the end of the state's segment, in order. Returns
// false when the branch ends here (a road end); *followed is set when a
// forced connection at a junction entry moved the state on.
static bool ExamineConnections(RouteSearchState *state, RouteSearchRing *ring, bool restrict, bool *followed)
{
    RoadSegment *s = state->Segment;
    const Road *road = s->GetRoad();
    const bool junction = restrict ? (s->Flags & SEGMENT_CLASS0_FORWARD) != 0
                                   : road != nullptr && (road->Flags & kRoadJunctionEntry) != 0;
    const bool raceRoute = TheTrackPathManager.RaceRouteActive != 0;
    for (int i = 0; i < s->GetLinkCount(); i++)
    {
        RoadLink *link = s->GetLink(i);
        if (((link->Flags & LINK_DIRECTION) != 0) == (state->Forward != 0)) continue;
        const int kind = (int)(link->Flags & LINK_TYPE_MASK_CLASS02);
        if (kind == LINK_REVERSED) return false;
        if (junction && (kind == LINK_JUNCTION_A || kind == LINK_BLOCKED || kind == LINK_JUNCTION_B)) continue;
        RoadSegment *target = link->GetOwnSegment();
        if (target == nullptr) continue;
        if (junction && kind == LINK_CONNECTION)
        {
            CrossConnection(state, link, target);
            *followed = true;
            return true;
        }
        // A state holds 15 choices: one that has them all opens no branch
        // whose choice it could not record.
        if (state->ChoiceCount >= ROUTE_SEARCH_STATE_CHOICES) continue;
        RouteSearchState branch = *state;
        branch.Choices[branch.ChoiceCount++] = ChoiceWord(link, true);
        CrossConnection(&branch, link, target);
        if (raceRoute && kind != 0)
            ring->PushBack(branch);
        else
            ring->PushFront(branch);
        state->Choices[state->ChoiceCount++] = ChoiceWord(link, false);
    }
    return true;
}

bool FindRouteFrom(RouteRecord *out, RoadSegment *start, const bVector3 &target, float budget, bool forward,
                   bool restrict)
{
    if (start == nullptr) return false;
    static RouteSearchRing ring;
    ring.Clear();
    RouteSearchState state;
    std::memset(&state, 0, sizeof(state));
    state.Segment = start;
    state.Forward = forward ? 1 : 0;
    const float startBudget = budget + (forward ? 0.0f : start->GetLengthUnits());
    state.Budget = startBudget;
    const int maxRounds = kRoundsPerRoad * bMax(1, (int)TheRoadNetwork.EnabledRoadCount);
    const int maxTaken = TheRoadNetwork.LinkCount;
    int taken = 0;
    for (int round = 0; round < maxRounds; round++)
    {
        RoadSegment *s = state.Segment;
        state.Budget -= s->GetLengthUnits();
        if (IsPointOnRoadSegment(s, target, 0.0f, kOnSegmentHeight))
        {
            FillRoute(out, state, start, forward, startBudget, target);
            return true;
        }
        bool alive = state.Budget >= 0.0f;
        if (alive)
        {
            bool followed = false;
            alive = ExamineConnections(&state, &ring, restrict, &followed);
            if (alive && followed) continue;
            if (alive)
            {
                // Going on along the road is the alternative to the branches:
                // this state takes it.
                RoadSegment *next = s->GetAdjacentSegment(state.Forward != 0);
                alive = next != nullptr;
                if (alive) state.Segment = next;
            }
        }
        if (alive) continue;
        if (++taken > maxTaken || !ring.PopFront(&state)) return false;
    }
    return false;
}

bool PlanRoute(RouteRecord *out, const bVector3 &start, const bVector2 &direction, const bVector3 &target,
               float budget, bool forward, bool exclusive)
{
    RouteRecord candidates[ROUTE_PLAN_CANDIDATES];
    int count = 0;
    const RoadNetwork &n = TheRoadNetwork;
    const int roads = bMin((int)n.EnabledRoadCount, ROAD_TABLE_SIZE);
    for (int r = 0; r < roads && count < ROUTE_PLAN_CANDIDATES && !exclusive; r++)
    {
        const Road *road = n.EnabledRoads[r];
        if (road == nullptr || start.x < road->BoxMin[0] || start.x > road->BoxMax[0] || start.y < road->BoxMin[1] ||
            start.y > road->BoxMax[1])
            continue;
        for (int i = 0; i < road->GetSegmentCount();)
        {
            RoadSegment *s = road->GetSegment(i);
            if (IsPointOnRoadSegment(s, start, 0.0f, kOnSegmentHeight))
            {
                const bool along = (bDot2D(direction, s->GetDirection()) > 0.0f) == forward;
                if (FindRouteFrom(&candidates[count], s, target, budget, along, false)) count++;
                break;
            }
            const float distance = bDistBetween2D(bVector2(s->X, s->Y), bVector2(start.x, start.y));
            i += bMax(1, (int)(distance * 0.02f));
        }
    }
    if (count == 0) return false;
    int best = 0;
    for (int i = 1; i < count; i++)
        if (candidates[i].Length < candidates[best].Length) best = i;
    *out = candidates[best];
    return true;
}
