#pragma once
// One point of a car's route ahead: a place on a road segment with its
// distance along the route and, for the five lines the AI drives (the racing
// line, index 0, and the traffic lanes 2..5), a lateral offset, the room to
// either side and a speed cap. Two classes differ only in the direction the
// route crosses the segment: ForwardFuturePoint along the segment's own
// direction, ReverseFuturePoint against it. Points live in the AI's
// "FuturePointSlotPool"; FuturePoints creates and destroys them.
#include "base/bVector.h"
#include "world/roads/RoadNetwork.h"

#include <bit>
#include <climits>
#include <cstdint>

class FuturePoints;

enum
{
    FUTURE_POINT_LINES = 5,  // lines 0, 2, 3, 4, 5
    FUTURE_POINT_NO_INDEX = -1,
};

// The place of a line in a point's per-line arrays: 0 for the racing line, 1..4
// for lanes 2..5, -1 for a line that carries no offset (1, 6 and above, -1).
int GetFutureLineIndex(int line);
// The line of a per-line array place (0, 2, 3, 4, 5).
int GetFutureLine(int index);

class FuturePoint
{
  public:
    FuturePoint();
    virtual ~FuturePoint() {}
    FuturePoint(const FuturePoint &) = delete;
    FuturePoint &operator=(const FuturePoint &) = delete;

    virtual bool IsReversed() const = 0;
    // The lane slot of a line for this direction of travel: forward points
    // keep it; reverse points read 0 as 1 and 2..5 as 6..9.
    virtual int MapLane(int line) const = 0;
    // The distance from the line (lane position and offset) to the left road
    // edge (negative) and to the right one, with the half-widths of the
    // direction of travel.
    virtual float LeftRoom(int line) const = 0;
    virtual float RightRoom(int line) const = 0;
    // The route distance to the next point; without one, what is left of the
    // segment's step after the along distance.
    float DistanceToNext() const;
    // The previous point's distance to this one; without one, the previous
    // step's length plus the along distance.
    float DistanceFromPrevious() const;
    // Directions of the segment as the route meets them: at its start and at
    // its end (see the classes).
    virtual bVector2 StartDirection() const = 0;
    virtual bVector2 EndDirection() const = 0;
    // The grade along the direction of travel.
    virtual float Slope() const = 0;
    // A position's signed distance along the direction of travel, and across
    // it (to the right positive), from the segment's start.
    virtual float Along(const RoadSegment *segment, const bVector3 &position) const = 0;
    virtual float Lateral(const RoadSegment *segment, const bVector3 &position) const = 0;
    // The point at (along, across) from the segment's start in the direction
    // of travel.
    virtual bVector3 PointAtOffset3D(const RoadSegment *segment, float along, float across) const = 0;
    virtual bVector2 PointAtOffset2D(const RoadSegment *segment, float along, float across) const = 0;
    // The length of the segment step the route takes here, and of the step before.
    virtual float SegmentLength() const = 0;
    virtual float PreviousLength() const = 0;
    // The posted speed of a lane slot (mapped for reverse points), m/s.
    virtual int LaneSpeed(int slot) const = 0;
    // Keeps every line (lane position plus offset) at least 1 m inside both edges.
    virtual void ClampLineOffsets() = 0;
    virtual bool MatchesSegmentDirection() const = 0;

    // The segment the two indexes name, null when either is -1 or names none.
    RoadSegment *GetSegment() const
    {
        if (RoadIndex < 0 || RoadIndex >= ROAD_TABLE_SIZE || SegmentIndex < 0) return nullptr;
        const Road *road = TheRoadNetwork.RoadTable[RoadIndex];
        return road != nullptr && SegmentIndex < road->GetSegmentCount() ? road->GetSegments() + SegmentIndex : nullptr;
    }
    // LeftRoom and RightRoom of the five lines at once.
    void GetRooms(float left[FUTURE_POINT_LINES], float right[FUTURE_POINT_LINES]) const;
    // A line's offset (0 for a line without one) and its lane position on the
    // segment (the mapped slot's; 0 without a segment).
    float GetLineOffset(int line) const;
    float GetLanePosition(int line) const;
    // Whether the line exists on the point's road in its direction: the
    // racing line by the road's racing-line flags, lanes by their lane bytes.
    bool IsLinePresent(int line) const;

    // The place of a line at the point in the plane (the line's lane position
    // plus its offset, across the segment at the along distance) and the
    // segment's height, for the nearest-point search; (0, 0) and 0 without a
    // segment. lineIndex is GetFutureLineIndex(line). The answer for the line
    // last asked about is kept: it holds while the road, the segment, the
    // along distance and the line's offset are bit for bit those it was worked
    // out from (a road segment itself never changes while a route's points
    // live: they go with the track), so the kept answer is the one a fresh
    // computation gives.
    void GetLinePlace(int line, int lineIndex, bVector2 *at, float *height) const
    {
        const float offset = lineIndex >= 0 ? LineOffsets[lineIndex] : 0.0f;
        if (Place.Line != line || Place.RoadIndex != RoadIndex || Place.SegmentIndex != SegmentIndex ||
            Place.AlongBits != std::bit_cast<uint32_t>(AlongDistance) ||
            Place.OffsetBits != std::bit_cast<uint32_t>(offset))
            FindLinePlace(line, offset);
        *at = Place.At;
        *height = Place.Height;
    }

    float LineOffsets[FUTURE_POINT_LINES];
    float LeftRooms[FUTURE_POINT_LINES];
    float RightRooms[FUTURE_POINT_LINES];
    float SpeedCaps[FUTURE_POINT_LINES];  // m/s, -1 until filled
    float RouteDistance;                  // from the route's origin
    float AlongDistance;                  // from the segment's start in the direction of travel
    int16_t RoadIndex;
    int16_t SegmentIndex;
    RoadLink *Link;                       // the junction that led here, null along a road
    FuturePoints *Owner;
    FuturePoint *Previous;
    FuturePoint *Next;
    uint8_t Interpolated;                 // filled in between two segment starts

  private:
    // GetLinePlace's kept answer and what it was worked out from.
    struct KeptLinePlace
    {
        int32_t Line;  // kNoLine: nothing kept
        int16_t RoadIndex, SegmentIndex;
        uint32_t AlongBits, OffsetBits;
        bVector2 At;
        float Height;
    };
    static const int32_t kNoLine = INT32_MIN;
    // Works the line's place out afresh and keeps it.
    void FindLinePlace(int line, float offset) const;
    mutable KeptLinePlace Place;
};

class ForwardFuturePoint : public FuturePoint
{
  public:
    bool IsReversed() const override { return false; }
    int MapLane(int line) const override { return line; }
    float LeftRoom(int line) const override;
    float RightRoom(int line) const override;
    // The segment's direction; the previous segment's (own when first).
    bVector2 StartDirection() const override;
    bVector2 EndDirection() const override;
    float Slope() const override;
    float Along(const RoadSegment *segment, const bVector3 &position) const override;
    float Lateral(const RoadSegment *segment, const bVector3 &position) const override;
    bVector3 PointAtOffset3D(const RoadSegment *segment, float along, float across) const override;
    bVector2 PointAtOffset2D(const RoadSegment *segment, float along, float across) const override;
    float SegmentLength() const override;
    float PreviousLength() const override;
    int LaneSpeed(int slot) const override;
    void ClampLineOffsets() override;
    bool MatchesSegmentDirection() const override;
};

class ReverseFuturePoint : public FuturePoint
{
  public:
    bool IsReversed() const override { return true; }
    int MapLane(int line) const override;
    float LeftRoom(int line) const override;
    float RightRoom(int line) const override;
    // The segment's end direction (the previous segment's, negated); the
    // segment's own direction.
    bVector2 StartDirection() const override;
    bVector2 EndDirection() const override;
    float Slope() const override;
    float Along(const RoadSegment *segment, const bVector3 &position) const override;
    float Lateral(const RoadSegment *segment, const bVector3 &position) const override;
    bVector3 PointAtOffset3D(const RoadSegment *segment, float along, float across) const override;
    bVector2 PointAtOffset2D(const RoadSegment *segment, float along, float across) const override;
    float SegmentLength() const override;
    float PreviousLength() const override;
    int LaneSpeed(int slot) const override;
    void ClampLineOffsets() override;
    bool MatchesSegmentDirection() const override;
};
