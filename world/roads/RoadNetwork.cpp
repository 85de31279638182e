/*
 * Keeps the road table, the enabled lists and the link array over loaded chunk data, and answers
 * geometry and navigation queries on them. LoadRoadChunk hands road payloads to AddRoads, which
 * enters them by id and rebuilds the enabled lists; UnloadRoadChunk undoes this. Segments, roads
 * and links name each other by id or index, so lookups go through TheRoadNetwork and give null or
 * -1 when the target is absent. The reset, marking and ordering passes write into the loaded
 * records themselves, and OrderSegmentLinks walks the enabled array, so it needs RebuildRoadLists
 * to have run after the last change of enable flags.
 */
#include "world/roads/RoadNetwork.h"

#include "base/SnapshotStream.h"
#include "world/paths/TrackPathManager.h"
#include "world/WorldChunkData.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <cstring>

RoadNetwork TheRoadNetwork;

// Coordinator states in which arriving roads are announced to the race.
static const int RCSTATE_RACE_IN_PROGRESS = 4;
static const int RCSTATE_POSTRACE = 7;
static const int ROADS_ARRIVED_MESSAGE = 9;

Road *RoadSegment::GetRoad() const
{
    return TheRoadNetwork.GetRoad(GetRoadId());
}

// The index comes from pointer arithmetic against the segments stored behind the road header. A
// copy of a segment held elsewhere therefore gives -1, even though its flags still name a loaded
// road.
int RoadSegment::GetIndexInRoad() const
{
    const Road *road = GetRoad();
    if (road == nullptr)
        return -1;
    const RoadSegment *first = road->GetSegments();
    if (this < first || this >= first + road->GetSegmentCount())
        return -1;
    return (int)(this - first);
}

RoadSegment *Road::GetSegment(int index) const
{
    return (index >= 0 && index < GetSegmentCount()) ? GetSegments() + index : nullptr;
}

RoadSegment *RoadSegment::GetPrevious() const
{
    return GetAdjacentSegment(false);
}

// Stays within the road: the segment before the first and the one after the last are null.
// Crossing into another road is done through links, in NextAlongClass. An index of 0 or more
// already proves that GetRoad is not null, so the last line needs no test.
RoadSegment *RoadSegment::GetAdjacentSegment(bool forward) const
{
    const int index = GetIndexInRoad();
    if (index < 0)
        return nullptr;
    return GetRoad()->GetSegment(forward ? index + 1 : index - 1);
}

// Also covers the time when no link chunk is loaded: LinkCount is then 0 and every index fails, so
// segments report no links instead of reaching into a null array.
static bool IsValidLinkIndex(uint16_t index)
{
    return index != ROAD_NO_LINK && (int)index < TheRoadNetwork.LinkCount;
}

int RoadSegment::GetLinkCount() const
{
    return (IsValidLinkIndex(Links[0]) ? 1 : 0) + (IsValidLinkIndex(Links[1]) ? 1 : 0);
}

// Here n counts only the valid links, not the slots. With Links = {0xFFFF, 12} and more than 12
// links loaded, GetLink(0) gives link 12 and GetLink(1) gives null.
RoadLink *RoadSegment::GetLink(int n) const
{
    for (int i = 0; i < 2; i++)
    {
        if (!IsValidLinkIndex(Links[i]))
            continue;
        if (n-- == 0)
            return &TheRoadNetwork.Links[Links[i]];
    }
    return nullptr;
}

static uint32_t PermissionBit(int drivingClass, bool forward)
{
    switch (drivingClass)
    {
    case 0:
        return forward ? SEGMENT_CLASS0_FORWARD : SEGMENT_CLASS0_BACKWARD;
    case 1:
        return forward ? SEGMENT_CLASS1_FORWARD : SEGMENT_CLASS1_BACKWARD;
    case 2:
        return forward ? SEGMENT_CLASS2_FORWARD : SEGMENT_CLASS2_BACKWARD;
    // An unknown class yields no bit, so CanDrive answers false for it in both directions.
    default:
        return 0;
    }
}

bool RoadSegment::CanDrive(int drivingClass, bool forward) const
{
    return (Flags & PermissionBit(drivingClass, forward)) != 0;
}

bool RoadSegment::AnyForwardOpen() const
{
    return (Flags & (SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD)) != 0;
}

bool RoadSegment::AnyBackwardOpen() const
{
    return (Flags & (SEGMENT_CLASS0_BACKWARD | SEGMENT_CLASS1_BACKWARD | SEGMENT_CLASS2_BACKWARD)) != 0;
}

bool RoadSegment::IsOnRaceRoute() const
{
    if (!TheTrackPathManager.RaceRouteActive || (Flags & SEGMENT_ON_RACE_ROUTE) == 0)
        return false;
    const Road *road = GetRoad();
    return road == nullptr || (road->Flags & ROAD_ON_ROUTE) == 0;
}

// The six-bit field holds an index into PairRecords, with 63 for none. A record is handed out only
// while the AI's hook calls it active; with no hook installed the result is null for every
// segment.
RoadPairRecord *RoadSegment::GetPairRecord() const
{
    const int index = (int)((Flags & SEGMENT_PAIR_MASK) >> SEGMENT_PAIR_SHIFT);
    if (index == SEGMENT_NO_PAIR || index >= TheRoadNetwork.PairRecordCount)
        return nullptr;
    RoadPairRecord *record = &TheRoadNetwork.PairRecords[index];
    if (gWorldAILinks.IsRoadPairRecordActive == nullptr || !gWorldAILinks.IsRoadPairRecordActive(record))
        return nullptr;
    return record;
}

// The offset is kept as a signed fraction of the larger half-width in 128ths, the inverse of
// GetLaneOffset. With a half-width of 8, an offset of 2 gives 2 / 8 x 65536 = 16384, shifted to
// 32, and reads back as 32 / 128 x 8 = 2. An offset of the full 8 gives 128 and is held at 127.
// The first clamp keeps the float within int range before the cast; a zero width stores 0.
void RoadSegment::SetLaneOffset(int lane, float metres)
{
    if (lane < 0 || lane >= ROAD_LANES)
        return;
    const float larger = GetLargerHalfWidth();
    const float scaled = larger > 0.0f ? bClamp(metres / larger * 65536.0f, -8388608.0f, 8388607.0f) : 0.0f;
    const int value = (int)scaled >> 9;
    LaneOffsets[lane] = (int8_t)bClamp(value, -128, 127);
}

// The right-hand vector is the direction turned clockwise, (d.y, -d.x): heading (0, 1) has (1, 0)
// on its right. Grade and cross slope add height per unit moved, so the point stays on the tilted
// road surface.
bVector3 RoadSegment::GetPointAtOffset(float along, float across) const
{
    const bVector2 d = GetDirection();
    const bVector3 base(X, Y, GetHeight());
    const bVector3 alongVector(d.x, d.y, Grade / 128.0f);
    const bVector3 acrossVector(d.y, -d.x, CrossSlope / 128.0f);
    return base + alongVector * along + acrossVector * across;
}

// The hook receives the segment's own direction as the starting value, which also stands when no
// hook is installed.
static bVector2 EndDirection(const RoadSegment *s)
{
    bVector2 d = s->GetDirection();
    if (gWorldAILinks.GetSegmentEndDirection != nullptr)
        gWorldAILinks.GetSegmentEndDirection(s, &d);
    return d;
}

bVector2 RoadSegment::GetPointAtOffsetEnd2D(float along, float across) const
{
    const bVector2 d = EndDirection(this);
    const bVector2 right(d.y, -d.x);
    return bVector2(X + d.x * along + right.x * across, Y + d.y * along + right.y * across);
}

bVector3 RoadSegment::GetPointAtOffsetEnd(float along, float across) const
{
    const bVector2 d = EndDirection(this);
    const float endGrade =
        gWorldAILinks.GetSegmentEndGrade != nullptr ? gWorldAILinks.GetSegmentEndGrade(this) : Grade / 128.0f;
    const bVector3 base(X, Y, GetHeight());
    const bVector3 alongVector(d.x, d.y, endGrade);
    const bVector3 acrossVector(d.y, -d.x, -CrossSlope / 128.0f);
    return base + alongVector * along + acrossVector * across;
}

float RoadSegment::Distance3D(const bVector3 &point) const
{
    return bDistBetween(bVector3(X, Y, GetHeight()), point);
}

// Takes the larger of the plane distance and the track distance beyond a slack of 50. A segment 30
// away in the plane but 400 away along the track scores max(30, 350) = 350, so a stretch of road
// that merely passes close by does not win over one at the right place on the track.
float RoadSegment::TrackDistanceMetric(const bVector2 &point, float trackDistance) const
{
    const float planar = bDistBetween2D(bVector2(X, Y), point);
    const float delta = TheTrackPathManager.LoopDistanceDelta(TrackDistance, trackDistance);
    return bMax(planar, bAbs(delta) - 50.0f);
}

bool Road::HasLanes(int direction) const
{
    const uint8_t *lanes = direction == 1 ? LanesDirection1 : LanesDirection0;
    return lanes[0] != 0 || lanes[1] != 0 || lanes[2] != 0 || lanes[3] != 0;
}

bool Road::HasAnyLanes() const
{
    return HasLanes(0) || HasLanes(1);
}

bool Road::IsLaneSlotPresent(int slot) const
{
    if (slot == 0 || slot == 1)
        return LaneState[slot].Keep != 0 || LaneState[slot].Value != 0;
    if (slot >= 2 && slot <= 5)
        return LanesDirection0[slot - 2] != 0;
    if (slot >= 6 && slot <= 9)
        return LanesDirection1[slot - 6] != 0;
    return false;
}

// A lowest distance above the highest means that the road spans the start of the loop. From 9800
// to 200, the distances 9900 and 100 are inside and 5000 is not.
bool Road::ContainsTrackDistance(float d) const
{
    if (LowestDistance > HighestDistance)
        return d >= LowestDistance || d <= HighestDistance;
    return d >= LowestDistance && d <= HighestDistance;
}

// A road across the start of the loop has a negative difference: from 9800 to 200 on a track of
// 10000 it is -9600, corrected to 400.
float Road::TrackSpan() const
{
    float span = HighestDistance - LowestDistance;
    if (span < 0.0f)
        span += TheTrackPathManager.TrackLength;
    return span;
}

// For a road from 9800 to 200 on a track of 10000, the span is 400 and the origin 15000. Distance
// 100 then lies 300 past the lowest distance, giving 0.75. The result is not clamped: a distance
// just before the road gives a negative fraction. A span of almost nothing returns 0 to avoid the
// division.
float Road::SpanFraction(float d) const
{
    const float span = TrackSpan();
    if (span <= 0.001f)
        return 0.0f;
    const float length = TheTrackPathManager.TrackLength;
    // Measured from the point opposite the span's middle, the span never wraps.
    const float origin = LowestDistance + span * 0.5f + length * 0.5f;
    return (bFMod(d - origin, length) - bFMod(LowestDistance - origin, length)) / span;
}

// A track-distance difference wrapped on a looped route.
static float WrappedDelta(float a, float b)
{
    return TheTrackPathManager.LoopDistanceDelta(a, b);
}

// Chooses the segment whose distance exceeds minimumGap by the least. With a point the distance is
// TrackDistanceMetric, which has no sign, so the separate test of ahead is what keeps segments
// behind the car out. Without a point the signed track difference serves for both.
RoadSegment *Road::FindSegmentAhead(const bVector2 *point, float trackDistance, float minimumGap) const
{
    const int count = GetSegmentCount();
    RoadSegment *result = nullptr;
    float best = 999999.0f;
    for (int h = 0; h < count; h++)
    {
        RoadSegment *s = GetSegments() + h;
        const float ahead = WrappedDelta(s->TrackDistance, trackDistance);
        const float v = point != nullptr ? s->TrackDistanceMetric(*point, trackDistance) : ahead;
        const float gapped = v - minimumGap;
        if (gapped >= 0.0f && gapped < best && ahead > 0.0f)
        {
            result = s;
            best = gapped;
        }
        // Segments further away are skipped in proportion to the distance.
        const float skip = std::floor(bClamp(gapped * 0.02f, -1.0e6f, 1.0e6f)) - 2.0f;
        if (skip > 0.0f)
            h += (int)skip;
    }
    return result;
}

// Class 1 has its own four bits, while classes 0 and 2 share the lowest four. Flags ending in 0x28
// mean type 2 for class 1 and type 8 for the others, which IsConnection accepts for class 2 and
// IsBlocked reports for class 0.
int RoadLink::GetType(int drivingClass) const
{
    return drivingClass == 1 ? (int)((Flags >> LINK_TYPE_SHIFT_CLASS1) & 0xF) : (int)(Flags & LINK_TYPE_MASK_CLASS02);
}

// Setting the type for class 0 also sets it for class 2, and the reverse. The loaded types in bits
// 8 to 15 are left alone, since ResetRoadLinks restores from them.
void RoadLink::SetType(int drivingClass, int type)
{
    if (drivingClass == 1)
        Flags = (Flags & ~(0xFu << LINK_TYPE_SHIFT_CLASS1)) | ((uint32_t)(type & 0xF) << LINK_TYPE_SHIFT_CLASS1);
    else
        Flags = (Flags & ~0xFu) | (uint32_t)(type & 0xF);
}

bool RoadLink::IsConnection(int drivingClass) const
{
    const int type = GetType(drivingClass);
    return type == LINK_CONNECTION || (drivingClass == 2 && type == LINK_CONNECTION_CLASS2);
}

bool RoadLink::IsBlocked(int drivingClass) const
{
    const int type = GetType(drivingClass);
    return type == LINK_BLOCKED || (drivingClass == 0 && type == LINK_CONNECTION_CLASS2);
}

bool RoadLink::IsJunctionMark(int drivingClass) const
{
    const int type = GetType(drivingClass);
    return type == LINK_JUNCTION_A || type == LINK_JUNCTION_B;
}

// Looks at the type shared by classes 0 and 2 even when the caller is asking for class 1.
static bool IsReversedLink(const RoadLink *link)
{
    return (link->Flags & LINK_TYPE_MASK_CLASS02) == LINK_REVERSED;
}

RoadSegment *RoadLink::GetOwnSegment() const
{
    return IsReversedLink(this) ? SegmentAt(RoadB, SegmentB) : SegmentAt(RoadA, SegmentA);
}

Road *RoadLink::GetOwnRoad() const
{
    return TheRoadNetwork.GetRoad(IsReversedLink(this) ? RoadB : RoadA);
}

RoadSegment *RoadLink::GetFarSegment() const
{
    return SegmentAt(RoadB, SegmentB);
}

Road *RoadLink::GetFarRoad() const
{
    return TheRoadNetwork.GetRoad(RoadB);
}

// Searches the links listed at the segment this one leads to for one that leads back. Without
// LINK_REVERSES the two must differ in LINK_DIRECTION; with it they must agree, because the travel
// sense turns over on the way. A link that leads to its own origin is its own reverse.
RoadLink *RoadLink::FindReverse()
{
    RoadSegment *own = GetOwnSegment();
    RoadSegment *far = GetFarSegment();
    if (own == nullptr)
        return nullptr;
    if (own == far)
        return this;
    const uint32_t mine = ((Flags >> 23) ^ (Flags >> 18)) & 1;
    for (int i = 0; i < own->GetLinkCount(); i++)
    {
        RoadLink *other = own->GetLink(i);
        if ((mine ^ ((other->Flags >> 18) & 1)) == 1 && other->GetOwnSegment() == far)
            return other;
    }
    return nullptr;
}

// Whether a link's type field for a class is 0 (no connection declared).
static bool HasNoType(const RoadLink *link, int drivingClass)
{
    return link->GetType(drivingClass) == LINK_NONE;
}

// A forward car considers links without LINK_DIRECTION, a backward one those with it. The first
// usable link decides; if it leads to another segment, that one is returned without a permission
// test. Otherwise the neighbour in the same road is taken, and it must be open unless noTest is
// set. The direction flag may have been turned over even when the result is null, so callers
// should keep a copy if they need the old value.
RoadSegment *RoadSegment::NextAlongClass(bool *forward, int drivingClass, bool noTest, bool acceptZero)
{
    if (!noTest && !IsForwardOpen(drivingClass))
        return nullptr;
    for (int i = 0; i < GetLinkCount(); i++)
    {
        RoadLink *link = GetLink(i);
        if (((link->Flags & LINK_DIRECTION) != 0) == *forward)
            continue;
        if (!link->IsConnection(drivingClass) && !(acceptZero && HasNoType(link, drivingClass)))
            continue;
        RoadSegment *own = link->GetOwnSegment();
        if (link->Flags & LINK_REVERSES)
            *forward = !*forward;
        if (own != nullptr && own != this)
            return own;
        // The link leads back to this segment or to none, but it may have flipped the direction,
        // so the neighbour is looked up with the new one.
        break;
    }
    RoadSegment *next = GetAdjacentSegment(*forward);
    if (next != nullptr && !noTest && !next->IsForwardOpen(drivingClass))
        return nullptr;
    return next;
}

RoadSegment *SegmentAt(int roadId, int segmentIndex)
{
    if (roadId < 0 || segmentIndex == -1)
        return nullptr;
    const Road *road = TheRoadNetwork.GetRoad(roadId);
    return road != nullptr ? road->GetSegment(segmentIndex) : nullptr;
}

int RoadNetwork::GetLinkIndex(const RoadLink *link) const
{
    if (link == nullptr || link < Links || link >= Links + LinkCount)
        return -1;
    return (int)(link - Links);
}

int RoadNetwork::GetListedNormalRoads() const
{
    return NormalRoads.Count;
}

// Calls visit for every road of a 0x34121 payload; a road whose segments run
// past the payload ends the walk.
template <typename F> static void ForEachRoadRecord(bChunk *chunk, F visit)
{
    const ChunkSpan span = GetChunkRecords(chunk);
    uint32_t offset = 0;
    // The header must fit before SegmentCount can be read, and the count then gives the full
    // record size: 3 segments make 140 + 3 x 56 = 308 bytes. Records have no other separator, so
    // nothing after a bad one could be located. The size is read again after the visit, so a
    // visitor must not change SegmentCount.
    while (offset + sizeof(Road) <= span.Size)
    {
        Road *road = (Road *)(span.Data + offset);
        if (road->SegmentCount < 0 || offset + road->GetRecordSize() > span.Size)
            break;
        visit(road);
        offset += road->GetRecordSize();
    }
}

// A road whose id is already taken replaces the earlier entry. Ids of 1500 and above get no entry
// but still count in the totals, and RemoveRoads subtracts them in the same way.
void RoadNetwork::AddRoads(bChunk *chunk)
{
    ForEachRoadRecord(chunk, [this](Road *road) {
        if (road->Id < ROAD_TABLE_SIZE)
            RoadTable[road->Id] = road;
        TotalBytes += (int32_t)road->GetRecordSize();
        TotalRoads++;
        TotalSegments += road->GetSegmentCount();
    });
    RebuildRoadLists();
}

void RoadNetwork::RemoveRoads(bChunk *chunk)
{
    ForEachRoadRecord(chunk, [this](Road *road) {
        // The entry is cleared only if it still points to this very road; a road from another
        // payload that has since taken the id stays.
        if (road->Id < ROAD_TABLE_SIZE && RoadTable[road->Id] == road)
            RoadTable[road->Id] = nullptr;
        TotalBytes -= (int32_t)road->GetRecordSize();
        TotalRoads--;
        TotalSegments -= road->GetSegmentCount();
    });
    RebuildRoadLists();
}

// Walks the table, so the arrays and lists run in rising id order. When a kind exceeds its
// capacity the lowest ids are kept: with 1400 normal roads the count says 1400 but the array and
// list hold 1300. Loops over the arrays must therefore check the capacity too.
void RoadNetwork::RebuildRoadLists()
{
    EnabledRoadCount = EnabledNormalRoadCount = EnabledOtherRoadCount = 0;
    NormalRoads.Clear();
    OtherRoads.Clear();
    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        Road *road = RoadTable[id];
        if (road == nullptr || !road->IsEnabled())
            continue;
        if (EnabledRoadCount < ROAD_TABLE_SIZE)
            EnabledRoads[EnabledRoadCount] = road;
        EnabledRoadCount++;
        if (road->Kind == 0)
        {
            if (EnabledNormalRoadCount < ENABLED_NORMAL_ROADS)
            {
                EnabledNormalRoads[EnabledNormalRoadCount] = road;
                NormalRoads.AddTail(road);
            }
            EnabledNormalRoadCount++;
        }
        else
        {
            if (EnabledOtherRoadCount < ENABLED_OTHER_ROADS)
            {
                EnabledOtherRoads[EnabledOtherRoadCount] = road;
                OtherRoads.AddTail(road);
            }
            EnabledOtherRoadCount++;
        }
    }
}

void RoadNetwork::ClearRoadMarks()
{
    for (Road *road : RoadTable)
        if (road != nullptr && (road->Flags & ROAD_LOCKED) == 0)
            road->Flags &= ~(uint32_t)(ROAD_ENABLED | ROAD_CROSSES_ROUTE | ROAD_ON_ROUTE);
    RebuildRoadLists();
}

// Unlike ClearRoadMarks, this ignores ROAD_LOCKED and does not rebuild the lists; they show the
// former state until RebuildRoadLists is called.
void RoadNetwork::SetAllRoadsEnabled(bool enabled)
{
    for (Road *road : RoadTable)
    {
        if (road == nullptr)
            continue;
        road->Flags &= ~(uint32_t)(ROAD_ENABLED | ROAD_CROSSES_ROUTE | ROAD_ON_ROUTE | ROAD_BOTH_WAYS);
        if (enabled)
            road->Flags |= ROAD_ENABLED;
    }
}

void RoadNetwork::ClearSegmentPermissions()
{
    const uint32_t permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS0_BACKWARD | SEGMENT_CLASS1_FORWARD |
                                 SEGMENT_CLASS1_BACKWARD | SEGMENT_CLASS2_FORWARD | SEGMENT_CLASS2_BACKWARD;
    for (Road *road : RoadTable)
    {
        if (road == nullptr)
            continue;
        // With the lock gone, a later ClearRoadMarks will reset this road as well.
        road->Flags &= ~(uint32_t)ROAD_LOCKED;
        for (int i = 0; i < road->GetSegmentCount(); i++)
            road->GetSegments()[i].Flags &= ~permissions;
    }
}

// Returns to the count set at load, so links beyond it drop out and indices to them become
// invalid. The types in bits 8 to 15 are copied over the working ones: flags of 0x2387 become
// 0x2323. The other flag bits and the segments' link slots stay as they are.
void RoadNetwork::ResetRoadLinks()
{
    LinkCount = LoadedLinkCount;
    for (int i = 0; i < LinkCount; i++)
    {
        Links[i].SortKey = 0.0f;
        Links[i].Flags = (Links[i].Flags & ~0xFFu) | ((Links[i].Flags >> LINK_LOADED_TYPES_SHIFT) & 0xFFu);
    }
    for (Road *road : RoadTable)
        if (road != nullptr)
            road->Flags &= ~(uint32_t)ROAD_AGAINST_TRACK;
}

void RoadNetwork::MarkRoadsNearBarriers()
{
    for (Road *road : RoadTable)
        if (road != nullptr)
            road->Flags &= ~(uint32_t)ROAD_NEAR_BARRIER;
    const TrackPathManager &m = TheTrackPathManager;
    for (int b = 0; b < m.BarrierCount; b++)
    {
        const TrackBarrier &barrier = m.Barriers[b];
        if (barrier.Enabled == 0)
            continue;
        const float minX = bMin(barrier.A[0], barrier.B[0]), maxX = bMax(barrier.A[0], barrier.B[0]);
        const float minY = bMin(barrier.A[1], barrier.B[1]), maxY = bMax(barrier.A[1], barrier.B[1]);
        for (Road *road : RoadTable)
        {
            if (road == nullptr || !road->IsEnabled() || (road->Flags & ROAD_NEAR_BARRIER) != 0)
                continue;
            // Compares upright boxes, touching edges included, so a road can be marked without its
            // line crossing the barrier.
            if (road->BoxMax[0] >= minX && road->BoxMin[0] <= maxX && road->BoxMax[1] >= minY && road->BoxMin[1] <= maxY)
                road->Flags |= ROAD_NEAR_BARRIER;
        }
    }
}

// Links stay in the array; only their sort key changes. On a track of 10000, link 7 gets 100007,
// which an ascending sort puts behind all keys below ten track lengths, and the added index keeps
// these links in their present order. The result counts every such link, including those already
// marked by an earlier call.
int RoadNetwork::DisableLinksOfDisabledRoads()
{
    int changed = 0;
    const float removal = 10.0f * TheTrackPathManager.TrackLength;
    for (int i = 0; i < LinkCount; i++)
    {
        RoadLink &link = Links[i];
        const Road *far = link.GetFarRoad();
        const Road *own = link.GetOwnRoad();
        if (far == nullptr || !far->IsEnabled() || own == nullptr || !own->IsEnabled())
        {
            link.SortKey = removal + (float)i;
            changed++;
        }
    }
    return changed;
}

// Whether a link counts for the ordering: class-0 type 2 or 3, or class-1 type 2.
static bool IsOrderedLink(const RoadLink *link)
{
    const int low = link->GetType(0);
    return low == LINK_CONNECTION || low == LINK_REVERSED || link->GetType(1) == LINK_CONNECTION;
}

void RoadNetwork::OrderSegmentLinks()
{
    for (int r = 0; r < EnabledRoadCount && r < ROAD_TABLE_SIZE; r++)
    {
        Road *road = EnabledRoads[r];
        if (road->Kind != 0)
            continue;
        for (int s = 0; s < road->GetSegmentCount(); s++)
        {
            RoadSegment &segment = road->GetSegments()[s];
            if (segment.GetLinkCount() == 0)
                continue;
            int withoutBit = -1, withBit = -1;
            for (int k = 0; k < 2; k++)
            {
                if (!IsValidLinkIndex(segment.Links[k]))
                    continue;
                const RoadLink &link = Links[segment.Links[k]];
                if (!IsOrderedLink(&link))
                    continue;
                if ((link.Flags & LINK_DIRECTION) == 0)
                {
                    if (withoutBit < 0)
                        withoutBit = k;
                }
                else if (withBit < 0)
                {
                    withBit = k;
                }
            }
            // The first without the direction bit goes last, the first with it before.
            uint16_t ordered[2] = {segment.Links[0], segment.Links[1]};
            if (withoutBit >= 0 && withBit >= 0)
            {
                ordered[1] = segment.Links[withoutBit];
                ordered[0] = segment.Links[withBit];
            }
            else if (withoutBit >= 0)
            {
                ordered[1] = segment.Links[withoutBit];
                ordered[0] = segment.Links[1 - withoutBit];
            }
            else if (withBit >= 0)
            {
                ordered[1] = segment.Links[withBit];
                ordered[0] = segment.Links[1 - withBit];
            }
            segment.Links[0] = ordered[0];
            segment.Links[1] = ordered[1];
        }
    }
}

// Expects keys in rising order for the result to split the array; an equal key counts as found.
// The result 0 can mean the first link or no link at all, so a caller that must tell them apart
// has to look at the key of link 0.
int RoadNetwork::FindFirstLinkAfter(float key) const
{
    int i = 0;
    for (; i + 4 <= LinkCount; i += 4)
    {
        if (Links[i].SortKey >= key)
            return i;
        if (Links[i + 1].SortKey >= key)
            return i + 1;
        if (Links[i + 2].SortKey >= key)
            return i + 2;
        if (Links[i + 3].SortKey >= key)
            return i + 3;
    }
    for (; i < LinkCount; i++)
        if (Links[i].SortKey >= key)
            return i;
    return 0;
}

static void SwapBytes(uint8_t *a, uint8_t *b, int size)
{
    for (int i = 0; i < size; i++)
    {
        const uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

// Both subtrees below start must already be heaps, and end is the last index included. The larger
// child rises until the moved record is no smaller than its children.
static void SiftDown(uint8_t *base, int start, int end, int size, int (*compare)(const void *, const void *))
{
    int root = start;
    while (2 * root + 1 <= end)
    {
        int child = 2 * root + 1;
        if (child + 1 <= end && compare(base + child * size, base + (child + 1) * size) < 0)
            child++;
        if (compare(base + root * size, base + child * size) >= 0)
            return;
        SwapBytes(base + root * size, base + child * size, size);
        root = child;
    }
}

// Works in place, first building a heap from the last parent down (index 1 for 5 records), then
// moving the largest record to the end each round. Equal records may change their order. Links
// change index when sorted, so indices held in segments have to be renewed afterwards.
void SortRoadLinks(void *records, int count, int recordSize, int (*compare)(const void *, const void *))
{
    if (count < 2)
        return;
    uint8_t *base = (uint8_t *)records;
    for (int start = (count - 2) / 2; start >= 0; start--)
        SiftDown(base, start, count - 1, recordSize, compare);
    for (int end = count - 1; end > 0; end--)
    {
        SwapBytes(base, base + end * recordSize, recordSize);
        SiftDown(base, 0, end - 1, recordSize, compare);
    }
}

// Rows are ordinary and special cars, columns the car class. Classes outside 0 to 3 use the
// nearest column.
static const float sAccelerationFactors[2][4] = {{12.0f, 10.6f, 9.3f, 8.0f}, {10.0f, 9.0f, 8.0f, 6.0f}};
static const float sCorneringFactors[2][4] = {{3.7f, 3.4f, 3.1f, 2.8f}, {3.0f, 3.0f, 3.0f, 2.0f}};

float GetCarCorneringFactor(int carClass, bool special)
{
    return sCorneringFactors[special ? 1 : 0][bClamp(carClass, 0, 3)];
}

float GetCarAccelerationFactor(int carClass, bool special)
{
    return sAccelerationFactors[special ? 1 : 0][bClamp(carClass, 0, 3)];
}

// Road 12, segment 5 is stored as 12 x 65536 + 5 = 786437. Loading resolves it through the current
// road table, so the roads must be present first or the pointer becomes null. The old pointer is
// followed even when reading, so it must be null or valid beforehand.
void SnapshotRoadSegmentPointer(SnapshotStream *stream, RoadSegment **segment)
{
    int32_t value = -1;
    if (*segment != nullptr)
    {
        const int index = (*segment)->GetIndexInRoad();
        if (index >= 0)
            value = (*segment)->GetRoadId() * 65536 + index;
    }
    stream->Value32(&value);
    if (stream->IsReading())
        *segment = value < 0 ? nullptr : SegmentAt(value >> 16, value & 0xFFFF);
}

// Indices up to 32767 fit the signed value. The link is stored by position, so the array must have
// the same order when loading as when saving.
void SnapshotRoadLinkPointer(SnapshotStream *stream, RoadLink **link)
{
    int16_t value = (int16_t)TheRoadNetwork.GetLinkIndex(*link);
    stream->Value16(&value);
    if (stream->IsReading())
        *link = TheRoadNetwork.GetLink(value);
}

int LoadRoadChunk(bChunk *chunk)
{
    RoadNetwork &n = TheRoadNetwork;
    const ChunkSpan span = GetChunkRecords(chunk);
    switch (chunk->GetID())
    {
    case BCHUNK_ROADS:
    {
        n.AddRoads(chunk);
        const int state = gWorldRaceLinks.GetRaceCoordinatorState != nullptr ? gWorldRaceLinks.GetRaceCoordinatorState() : -1;
        if ((state == RCSTATE_RACE_IN_PROGRESS || state == RCSTATE_POSTRACE) &&
            gWorldRaceLinks.QueueRaceCoordinatorMessage != nullptr)
            gWorldRaceLinks.QueueRaceCoordinatorMessage(ROADS_ARRIVED_MESSAGE, 0);
        return 1;
    }
    case BCHUNK_ROAD_LINKS:
        // Link records start 4 bytes into the payload: 3204 bytes hold 100 of them. The size test
        // also keeps the unsigned subtraction from wrapping on a shorter payload.
        n.Links = span.Size >= 4 ? (RoadLink *)(span.Data + 4) : nullptr;
        n.LinkCount = n.LoadedLinkCount = span.Size >= 4 ? (int32_t)((span.Size - 4) / sizeof(RoadLink)) : 0;
        return 1;
    case BCHUNK_ROAD_PAIRS:
        n.PairRecords = (RoadPairRecord *)span.Data;
        n.PairRecordCount = (int32_t)span.Count(sizeof(RoadPairRecord));
        return 1;
    case BCHUNK_ROAD_KEYED:
        n.KeyedRecords = (RoadKeyedRecord *)span.Data;
        n.KeyedRecordCount = (int32_t)span.Count(sizeof(RoadKeyedRecord));
        return 1;
    default:
        return 0;
    }
}

int UnloadRoadChunk(bChunk *chunk)
{
    RoadNetwork &n = TheRoadNetwork;
    switch (chunk->GetID())
    {
    case BCHUNK_ROADS:
        // RemoveRoads reads the road records again, so the payload must still be in memory at this
        // point.
        n.RemoveRoads(chunk);
        return 1;
    case BCHUNK_ROAD_LINKS:
        n.Links = nullptr;
        n.LinkCount = n.LoadedLinkCount = 0;
        return 1;
    case BCHUNK_ROAD_PAIRS:
        n.PairRecords = nullptr;
        n.PairRecordCount = 0;
        return 1;
    case BCHUNK_ROAD_KEYED:
        n.KeyedRecords = nullptr;
        n.KeyedRecordCount = 0;
        return 1;
    default:
        return 0;
    }
}
