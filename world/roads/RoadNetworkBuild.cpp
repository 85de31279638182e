/*
 * Prepares a loaded road network for a race: it fills the mode parameters, measures roads against
 * the track path, marks which driving classes may use a segment and in which direction, and gives
 * lanes their starting offsets and speeds. The steps share TheRoadNetwork and the flags of roads
 * and segments. AnnotateRoad sets ROAD_AGAINST_TRACK, which GrantPermissionsAlong reads to choose
 * its bit, so a road has to be annotated before permissions are granted. The corner speed, line
 * crossing and curvature functions are plain geometry without state. Hooks in the link tables may
 * be null, and the code then falls back to a default.
 */
#include "world/roads/RoadNetworkBuild.h"

#include "base/StringHash.h"
#include "world/roads/RoadNetwork.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <cstring>

// The row is picked by the clamped RoadMode. SelectRoadParameters multiplies the last two columns
// by car factors, so 1.0 there leaves a factor as it is, while the 0.7 in row 1 cuts cornering to
// 70 percent.
const float RoadModeTable[ROAD_MODE_COUNT][ROAD_MODE_PARAMETERS] = {
    {2.5f, 0.5f, 2.0f, 0.5f, 30.0f, 1.0f, 1.0f, 1.0f},
    {2.5f, 1.0f, 2.0f, 0.5f, 10.0f, 1.0f, 1.0f, 0.7f},
    {2.5f, 0.9f, 2.0f, 1.0f, 30.0f, 1.0f, 1.0f, 1.0f},
    {2.5f, 0.9f, 2.0f, 1.0f, 30.0f, 1.0f, 1.0f, 1.0f},
    {2.5f, 1.0f, 1.8f, 0.8f, 15.0f, 1.0f, 1.0f, 0.95f},
    {1.6f, 1.0f, 2.0f, 1.0f, 50.0f, 1.0f, 1.0f, 1.25f},
    {1.6f, 1.0f, 2.0f, 1.0f, 50.0f, 1.0f, 1.0f, 1.0f},
};

void SelectRoadParameters(int carClass)
{
    RoadNetwork &n = TheRoadNetwork;
    const int mode = bClamp((int)n.RoadMode, 0, ROAD_MODE_COUNT - 1);
    // Copying the whole row first keeps the scaling below from piling up: a second call starts
    // again from the table, not from values already multiplied.
    std::memcpy(n.RoadModeParameters, RoadModeTable[mode], sizeof(n.RoadModeParameters));
    const bool special = gWorldRaceLinks.UsesSpecialRoadFactors != nullptr && gWorldRaceLinks.UsesSpecialRoadFactors();
    n.RoadModeParameters[6] *= GetCarAccelerationFactor(carClass, special);
    n.RoadModeParameters[7] *= GetCarCorneringFactor(carClass, special);
}

float CornerSpeed(float lateralAcceleration, float curvature, float speedLimit)
{
    const float grip = 9.8f * lateralAcceleration;
    // This is v = sqrt(grip / curvature), with the curvature raised to at least grip / limit², the
    // value at which v equals the limit. That caps the speed and also avoids dividing by zero on a
    // straight. With acceleration 1 and limit 50 the floor is 0.00392: curvature 0.02 gives
    // sqrt(490), about 22.1, and curvature 0 gives 50.
    return bSqrt(grip / bMax(grip / (speedLimit * speedLimit), bAbs(curvature)));
}

bool LineIntersection2D(const bVector2 &a, const bVector2 &da, const bVector2 &b, const bVector2 &db, bVector2 *out)
{
    const float denominator = da.x * db.y - da.y * db.x;
    // Only an exact zero counts as parallel, and *out is then left untouched. Nearly parallel
    // lines pass and cross very far away, which SignedCurvature turns into a value close to 0.
    if (denominator == 0.0f)
        return false;
    const bVector2 ab = b - a;
    const float s = (ab.x * db.y - ab.y * db.x) / denominator;
    *out = a + da * s;
    return true;
}

float SignedCurvature(const bVector2 &a, const bVector2 &b, const bVector2 &c)
{
    // The centre is where the perpendicular bisectors of a-b and b-c cross.
    const bVector2 ab = b - a, bc = c - b;
    const bVector2 m1 = (a + b) * 0.5f, m2 = (b + c) * 0.5f;
    bVector2 centre;
    if (!LineIntersection2D(m1, bVector2(-ab.y, ab.x), m2, bVector2(-bc.y, bc.x), &centre))
        return 0.0f;
    // The floor holds the result within -1000..1000 when the points almost coincide.
    const float radius = bMax(bDistBetween2D(centre, b), 0.001f);
    // The cross product of the two steps gives the sign. For (0,0), (1,0), (1,1) the centre is
    // (0.5,0.5), the radius 0.707 and the cross product 1, so the result is about +1.41; the
    // mirrored turn to (1,-1) gives -1.41.
    const float turn = ab.x * bc.y - ab.y * bc.x;
    return turn < 0.0f ? -1.0f / radius : 1.0f / radius;
}

void ResetRoadLanes(Road *road, int lane, float speed, bool keepOffsets)
{
    const int direction = lane == 1 ? 1 : 0;
    // The speed is limited as a float first, because converting an out-of-range float to int is
    // undefined. Fractions are dropped, so 27.9 is stored as 27 and 999 as 255.
    const uint8_t speedByte = (uint8_t)bClamp((int)bClamp(speed, 0.0f, 255.0f), 0, 255);
    for (int i = 0; i < road->GetSegmentCount(); i++)
    {
        RoadSegment &s = road->GetSegments()[i];
        if (!keepOffsets)
        {
            const float left = s.LeftHalfWidth / 256.0f, right = s.RightHalfWidth / 256.0f;
            // Widths are stored in 1/256 units. Left 512 and right 1024 are 2.0 and 4.0, so the
            // middle lies at +1.0 for direction 0 and, seen the other way, at -1.0 for direction
            // 1.
            s.SetLaneOffset(direction, direction == 0 ? (right - left) * 0.5f : (left - right) * 0.5f);
        }
        s.LaneSpeeds[direction] = speedByte;
    }
    RoadLaneState &state = road->LaneState[direction];
    // Keep = 0 leaves this direction open to a later reset by PrepareRoadLanes, which skips
    // directions where it is not 0.
    state.Keep = 0;
    state.Value = 1;
    state.Unused[0] = state.Unused[1] = 0;
    state.Limit = ROAD_LANE_STATE_LIMIT;
}

// The network's car class: the lowest class among the computer racers, else
// among the players, else 3.
static int ChooseNetworkCarClass()
{
    const int count = gWorldRaceLinks.GetParticipantCount != nullptr ? gWorldRaceLinks.GetParticipantCount() : 0;
    for (int kind = 2; kind >= 1; kind--)
    {
        // Classes are clamped to 0..3, so 4 survives only when no participant of this kind was
        // found, and the search moves on from kind 2 to kind 1.
        int lowest = 4;
        for (int i = 0; i < count; i++)
        {
            if (gWorldRaceLinks.GetParticipantKind == nullptr || gWorldRaceLinks.GetParticipantKind(i) != kind)
                continue;
            const int c = gWorldRaceLinks.GetParticipantCarClass != nullptr ? gWorldRaceLinks.GetParticipantCarClass(i) : 3;
            lowest = bMin(lowest, bClamp(c, 0, 3));
        }
        if (lowest < 4)
            return lowest;
    }
    return 3;
}

void PrepareRoadLanes(RoadClassLimits *limits)
{
    for (int c = 0; c < 4; c++)
    {
        float *record = limits->Records[c];
        record[0] = 0.0f;
        record[1] = 0.0f;
        // Without the physics hook these values stay, and the speed passed to the lane reset below
        // is then 1.0.
        record[2] = 1.0f;
        record[3] = -1.0f;
        record[4] = 0.0f;
        if (gWorldPhysicsLinks.InitClassLimitRecord != nullptr)
            gWorldPhysicsLinks.InitClassLimitRecord(record, c);
    }
    RoadNetwork &n = TheRoadNetwork;
    n.NetworkCarClass = ChooseNetworkCarClass();
    n.LaneCycleCounter = 0;
    n.LaneCyclePeriod = 50;
    // The class has to be chosen before this line, since it selects the record whose third value
    // becomes the lane speed of the reset roads.
    const float limit = limits->Records[n.NetworkCarClass][2];
    for (int r = 0; r < n.EnabledRoadCount && r < ROAD_TABLE_SIZE; r++)
    {
        Road *road = n.EnabledRoads[r];
        if (road->Flags & ROAD_ON_ROUTE)
            continue;
        for (int direction = 0; direction < 2; direction++)
            if (road->LaneState[direction].Keep == 0)
                ResetRoadLanes(road, direction, limit, false);
    }
}

// Here forward means along the track, not along the road's own segment order;
// GrantPermissionsAlong converts between them. The class must already be known to lie in 0..2.
static uint32_t ClassBit(int drivingClass, bool forward)
{
    static const uint32_t bits[3][2] = {{SEGMENT_CLASS0_BACKWARD, SEGMENT_CLASS0_FORWARD},
                                        {SEGMENT_CLASS1_BACKWARD, SEGMENT_CLASS1_FORWARD},
                                        {SEGMENT_CLASS2_BACKWARD, SEGMENT_CLASS2_FORWARD}};
    return bits[drivingClass][forward ? 1 : 0];
}

void GrantPermissionsAlong(RoadSegment *segment, bool forward, int drivingClass)
{
    Road *road = segment != nullptr ? segment->GetRoad() : nullptr;
    if (road == nullptr || drivingClass < 0 || drivingClass > 2)
        return;
    road->Flags |= ROAD_LOCKED;
    const bool againstTrack = (road->Flags & ROAD_AGAINST_TRACK) != 0;
    // The walk follows the road's own order, but the bit is stored relative to the track. On a
    // road flagged against the track, a forward walk therefore sets the backward bit.
    const uint32_t bit = ClassBit(drivingClass, forward != againstTrack);
    for (RoadSegment *s = segment; s != nullptr; s = s->GetAdjacentSegment(forward))
    {
        // A segment that already has the bit ends the walk: an earlier walk of the same class and
        // direction has carried on from there. This also stops the loop on a road whose segments
        // close into a ring.
        if (s->Flags & bit)
            break;
        s->Flags |= bit;
        bool joined = false;
        for (int i = 0; i < s->GetLinkCount() && !joined; i++)
        {
            const RoadLink *link = s->GetLink(i);
            // An unblocked connection for this class ends the walk, after its segment has received
            // the bit. The starting segment is tested too, so a walk may cover just one segment.
            joined = !link->IsBlocked(drivingClass) && link->IsConnection(drivingClass);
        }
        if (joined)
            break;
    }
}

void GrantSegmentPermissions(RoadLink *links, int count)
{
    for (int drivingClass = 0; drivingClass < 3; drivingClass++)
    {
        for (int i = 0; i < count; i++)
        {
            RoadLink &link = links[i];
            if (link.IsBlocked(drivingClass))
                continue;
            const int type = link.GetType(drivingClass);
            const bool direction18 = (link.Flags & LINK_DIRECTION) != 0;
            if (type == LINK_REVERSED)
            {
                const int loadedType0 = (int)((link.Flags >> LINK_LOADED_TYPES_SHIFT) & 0xF);
                const Road *far = link.GetFarRoad();
                // For classes 0 and 2 a reversed link counts only if it was loaded as reversed or
                // its far road crosses the route. Class 1 takes it in either case.
                if (loadedType0 != LINK_REVERSED && drivingClass != 1 &&
                    (far == nullptr || (far->Flags & ROAD_CROSSES_ROUTE) == 0))
                    continue;
                GrantPermissionsAlong(link.GetOwnSegment(), direction18, drivingClass);
            }
            else if (type == 6 || type == 7 || type >= 11)
            {
                continue;
            }
            else
            {
                const bool reverses = (link.Flags & LINK_REVERSES) != 0;
                // The walk goes forward when the two flags are equal: both set or both clear gives
                // forward, just one set gives backward. A reversed link above uses LINK_DIRECTION
                // alone.
                GrantPermissionsAlong(link.GetOwnSegment(), !(direction18 ^ reverses), drivingClass);
            }
        }
    }
    const uint32_t cleared = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS0_BACKWARD | SEGMENT_CLASS2_FORWARD |
                             SEGMENT_CLASS2_BACKWARD;
    // This runs after the grants because walks may have marked roads on the route as well. Only
    // the bits of classes 0 and 2 are taken back there; class 1 keeps its own.
    for (Road *road : TheRoadNetwork.RoadTable)
    {
        if (road == nullptr || (road->Flags & ROAD_ON_ROUTE) == 0)
            continue;
        for (int i = 0; i < road->GetSegmentCount(); i++)
            road->GetSegments()[i].Flags &= ~cleared;
    }
}

static bool ListsRouteKey(const Road *road, int key)
{
    for (int16_t k : road->ClosedRouteKeys)
        if (k == key)
            return true;
    return false;
}

// The length a walk adds for a segment: its own length forward, the AI's length
// for the other direction backward.
static float WalkLength(const RoadSegment *s, bool forward)
{
    if (!forward && gWorldAILinks.GetSegmentOtherLength != nullptr)
        return gWorldAILinks.GetSegmentOtherLength(s);
    return s->GetLengthUnits();
}

// Searches a road from a segment, within 150 units ahead, for a link into a road.
static bool FindLinkInto(RoadSegment *start, bool forward, const Road *target)
{
    float walked = 0.0f;
    // The length is added after a segment has been searched, so one that begins within 150 is
    // searched whole. With lengths of 60 the starts are 0, 60, 120 and 180, and the fourth is not
    // reached.
    for (RoadSegment *s = start; s != nullptr && walked <= 150.0f; s = s->GetAdjacentSegment(forward))
    {
        for (int i = 0; i < s->GetLinkCount(); i++)
            if (s->GetLink(i)->GetOwnRoad() == target)
                return true;
        walked += WalkLength(s, forward);
    }
    return false;
}

bool CheckJunctionApproach(RoadLink *link)
{
    RoadSegment *start = link->GetOwnSegment();
    const Road *road = link->GetOwnRoad();
    if (start == nullptr || road == nullptr)
        return false;
    const bool forward = !(((link->Flags & LINK_DIRECTION) != 0) ^ ((link->Flags & LINK_REVERSES) != 0));
    // Stays true while the links passed so far are junction marks or blocked for class 0. The
    // first matching side road returns it as it stands, so links beyond that match have no
    // influence.
    bool between = true;
    float walked = 0.0f;
    for (RoadSegment *s = start; s != nullptr && walked <= 150.0f; s = s->GetAdjacentSegment(forward))
    {
        for (int i = 0; i < s->GetLinkCount(); i++)
        {
            RoadLink *other = s->GetLink(i);
            if (other == link)
                continue;
            const Road *into = other->GetOwnRoad();
            // The side road must list key 4000 and lead back into this road, searched in the same
            // direction from the link's segment.
            if (into != nullptr && into != road && ListsRouteKey(into, 4000) &&
                FindLinkInto(other->GetOwnSegment(), forward, road))
                return between;
            between = between && (other->IsJunctionMark(0) || other->IsBlocked(0));
        }
        walked += WalkLength(s, forward);
    }
    return false;
}

// Lowest and highest distance of a run of track distances that may cross the
// start of a looped track once.
struct DistanceSpan
{
    // Pair 0 holds the distances before the jump across the start line, pair 1 those after it.
    // Without a jump only pair 0 is used.
    float Low[2] = {0.0f, 0.0f}, High[2] = {0.0f, 0.0f};
    int Pair = 0;
    float Jump = 0.0f;  // the raw change where the second pair began

    void Start(float d)
    {
        Low[0] = High[0] = d;
        Pair = 0;
        Jump = 0.0f;
    }
    void Add(float previous, float d, float half)
    {
        // A change of more than half a track is taken as crossing the start line, not as real
        // movement. Only the first such jump opens the second pair; later distances all go into
        // it.
        if (Pair == 0 && bAbs(d - previous) > half)
        {
            Pair = 1;
            Jump = d - previous;
            Low[1] = High[1] = d;
            return;
        }
        Low[Pair] = bMin(Low[Pair], d);
        High[Pair] = bMax(High[Pair], d);
    }
    void Result(float *lowest, float *highest) const
    {
        // On a looped track of 1000, the distances 980, 990, 5, 15 jump by -985 and give lowest
        // 980, highest 15. Driven the other way the jump is +985 and the result is the same. A
        // lowest above the highest thus marks a span over the start line.
        if (Pair == 0)
        {
            *lowest = Low[0];
            *highest = High[0];
        }
        else if (Jump < 0.0f)
        {
            *lowest = Low[0];  // forward across the start line
            *highest = High[1];
        }
        else
        {
            *lowest = Low[1];
            *highest = High[0];
        }
    }
};

static bool HasOpenLink(const Road *road)
{
    for (int i = 0; i < road->GetSegmentCount(); i++)
    {
        const RoadSegment &s = road->GetSegments()[i];
        for (int k = 0; k < s.GetLinkCount(); k++)
            if (s.GetLink(k)->Flags & LINK_PENDING)
                return true;
    }
    return false;
}

float AnnotateRoad(Road *road, bool *flag, bool *barrierFlag)
{
    TrackPathManager &m = TheTrackPathManager;
    *flag = false;
    *barrierFlag = false;
    const int count = road->GetSegmentCount();
    // An empty road returns here with both flags false and its distance span unchanged.
    if (count == 0)
        return 9999999.0f;
    RoadSegment *segments = road->GetSegments();
    TrackPathCoordinate c;
    const bVector2 first(segments[0].X, segments[0].Y);
    TrackPathNode *keyed = nullptr;
    if (road->PathKey[0] != 0)
    {
        char key[9];
        // The stored key fills 8 bytes and need not end in a zero, so it is copied and terminated
        // before hashing. A node without a curve is dropped, and the search by position is used
        // instead.
        std::memcpy(key, road->PathKey, 8);
        key[8] = 0;
        keyed = m.FindNodeByKey(bStringHash(key));
        if (keyed != nullptr && m.GetCurve(keyed) == nullptr)
            keyed = nullptr;
    }
    if (keyed != nullptr)
        c.SetFromRoadSegment(&segments[0], keyed);
    else
        m.UpdateCoordinate(&c, first, nullptr);
    int increasing = 0, decreasing = 0;
    float nearest = 9999999.0f;
    DistanceSpan span;
    float previous = 0.0f;
    bool previousOnRoute = false;
    for (int i = 0; i < count; i++)
    {
        RoadSegment &s = segments[i];
        const bVector2 position(s.X, s.Y);
        // The coordinate is carried along from segment to segment, so the segments must be visited
        // in order.
        if (i > 0)
            c.Update(position);
        s.TrackDistance = c.Distance;
        const bool onRoute = m.RaceRouteActive && c.Point != nullptr && c.IsOnRoute(false);
        if (onRoute)
            s.Flags |= SEGMENT_ON_RACE_ROUTE;
        else
            s.Flags &= ~(uint32_t)SEGMENT_ON_RACE_ROUTE;
        if (i == 0)
        {
            span.Start(c.Distance);
        }
        else
        {
            // A change is counted only between two neighbours that are both on the route. The span
            // below takes in every segment, on the route or not.
            if (onRoute && previousOnRoute)
            {
                const float change = m.LoopDistanceDelta(c.Distance, previous);
                if (change > 0.0f)
                    increasing++;
                else if (change < 0.0f)
                    decreasing++;
            }
            span.Add(previous, c.Distance, m.HalfTrackLength);
            const TrackBarrier *b = m.FindCrossedBarrier(bVector2(segments[i - 1].X, segments[i - 1].Y), position);
            if (b != nullptr && b->EnabledCopy == 0)
                *barrierFlag = true;
        }
        if (c.Point != nullptr)
            nearest = bMin(nearest, bDistBetween2D(c.LastPosition, c.CurvePoint));
        // Saved last, since both the direction count and the span above compare with the previous
        // segment.
        previous = c.Distance;
        previousOnRoute = onRoute;
    }
    span.Result(&road->LowestDistance, &road->HighestDistance);
    bool bothWays = false;
    if (road->Kind == 0)
    {
        if (decreasing > increasing)
            road->Flags |= ROAD_AGAINST_TRACK;
        // With at least one change counted, this means two or more each way: 6 up and 3 down give
        // 18, not below 12, so both ways; 6 and 1 give 6, so one way. With nothing counted, 0 < 0
        // fails and the road is also marked both ways.
        bothWays = !(increasing * decreasing < 2 * bMax(increasing, decreasing));
        if (bothWays)
            road->Flags |= ROAD_BOTH_WAYS;
    }
    *flag = !bothWays && !HasOpenLink(road);
    return nearest;
}
