/*
 * Turns a point's road and segment indexes, along distance and line offsets into lateral places,
 * rooms to the edges, plane positions and distances. The shared code looks the segment up on each
 * call and leaves what depends on the direction of travel to virtual methods. The two subclasses
 * answer those from the same segment data: forward reads it as stored, reverse swaps the
 * half-widths, the lane slots and the two step lengths. Without a segment the geometric answers
 * are zero. Clamping rewrites the offsets, which later room and place queries read.
 */
#include "ai/route/FuturePoint.h"

#include "ai/route/RoadSegmentGeometry.h"
#include "base/bMath.h"

// The edge margin every line keeps.
static const float kLineEdgeMargin = 1.0f;
// Segment flag bit 18: the segment is driven against its direction.
static const uint32_t kSegmentDirectionBit = 1u << 18;

int GetFutureLineIndex(int line)
{
    if (line == 0) return 0;
    if (line >= 2 && line <= 5) return line - 1;
    return -1;
}

int GetFutureLine(int index)
{
    return index == 0 ? 0 : index + 1;
}

FuturePoint::FuturePoint()
    : RouteDistance(0.0f), AlongDistance(0.0f), RoadIndex(FUTURE_POINT_NO_INDEX), SegmentIndex(FUTURE_POINT_NO_INDEX),
      Link(nullptr), Owner(nullptr), Previous(nullptr), Next(nullptr), Interpolated(0)
{
    // Marks the kept place as empty. GetLinePlace compares the line first, so the other fields of
    // Place are not read before FindLinePlace has filled them.
    Place.Line = kNoLine;
    for (int i = 0; i < FUTURE_POINT_LINES; i++)
    {
        LineOffsets[i] = 0.0f;
        LeftRooms[i] = 0.0f;
        RightRooms[i] = 0.0f;
        SpeedCaps[i] = -1.0f;
    }
}

// Does in one pass what LeftRoom and RightRoom do for a single line, reading the slots from a
// table instead of calling MapLane each time. A change to the slot mapping or the room formula has
// to be made in both places.
void FuturePoint::GetRooms(float left[FUTURE_POINT_LINES], float right[FUTURE_POINT_LINES]) const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr)
    {
        for (int i = 0; i < FUTURE_POINT_LINES; i++)
            left[i] = right[i] = 0.0f;
        return;
    }
    // Travelled against the segment, the half-widths change sides and the
    // lines read the other direction's slots (as MapLane maps them).
    static const int kSlots[2][FUTURE_POINT_LINES] = {{0, 2, 3, 4, 5}, {1, 6, 7, 8, 9}};
    const bool reversed = IsReversed();
    const int *slots = kSlots[reversed ? 1 : 0];
    const float leftHalf = (reversed ? segment->RightHalfWidth : segment->LeftHalfWidth) / 256.0f;
    const float rightHalf = (reversed ? segment->LeftHalfWidth : segment->RightHalfWidth) / 256.0f;
    const float larger = segment->GetLargerHalfWidth();
    for (int i = 0; i < FUTURE_POINT_LINES; i++)
    {
        // Stored lane offsets are 128ths of the larger half-width. With half-widths of 8, a stored
        // 64 gives 4; a line offset of 0.5 makes the place 4.5, so the left room is -12.5 and the
        // right room 3.5.
        const float place = segment->LaneOffsets[slots[i]] / 128.0f * larger + LineOffsets[i];
        left[i] = -leftHalf - place;
        right[i] = rightHalf - place;
    }
}

float FuturePoint::GetLineOffset(int line) const
{
    const int index = GetFutureLineIndex(line);
    return index >= 0 ? LineOffsets[index] : 0.0f;
}

// Const for callers, yet it refills the mutable Place. The values stored beside the answer are the
// ones GetLinePlace compares, so any new input to the result must be added to both.
void FuturePoint::FindLinePlace(int line, float offset) const
{
    const RoadSegment *segment = GetSegment();
    bVector2 at(0.0f, 0.0f);
    float height = 0.0f;
    if (segment != nullptr)
    {
        const float lateral = segment->GetLaneOffset(MapLane(line)) + offset;
        at = PointAtOffset2D(segment, AlongDistance, lateral);
        height = segment->GetHeight();
    }
    Place.Line = line;
    Place.RoadIndex = RoadIndex;
    Place.SegmentIndex = SegmentIndex;
    // Kept as bits, so the comparison is exact: even a NaN matches itself, where a float
    // comparison would force a fresh computation each time.
    Place.AlongBits = std::bit_cast<uint32_t>(AlongDistance);
    Place.OffsetBits = std::bit_cast<uint32_t>(offset);
    Place.At = at;
    Place.Height = height;
}

float FuturePoint::GetLanePosition(int line) const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? segment->GetLaneOffset(MapLane(line)) : 0.0f;
}

bool FuturePoint::IsLinePresent(int line) const
{
    const RoadSegment *segment = GetSegment();
    const Road *road = segment != nullptr ? segment->GetRoad() : nullptr;
    if (road == nullptr || line < 0) return false;
    return road->IsLaneSlotPresent(MapLane(line));
}

float FuturePoint::DistanceToNext() const
{
    // Both route distances must count from the same origin: 120 here and 145 at the next point
    // give 25. At the end of the list, a step of 40 with 15 already covered also gives 25.
    if (Next != nullptr) return Next->RouteDistance - RouteDistance;
    return SegmentLength() - AlongDistance;
}

float FuturePoint::DistanceFromPrevious() const
{
    // The previous point measures to its own Next, so this is the distance to this point only
    // while the two are linked both ways.
    if (Previous != nullptr) return Previous->DistanceToNext();
    return PreviousLength() + AlongDistance;
}

// The line's lateral place on the segment: its lane position plus its offset.
static float LinePlace(const FuturePoint *point, int line)
{
    return point->GetLanePosition(line) + point->GetLineOffset(line);
}

// Lowers and raises each line offset so that the line stays the margin inside
// the edges at left and right (half-widths of the direction of travel).
static void ClampOffsets(FuturePoint *point, float left, float right)
{
    for (int i = 0; i < FUTURE_POINT_LINES; i++)
    {
        const float lane = point->GetLanePosition(GetFutureLine(i));
        // With both half-widths 5, a lane at 4 and an offset of 1.5, the limits are -8 and 0; the
        // offset becomes 0 and the line ends 1 inside the right edge. On a road narrower than two
        // margins the right limit, applied last, wins.
        float offset = bMax(point->LineOffsets[i], kLineEdgeMargin - left - lane);
        offset = bMin(offset, right - lane - kLineEdgeMargin);
        point->LineOffsets[i] = offset;
    }
}

static float HalfWidth(const RoadSegment *segment, bool left)
{
    // Widths are stored in 256ths: 1280 is 5.0.
    return (left ? segment->LeftHalfWidth : segment->RightHalfWidth) / 256.0f;
}

// Forward points: the segment as it lies.

float ForwardFuturePoint::LeftRoom(int line) const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr) return 0.0f;
    // Lateral places grow to the right, so the left edge lies at minus the half-width: with 5 and
    // a line at 2, the left room is -7 and the right room 3.
    return -HalfWidth(segment, true) - LinePlace(this, line);
}

float ForwardFuturePoint::RightRoom(int line) const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr) return 0.0f;
    return HalfWidth(segment, false) - LinePlace(this, line);
}

bVector2 ForwardFuturePoint::StartDirection() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? segment->GetDirection() : bVector2(0.0f, 0.0f);
}

bVector2 ForwardFuturePoint::EndDirection() const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr) return bVector2(0.0f, 0.0f);
    // The end direction points back against the segment's run; negating it gives the direction of
    // forward travel.
    const bVector2 end = GetSegmentEndDirection(segment);
    return bVector2(-end.x, -end.y);
}

float ForwardFuturePoint::Slope() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? segment->Grade / 128.0f : 0.0f;
}

float ForwardFuturePoint::Along(const RoadSegment *segment, const bVector3 &position) const
{
    return segment != nullptr ? GetSegmentAlongDistance(segment, position, false) : 0.0f;
}

float ForwardFuturePoint::Lateral(const RoadSegment *segment, const bVector3 &position) const
{
    return segment != nullptr ? GetSegmentLateralOffset(segment, position, false) : 0.0f;
}

bVector3 ForwardFuturePoint::PointAtOffset3D(const RoadSegment *segment, float along, float across) const
{
    return segment != nullptr ? segment->GetPointAtOffset(along, across) : bVector3(0.0f, 0.0f, 0.0f);
}

bVector2 ForwardFuturePoint::PointAtOffset2D(const RoadSegment *segment, float along, float across) const
{
    return segment != nullptr ? segment->GetPointAtOffset2D(along, across) : bVector2(0.0f, 0.0f);
}

float ForwardFuturePoint::SegmentLength() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? segment->GetLengthUnits() : 0.0f;
}

float ForwardFuturePoint::PreviousLength() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? GetSegmentPreviousLength(segment) : 0.0f;
}

int ForwardFuturePoint::LaneSpeed(int slot) const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr || slot < 0 || slot >= ROAD_LANES) return 0;
    return segment->LaneSpeeds[slot];
}

void ForwardFuturePoint::ClampLineOffsets()
{
    const RoadSegment *segment = GetSegment();
    if (segment != nullptr) ClampOffsets(this, HalfWidth(segment, true), HalfWidth(segment, false));
}

bool ForwardFuturePoint::MatchesSegmentDirection() const
{
    const RoadSegment *segment = GetSegment();
    // Without a segment both classes answer false, so a false here does not mean that a reverse
    // point would match.
    return segment != nullptr && (segment->Flags & kSegmentDirectionBit) == 0;
}

// Reverse points: the segment read with its end direction, the half-widths
// exchanged and the lane slots of the other direction.

int ReverseFuturePoint::MapLane(int line) const
{
    if (line == 0) return 1;
    if (line >= 2 && line <= 5) return line + 4;
    return line;
}

float ReverseFuturePoint::LeftRoom(int line) const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr) return 0.0f;
    // The driver's left is the segment's right: with a left half-width of 6 and a right one of 4,
    // the left edge lies at -4.
    return -HalfWidth(segment, false) - LinePlace(this, line);
}

float ReverseFuturePoint::RightRoom(int line) const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr) return 0.0f;
    return HalfWidth(segment, true) - LinePlace(this, line);
}

bVector2 ReverseFuturePoint::StartDirection() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? GetSegmentEndDirection(segment) : bVector2(0.0f, 0.0f);
}

bVector2 ReverseFuturePoint::EndDirection() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? segment->GetDirection() : bVector2(0.0f, 0.0f);
}

float ReverseFuturePoint::Slope() const
{
    const RoadSegment *segment = GetSegment();
    if (segment == nullptr) return 0.0f;
    // A reverse step runs back from the segment's start over the previous segment, so that one's
    // grade counts, negated because the climb is met from the other end: a stored 32 gives -0.25.
    // The first segment falls back on its own grade.
    const RoadSegment *previous = segment->GetPrevious();
    return -(previous != nullptr ? previous : segment)->Grade / 128.0f;
}

float ReverseFuturePoint::Along(const RoadSegment *segment, const bVector3 &position) const
{
    return segment != nullptr ? GetSegmentAlongDistance(segment, position, true) : 0.0f;
}

float ReverseFuturePoint::Lateral(const RoadSegment *segment, const bVector3 &position) const
{
    return segment != nullptr ? GetSegmentLateralOffset(segment, position, true) : 0.0f;
}

bVector3 ReverseFuturePoint::PointAtOffset3D(const RoadSegment *segment, float along, float across) const
{
    return segment != nullptr ? segment->GetPointAtOffsetEnd(along, across) : bVector3(0.0f, 0.0f, 0.0f);
}

bVector2 ReverseFuturePoint::PointAtOffset2D(const RoadSegment *segment, float along, float across) const
{
    return segment != nullptr ? segment->GetPointAtOffsetEnd2D(along, across) : bVector2(0.0f, 0.0f);
}

float ReverseFuturePoint::SegmentLength() const
{
    const RoadSegment *segment = GetSegment();
    // The lengths trade roles with the forward class. With 50 for this segment and 30 for the one
    // before, a forward point has a step of 50 after one of 30, a reverse point 30 after 50.
    return segment != nullptr ? GetSegmentPreviousLength(segment) : 0.0f;
}

float ReverseFuturePoint::PreviousLength() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr ? segment->GetLengthUnits() : 0.0f;
}

int ReverseFuturePoint::LaneSpeed(int slot) const
{
    const RoadSegment *segment = GetSegment();
    // Mapped before the range check, because the mapped slot is what indexes LaneSpeeds.
    const int mapped = MapLane(slot);
    if (segment == nullptr || mapped < 0 || mapped >= ROAD_LANES) return 0;
    return segment->LaneSpeeds[mapped];
}

void ReverseFuturePoint::ClampLineOffsets()
{
    const RoadSegment *segment = GetSegment();
    // The half-widths go in exchanged to agree with the mapped lane positions ClampOffsets reads
    // through MapLane; exchanging only one of the two would clamp against the wrong edge.
    if (segment != nullptr) ClampOffsets(this, HalfWidth(segment, false), HalfWidth(segment, true));
}

bool ReverseFuturePoint::MatchesSegmentDirection() const
{
    const RoadSegment *segment = GetSegment();
    return segment != nullptr && (segment->Flags & kSegmentDirectionBit) != 0;
}
