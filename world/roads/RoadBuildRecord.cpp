/*
 * Turns the shape of the enabled roads off the race route into a speed for each segment and
 * direction of travel. RelaxRoadLanes drives the work: it borrows scratch records, chains them
 * within and across roads, places the lane points, derives curvatures and corner speeds, relaxes
 * those speeds along the chains and writes them back to the segments. Elements name each other by
 * packed integer references, and Following and Preceding are the steps that the neighbour, speed
 * and travel-time walks take. The order of the stages counts, since later ones read fields that
 * earlier ones fill. With a race route active, a last stage may also change junction link types.
 */
#include "world/roads/RoadBuildRecord.h"

#include "world/roads/RoadNetwork.h"
#include "world/roads/RoadNetworkBuild.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackStreamer.h"

#include <cmath>
#include <cstring>

static const int kSpeedOne = 65536;

RoadChainElement *RoadBuildSet::GetElement(int reference) const
{
    // ROAD_NO_ELEMENT is negative and ends here, so callers can pass an unset Ahead, Behind or
    // HandOver straight in.
    if (reference < 0)
        return nullptr;
    // Undoes MakeElementReference: reference 46 is record 46 >> 3 = 5, direction (46 >> 2) & 1 = 1
    // and slot 46 & 3 = 2.
    RoadBuildRecord *r = GetRecord(reference >> 3);
    const int direction = (reference >> 2) & 1, slot = reference & 3;
    // Two bits can hold slot 3, which the array lacks; Count never exceeds ROAD_CHAIN_SLOTS, so
    // this test rejects it along with slots not yet filled.
    if (r == nullptr || slot >= r->Count[direction])
        return nullptr;
    return &r->Elements[direction][slot];
}

// Direction 1 travels against the segment order, so its following record is Prev. The record comes
// from Self, not from the Record field, because a copied element keeps its own Self but takes over
// the Record of its source.
RoadChainElement *RoadBuildSet::Following(const RoadChainElement *e, int direction) const
{
    const RoadBuildRecord *r = GetRecord(e->Self >> 3);
    if (r == nullptr)
        return nullptr;
    const int next = direction == 0 ? r->Next : r->Prev;
    if (next >= 0)
        return &Records[next].Elements[direction][0];
    // Only reached where the road ends in this direction; a hand-over set on a record in mid-road
    // is not followed by this walk.
    return GetElement(e->HandOver);
}

// The mirror of Following inside one road. It does not cross junctions: at the first record in the
// direction of travel the result is null, even if another road hands its chain on to this one.
RoadChainElement *RoadBuildSet::Preceding(const RoadChainElement *e, int direction) const
{
    const RoadBuildRecord *r = GetRecord(e->Self >> 3);
    if (r == nullptr)
        return nullptr;
    const int previous = direction == 0 ? r->Prev : r->Next;
    return previous >= 0 ? &Records[previous].Elements[direction][0] : nullptr;
}

void InitRoadBuildRecord(RoadBuildRecord *record, int index, const Road *road, int segmentIndex, int next, int prev)
{
    std::memset((void *)record, 0, sizeof(*record));
    record->RoadId = (int16_t)road->Id;
    record->SegmentIndex = (int16_t)segmentIndex;
    record->Next = next;
    record->Prev = prev;
    for (int d = 0; d < 2; d++)
    {
        // Slot 0, the record's own lane, exists from the start; JoinChains raises the count as it
        // adds copies.
        record->Count[d] = 1;
        for (int slot = 0; slot < ROAD_CHAIN_SLOTS; slot++)
        {
            RoadChainElement &e = record->Elements[d][slot];
            e.Lane = (int8_t)d;
            e.Record = index;
            // The zero left by the memset would be a valid reference (record 0, direction 0, slot
            // 0), so the unset links need an explicit -1.
            e.Ahead = e.Behind = e.HandOver = e.Source = ROAD_NO_ELEMENT;
            // Set for the spare slots too, so that a slot filled later by CopyChainElement already
            // knows its own place.
            e.Self = MakeElementReference(index, d, slot);
        }
    }
}

void CopyChainElement(RoadChainElement *to, const RoadChainElement *from)
{
    // Stops just short of Self at offset 60. Copying that as well would make the copy claim the
    // place of its source, and walks starting from it would begin at the wrong record.
    std::memcpy((void *)to, (const void *)from, 60);
}

// firstRecord is the first in the direction of travel, so direction 1 starts at the road's last
// record. The walk stays inside one road and ignores hand-overs.
void TouchChain(const RoadBuildSet &set, int firstRecord, int direction,
                void (*visit)(RoadChainElement *element, void *user), void *user)
{
    // The guard caps the walk at Count visits, so it ends even if the records were linked in a
    // ring.
    for (int r = firstRecord, guard = 0; r >= 0 && r < set.Count && guard < set.Count; guard++)
    {
        RoadBuildRecord &record = set.Records[r];
        visit(&record.Elements[direction][0], user);
        r = direction == 0 ? record.Next : record.Prev;
    }
}

static const RoadSegment *SegmentOf(const RoadBuildRecord *r)
{
    return SegmentAt(r->RoadId, r->SegmentIndex);
}

static bVector3 PointOf(const RoadChainElement *e)
{
    return bVector3(e->X, e->Y, e->Z);
}

// Fits a circle through the points behind, here and ahead. It reads Ahead and Behind, so
// SearchNeighbours must have run first, and the elements must already be placed.
void ComputeChainCurvatures(const RoadBuildSet &set, RoadBuildRecord *record)
{
    for (int d = 0; d < 2; d++)
    {
        RoadChainElement &e = record->Elements[d][0];
        const RoadChainElement *ahead = set.GetElement(e.Ahead), *behind = set.GetElement(e.Behind);
        // These defaults stay when a neighbour is missing, as at a chain's end: no curvature, and
        // the element's own point as centre.
        e.Curvature = 0.0f;
        e.CentreX = e.X;
        e.CentreY = e.Y;
        if (ahead == nullptr || behind == nullptr)
            continue;
        const bVector2 a(behind->X, behind->Y), b(e.X, e.Y), c(ahead->X, ahead->Y);
        e.Curvature = SignedCurvature(a, b, c);
        const bVector2 ab = b - a, bc = c - b;
        bVector2 centre;
        // The centre is where the perpendicular bisectors of the two chords meet. If no
        // intersection is found, the centre stays at the element's own point.
        if (LineIntersection2D((a + b) * 0.5f, bVector2(-ab.y, ab.x), (b + c) * 0.5f, bVector2(-bc.y, bc.x), &centre))
        {
            e.CentreX = centre.x;
            e.CentreY = centre.y;
        }
    }
}

static int32_t ToSpeed(float unitsPerSecond)
{
    // The clamp to 255 keeps the fixed-point value within 32 bits and its whole part within the
    // uint8_t that WriteLaneSpeeds stores. For example 30.5 becomes 1998848, whose upper half is
    // 30.
    return (int32_t)(bClamp(unitsPerSecond, 0.0f, 255.0f) * (float)kSpeedOne);
}

static float FromSpeed(int32_t speed)
{
    return (float)speed / (float)kSpeedOne;
}

// Starts from the limit and only goes down from there, so the result never exceeds speedLimit.
// Curvatures must be computed first.
void SetRoadSpeeds(RoadBuildRecord *record, float speedLimit)
{
    const float grip = TheRoadNetwork.RoadModeParameters[7];
    for (int d = 0; d < 2; d++)
    {
        float lowest = speedLimit;
        for (int slot = 0; slot < record->Count[d]; slot++)
            lowest = bMin(lowest, CornerSpeed(grip, record->Elements[d][slot].Curvature, speedLimit));
        // The lowest value over the filled slots goes into slot 0 alone, which is the element the
        // relaxation and WriteLaneSpeeds read.
        record->Elements[d][0].Speed = ToSpeed(lowest);
    }
}

int LimitLaneSpeeds(const RoadBuildSet &set, RoadChainElement *element, int direction, float acceleration,
                    bool braking)
{
    // Braking looks at the speed the car must be down to further on; accelerating looks at the
    // speed it can have had just before.
    const RoadChainElement *other = braking ? set.Following(element, direction) : set.Preceding(element, direction);
    if (other == nullptr || acceleration <= 0.0f)
        return 0;
    const float distance = bDistBetween(PointOf(element), PointOf(other));
    const float next = FromSpeed(other->Speed);
    // From v² = u² + 2as: with acceleration 5, distance 20 and a neighbour at 10, the allowed
    // speed is the root of 300, about 17.3. An element at 25 drops to that, while one at 15 stays.
    const float allowed = bSqrt(2.0f * acceleration * distance + next * next);
    const int32_t limited = ToSpeed(allowed);
    // Speeds are only ever lowered, which is what lets the repeated rounds in RelaxSpeeds settle.
    if (limited >= element->Speed)
        return 0;
    element->Speed = limited;
    return 1;
}

void FindRoadNeighbours(const RoadBuildSet &set, const RoadChainElement *start, int direction,
                        const bVector2 &position, float width, RoadChainElement **first, RoadChainElement **last)
{
    const float radius = TheRoadNetwork.RoadModeParameters[4];
    const bVector2 origin(start->X, start->Y);
    for (int way = 0; way < 2; way++)
    {
        // Starting from the element itself means both results are non-null; with no neighbour in
        // range, first and last are both start.
        RoadChainElement *reached = (RoadChainElement *)start;
        for (int guard = 0; guard < set.Count * 2; guard++)
        {
            RoadChainElement *next = way == 0 ? set.Following(reached, direction) : set.Preceding(reached, direction);
            if (next == nullptr || next == start)
                break;
            const bVector2 p(next->X, next->Y);
            // The negated comparisons stop the walk on the first element outside either distance.
            // A negative product of offsets means the lanes lie on opposite sides of their roads'
            // lines; a zero offset counts as the same side.
            if (!(bDistBetween2D(p, position) < radius) || next->Offset * start->Offset < 0.0f ||
                !(bDistBetween2D(p, origin) < width))
                break;
            reached = next;
        }
        if (way == 0)
            *last = reached;
        else
            *first = reached;
    }
}

// The result is a track distance, not a time. It belongs to the element reached when the limit is
// used up or the chain ends, and is 0 for an invalid reference.
float ChainTravelTime(const RoadBuildSet &set, int element, int direction, float limit)
{
    RoadChainElement *e = set.GetElement(element);
    if (e == nullptr)
        return 0.0f;
    float time = 0.0f;
    for (int guard = 0; guard < set.Count && time < limit; guard++)
    {
        const RoadBuildRecord *r = set.GetRecord(e->Self >> 3);
        // Noted before stepping, because at the road's end Following can only succeed through a
        // hand-over, and that step takes the extra 3 seconds.
        const bool atEnd = r == nullptr || (direction == 0 ? r->Next : r->Prev) < 0;
        RoadChainElement *next = set.Following(e, direction);
        if (next == nullptr)
            break;
        // The mean of both speeds covers the step: 30 units between speeds 10 and 20 take 30 / 15
        // = 2 seconds. The floor of 1 avoids a division by zero between stopped lanes.
        const float mean = bMax((FromSpeed(e->Speed) + FromSpeed(next->Speed)) * 0.5f, 1.0f);
        time += bDistBetween(PointOf(e), PointOf(next)) / mean;
        if (atEnd)
            time += 3.0f;
        e = next;
    }
    const RoadSegment *s = SegmentOf(set.GetRecord(e->Self >> 3));
    return s != nullptr ? s->TrackDistance : 0.0f;
}

// ---------------------------------------------------------------------------
// The lane preparation

static bool TakesRecords(const Road *road)
{
    // Used both to count the segments and to fill the records in RelaxRoadLanes; the two passes
    // must agree, or the records would overrun their allocation.
    return road != nullptr && road->IsEnabled() && (road->Flags & ROAD_ON_ROUTE) == 0;
}

static bool IsJoinable(const Road *road)
{
    // Stricter than TakesRecords: an excluded road still gets records and speeds, but its chains
    // are not joined to other roads.
    return road != nullptr && road->IsEnabled() && (road->Flags & (ROAD_ON_ROUTE | ROAD_EXCLUDED)) == 0;
}

// The travel direction (0 forward along the road, 1 backward) of a link for class 0.
static int LinkDirection(const RoadLink &link)
{
    // The two flags cancel out: a link is forward when both are set or both are clear, and
    // backward when just one is.
    const bool forward = !(((link.Flags & LINK_DIRECTION) != 0) ^ ((link.Flags & LINK_REVERSES) != 0));
    return forward ? 0 : 1;
}

// The record of a segment, or -1.
static int RecordOf(const RoadBuildSet &set, const RoadSegment *segment)
{
    if (segment == nullptr)
        return -1;
    const int id = segment->GetRoadId();
    const int index = segment->GetIndexInRoad();
    if (id < 0 || id >= ROAD_TABLE_SIZE || index < 0 || set.FirstRecord[id] < 0)
        return -1;
    // Works because a road's records are contiguous and in segment order, so segment 4 of a road
    // whose first record is 20 has record 24.
    return set.FirstRecord[id] + index;
}

// Calls visit(far record, near record, direction, link) for every link that
// joins two lane chains for class 0.
template <typename F> static void ForEachJoinedLink(const RoadBuildSet &set, F visit)
{
    RoadNetwork &n = TheRoadNetwork;
    for (int i = 0; i < n.LinkCount; i++)
    {
        RoadLink &link = n.Links[i];
        if (link.IsBlocked(0) || (link.Flags & LINK_PENDING))
            continue;
        const Road *own = link.GetOwnRoad(), *far = link.GetFarRoad();
        if (!IsJoinable(own) || !IsJoinable(far) || own == far)
            continue;
        const int direction = LinkDirection(link);
        const RoadSegment *ownSegment = link.GetOwnSegment(), *farSegment = link.GetFarSegment();
        // Both segments must be drivable by class 0 in the link's direction, or the chains would
        // lead cars into a closed lane.
        if (ownSegment == nullptr || farSegment == nullptr || !ownSegment->CanDrive(0, direction == 0) ||
            !farSegment->CanDrive(0, direction == 0))
            continue;
        const int nearRecord = RecordOf(set, ownSegment), farRecord = RecordOf(set, farSegment);
        if (nearRecord < 0 || farRecord < 0)
            continue;
        visit(farRecord, nearRecord, direction, link);
    }
}

// Joins the chains across a link: a connection hands the far side's chain on to
// the near side's element (and keeps a copy of it there); other links copy each
// side's state to the other.
static void JoinChains(const RoadBuildSet &set)
{
    ForEachJoinedLink(set, [&set](int farRecord, int nearRecord, int d, RoadLink &link) {
        RoadBuildRecord &far = set.Records[farRecord], &nearR = set.Records[nearRecord];
        RoadChainElement &nearOwn = nearR.Elements[d][0];
        RoadChainElement &farOwn = far.Elements[d][0];
        if (link.GetType(0) == LINK_CONNECTION)
        {
            // If several connections leave the same far record in one direction, the last link
            // visited sets the hand-over.
            farOwn.HandOver = nearOwn.Self;
            // When the slots are full the copy is dropped, but the hand-over above still holds.
            if (far.Count[d] < ROAD_CHAIN_SLOTS)
            {
                RoadChainElement &copy = far.Elements[d][far.Count[d]++];
                CopyChainElement(&copy, &nearOwn);
                // Set after the copy, which has just overwritten Source with the near element's
                // own value.
                copy.Source = nearOwn.Self;
            }
            return;
        }
        if (far.Count[d] < ROAD_CHAIN_SLOTS)
        {
            RoadChainElement &copy = far.Elements[d][far.Count[d]++];
            CopyChainElement(&copy, &nearOwn);
            copy.Source = nearOwn.Self;
        }
        if (nearR.Count[d] < ROAD_CHAIN_SLOTS)
        {
            RoadChainElement &copy = nearR.Elements[d][nearR.Count[d]++];
            CopyChainElement(&copy, &farOwn);
            copy.Source = farOwn.Self;
        }
    });
}

// Places every own element: the segment point moved across by the lane offset,
// along the segment direction for lane 0 and the end direction otherwise.
static void PlaceElements(const RoadBuildSet &set)
{
    for (int r = 0; r < set.Count; r++)
    {
        RoadBuildRecord &record = set.Records[r];
        const RoadSegment *s = SegmentOf(&record);
        if (s == nullptr)
            continue;
        for (int d = 0; d < 2; d++)
        {
            RoadChainElement &e = record.Elements[d][0];
            // The offset is kept as well as the point, because FindRoadNeighbours compares its
            // sign to tell the sides of the road apart.
            e.Offset = s->GetLaneOffset(d);
            const bVector3 p = d == 0 ? s->GetPointAtOffset(0.0f, e.Offset) : s->GetPointAtOffsetEnd(0.0f, e.Offset);
            e.X = p.x;
            e.Y = p.y;
            e.Z = p.z;
        }
    }
    // Length along each chain from the first record of its road.
    for (int r = 0; r < set.Count; r++)
    {
        RoadBuildRecord &record = set.Records[r];
        for (int d = 0; d < 2; d++)
        {
            RoadChainElement &e = record.Elements[d][0];
            const RoadChainElement *before = set.Preceding(&e, d);
            e.Along = before != nullptr ? before->Along + bDistBetween(PointOf(before), PointOf(&e)) : 0.0f;
        }
    }
}

// The neighbour ahead and behind of every own element: the first entry (of at
// most 10) whose squared length along the chain or squared distance reaches the
// range, or the entry where the search stopped.
static void SearchNeighbours(const RoadBuildSet &set, float range2)
{
    for (int r = 0; r < set.Count; r++)
        for (int d = 0; d < 2; d++)
        {
            RoadChainElement &e = set.Records[r].Elements[d][0];
            for (int way = 0; way < 2; way++)
            {
                const RoadChainElement *reached = nullptr;
                float along = 0.0f;
                const RoadChainElement *at = &e;
                for (int k = 0; k < ROAD_CHAIN_NEIGHBOURS; k++)
                {
                    const RoadChainElement *next = way == 0 ? set.Following(at, d) : set.Preceding(at, d);
                    // Hand-overs can lead a chain back round to its start; stopping there keeps an
                    // element from becoming its own neighbour.
                    if (next == nullptr || next == &e)
                        break;
                    along += bDistBetween(PointOf(at), PointOf(next));
                    reached = next;
                    at = next;
                    const float d2 = bDistBetween(PointOf(&e), PointOf(next));
                    if (along * along >= range2 || d2 * d2 >= range2)
                        break;
                }
                // Stored as a reference rather than a pointer; a chain with nothing that way gets
                // ROAD_NO_ELEMENT, which GetElement turns into null.
                const int reference = reached != nullptr ? reached->Self : ROAD_NO_ELEMENT;
                if (way == 0)
                    e.Ahead = reference;
                else
                    e.Behind = reference;
            }
        }
}

// Rounds of speed relaxation across the links and along every chain; true when
// a round changed nothing.
static bool RelaxSpeeds(const RoadBuildSet &set)
{
    const float acceleration = TheRoadNetwork.RoadModeParameters[6];
    // The braking limit is the acceleration scaled by another mode parameter, so changing
    // parameter 6 moves both.
    const float braking = acceleration * TheRoadNetwork.RoadModeParameters[2];
    // Each lowered speed can lower its neighbours in turn, also across junctions, hence the
    // repeated rounds; ten is the cap if they have not settled by then.
    for (int round = 0; round < 10; round++)
    {
        int changed = 0;
        ForEachJoinedLink(set, [&](int farRecord, int nearRecord, int d, RoadLink &) {
            changed |= LimitLaneSpeeds(set, &set.Records[farRecord].Elements[d][0], d, braking, true);
            changed |= LimitLaneSpeeds(set, &set.Records[nearRecord].Elements[d][0], d, acceleration, false);
        });
        // Forward through the records the limits of direction 0 by acceleration
        // and of direction 1 by braking are settled in one pass (each looks at a
        // record already done); backward the other two.
        for (int r = 0; r < set.Count; r++)
        {
            changed |= LimitLaneSpeeds(set, &set.Records[r].Elements[0][0], 0, acceleration, false);
            changed |= LimitLaneSpeeds(set, &set.Records[r].Elements[1][0], 1, braking, true);
        }
        for (int r = set.Count - 1; r >= 0; r--)
        {
            changed |= LimitLaneSpeeds(set, &set.Records[r].Elements[0][0], 0, braking, true);
            changed |= LimitLaneSpeeds(set, &set.Records[r].Elements[1][0], 1, acceleration, false);
        }
        if (changed == 0)
            return true;
    }
    return false;
}

// The relaxed speeds become the segments' lane speeds (whole units, never raised).
static void WriteLaneSpeeds(const RoadBuildSet &set)
{
    for (int r = 0; r < set.Count; r++)
    {
        RoadSegment *s = (RoadSegment *)SegmentOf(&set.Records[r]);
        if (s == nullptr)
            continue;
        for (int d = 0; d < 2; d++)
        {
            // The shift drops the fraction, so a relaxed speed of 17.3 is stored as 17 and never
            // rounds above what the relaxation allowed.
            const int speed = set.Records[r].Elements[d][0].Speed >> 16;
            if (speed < s->LaneSpeeds[d])
                s->LaneSpeeds[d] = (uint8_t)speed;
        }
    }
}

// Junction links of class-0 type 0, 1 or 4 take type 1 when the near side is
// much slower to travel than the far side, type 0 when much faster.
static void ChooseJunctionTypes(const RoadBuildSet &set)
{
    const TrackPathManager &m = TheTrackPathManager;
    // Without an active race route, or on a track with this flag set, the link types stay as they
    // are.
    if (!m.RaceRouteActive || (CurrentTrackInfo != nullptr && (CurrentTrackInfo->Flags & TRACKINFO_KIND_BIT1)))
        return;
    ForEachJoinedLink(set, [&set, &m](int farRecord, int nearRecord, int d, RoadLink &link) {
        const int type = link.GetType(0);
        if (type != 0 && type != 1 && type != 4)
            return;
        // Both sides are walked for the same 10 seconds, so the track distances reached can be
        // compared. This needs the relaxed speeds, which is why the step comes last.
        const float nearDistance = ChainTravelTime(set, MakeElementReference(nearRecord, d, 0), d, 10.0f);
        const float farDistance = ChainTravelTime(set, MakeElementReference(farRecord, d, 0), d, 10.0f);
        const float delta = m.LoopDistanceDelta(nearDistance, farDistance);
        // Differences from -20 to 20 leave the type alone, including type 4, so near-equal
        // branches do not change. JoinChains has already read the types, so changes here do not
        // alter the chains.
        if (delta < -20.0f)
            link.SetType(0, 1);
        else if (delta > 20.0f)
            link.SetType(0, 0);
    });
}

bool RelaxRoadLanes(RoadClassLimits *limits)
{
    RoadNetwork &n = TheRoadNetwork;
    TrackStreamer &streamer = TheTrackStreamer;
    if (!streamer.HasArena())
        return false;
    int segments = 0;
    for (Road *road : n.RoadTable)
        if (TakesRecords(road))
            segments += road->GetSegmentCount();
    const int recordBytes = (int)sizeof(RoadBuildRecord) * segments;
    // Room for both blocks is asked for in one go, before either is allocated; a refusal leaves
    // the segments' speeds untouched.
    if (!streamer.MakeRoom(recordBytes + ROAD_BUILD_INDEX_BYTES, true))
        return false;
    RoadBuildSet set;
    // One int32_t per road id, so ROAD_TABLE_SIZE must not exceed the 1500 entries that
    // ROAD_BUILD_INDEX_BYTES provides.
    set.FirstRecord = (int32_t *)streamer.AllocateUserMemory(ROAD_BUILD_INDEX_BYTES, "RoadBuildIndex", 0);
    set.Records = segments > 0 ? (RoadBuildRecord *)streamer.AllocateUserMemory(recordBytes, "RoadBuildRecords", 0)
                               : nullptr;
    set.Count = 0;
    if (set.FirstRecord == nullptr || (segments > 0 && set.Records == nullptr))
    {
        streamer.FreeUserMemory(set.Records);
        streamer.FreeUserMemory(set.FirstRecord);
        return false;
    }

    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        Road *road = n.RoadTable[id];
        // The borrowed memory is not assumed to be cleared: every id is set to -1 first, which
        // RecordOf takes as having no records.
        set.FirstRecord[id] = -1;
        if (!TakesRecords(road))
            continue;
        const int first = set.Count, count = road->GetSegmentCount();
        set.FirstRecord[id] = count > 0 ? first : -1;
        // Next and Prev end at -1 on the road's own borders, so neighbouring roads in the array
        // stay separate chains.
        for (int i = 0; i < count; i++)
            InitRoadBuildRecord(&set.Records[first + i], first + i, road, i, i + 1 < count ? first + i + 1 : -1,
                                i > 0 ? first + i - 1 : -1);
        set.Count += count;
    }
    JoinChains(set);
    SelectRoadParameters(n.NetworkCarClass);
    const float limit = limits->Records[bClamp((int)n.NetworkCarClass, 0, 3)][2];

    PlaceElements(set);
    // The range is squared, so 900 looks 30 units each way. The curvatures must be taken before
    // the second search overwrites Ahead and Behind.
    SearchNeighbours(set, 900.0f);
    for (int r = 0; r < set.Count; r++)
    {
        ComputeChainCurvatures(set, &set.Records[r]);
        SetRoadSpeeds(&set.Records[r], limit);
    }
    SearchNeighbours(set, 1.0f);
    RelaxSpeeds(set);
    WriteLaneSpeeds(set);
    ChooseJunctionTypes(set);

    // From here on no element pointer may be kept; what outlives the build is the segments' lane
    // speeds and the link types.
    streamer.FreeUserMemory(set.Records);
    streamer.FreeUserMemory(set.FirstRecord);
    return true;
}
