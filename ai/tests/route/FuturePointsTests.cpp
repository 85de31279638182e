// Future points: the two point classes' reading of a segment, the list's
// limits, dropping points behind the car, the nearest-point search and the
// snapshot block with its refusals.
#include "ai/tests/AITestSupport.h"

#include "ai/route/FuturePoints.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "world/roads/RoadNetwork.h"

#include <cmath>
#include <cstring>

namespace aitest
{
namespace
{

// Road 1 along +x from the origin with every lane slot placed and posted:
// 4 m to the left, 6 m to the right; road 2 a plain road beside it.
class FuturePointsTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        RoadDesc road = StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 20);
        for (RoadSegmentDesc &s : road.Segments)
        {
            s.LeftHalfWidth = 4.0f;
            s.RightHalfWidth = 6.0f;
            s.LaneOffsets = {-1.5f, 3.0f, 0.75f, 1.5f, 2.25f, 3.0f, -0.75f, -1.5f, -2.25f, -3.0f};
            s.LaneSpeeds = {30, 25, 11, 12, 13, 14, 21, 22, 23, 24};
        }
        road.Segments[3].Grade = 0.25f;
        track.Roads.Roads.push_back(road);
        // Road 2 has no racing line either way, and lane 3 besides lane 2.
        RoadDesc other = StraightRoad(2, bVector2(0, 50), bVector2(1, 0), 5);
        other.RacingLineFlags[0][1] = other.RacingLineFlags[1][1] = 0;
        other.Lanes[0][1] = 1;
        track.Roads.Roads.push_back(other);
        LoadTrack(track);
    }

    static SlotPool *Pool() { return GetAIPool(AI_POOL_FUTURE_POINTS); }

    // Points every 10 m along road 1 from its first segment.
    static void Lay(FuturePoints *points, int count)
    {
        for (int i = 0; i < count; i++)
            points->AddPoint(1, i, nullptr, nullptr, nullptr, 10.0f * i, 0.0f, nullptr, false);
    }
};

TEST_F(FuturePointsTest, ReversePointsReadTheOtherSlotsWithTheHalfWidthsExchanged)
{
    FuturePoints points(false);
    FuturePoint *forward = points.CreatePoint(SegmentAt(1, 4), false);
    FuturePoint *reverse = points.CreatePoint(SegmentAt(1, 4), true);
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(reverse, nullptr);
    forward->LineOffsets[1] = reverse->LineOffsets[1] = 0.5f;  // line 2
    struct Line
    {
        int Line, ForwardSlot, ReverseSlot;
        float ForwardLeft, ForwardRight, ReverseLeft, ReverseRight;
    };
    // Left room = -(left half-width) - (lane + offset); right = right half-width - (lane + offset).
    const Line lines[] = {
        {0, 0, 1, -4.0f + 1.5f, 6.0f + 1.5f, -6.0f - 3.0f, 4.0f - 3.0f},
        {2, 2, 6, -4.0f - 1.25f, 6.0f - 1.25f, -6.0f + 0.25f, 4.0f + 0.25f},
        {5, 5, 9, -4.0f - 3.0f, 6.0f - 3.0f, -6.0f + 3.0f, 4.0f + 3.0f},
        // Lines without an offset read their own slot in either direction.
        {1, 1, 1, -4.0f - 3.0f, 6.0f - 3.0f, -6.0f - 3.0f, 4.0f - 3.0f},
        {6, 6, 6, -4.0f + 0.75f, 6.0f + 0.75f, -6.0f + 0.75f, 4.0f + 0.75f},
    };
    for (const Line &l : lines)
    {
        EXPECT_EQ(forward->MapLane(l.Line), l.ForwardSlot) << l.Line;
        EXPECT_EQ(reverse->MapLane(l.Line), l.ReverseSlot) << l.Line;
        EXPECT_FLOAT_EQ(forward->LeftRoom(l.Line), l.ForwardLeft) << l.Line;
        EXPECT_FLOAT_EQ(forward->RightRoom(l.Line), l.ForwardRight) << l.Line;
        EXPECT_FLOAT_EQ(reverse->LeftRoom(l.Line), l.ReverseLeft) << l.Line;
        EXPECT_FLOAT_EQ(reverse->RightRoom(l.Line), l.ReverseRight) << l.Line;
        EXPECT_EQ(forward->LaneSpeed(l.Line), SegmentAt(1, 4)->LaneSpeeds[l.ForwardSlot]) << l.Line;
        EXPECT_EQ(reverse->LaneSpeed(l.Line), SegmentAt(1, 4)->LaneSpeeds[l.ReverseSlot]) << l.Line;
    }
    EXPECT_EQ(forward->GetLineOffset(1), 0.0f);
    EXPECT_EQ(forward->GetLineOffset(6), 0.0f);
    EXPECT_EQ(forward->GetLanePosition(6), -0.75f) << "the slot's own lane position";

    // Reverse points run back from the segment's start over the previous one.
    EXPECT_TRUE(reverse->IsReversed());
    EXPECT_FLOAT_EQ(reverse->SegmentLength(), 10.0f);
    const bVector2 start = reverse->StartDirection();
    EXPECT_FLOAT_EQ(start.x, -1.0f);
    EXPECT_FLOAT_EQ(reverse->Along(SegmentAt(1, 4), bVector3(37.0f, 0.0f, 0.0f)), 3.0f);
    EXPECT_FLOAT_EQ(reverse->Lateral(SegmentAt(1, 4), bVector3(37.0f, 2.0f, 0.0f)), 2.0f) << "north is right going west";
    EXPECT_FLOAT_EQ(forward->Lateral(SegmentAt(1, 4), bVector3(37.0f, 2.0f, 0.0f)), -2.0f);
    EXPECT_FLOAT_EQ(reverse->Slope(), -0.25f) << "the previous segment's grade, negated";
    EXPECT_FLOAT_EQ(forward->Slope(), 0.0f);
    EXPECT_TRUE(forward->MatchesSegmentDirection());
    EXPECT_FALSE(reverse->MatchesSegmentDirection());

    // Offsets are held 1 m inside the edges of the direction of travel.
    for (FuturePoint *p : {forward, reverse})
        for (float &o : p->LineOffsets)
            o = 10.0f;
    forward->ClampLineOffsets();
    reverse->ClampLineOffsets();
    EXPECT_FLOAT_EQ(forward->LineOffsets[0], 6.0f + 1.5f - 1.0f);
    EXPECT_FLOAT_EQ(reverse->LineOffsets[0], 4.0f - 3.0f - 1.0f);
    forward->LineOffsets[0] = -10.0f;
    forward->ClampLineOffsets();
    EXPECT_FLOAT_EQ(forward->LineOffsets[0], 1.0f - 4.0f + 1.5f);
    FuturePoints::DestroyPoint(forward);
    FuturePoints::DestroyPoint(reverse);
}

TEST_F(FuturePointsTest, TheListHoldsFortyPointsAndTheFortyFirstIsDestroyed)
{
    const int free = Pool()->CountFree();
    {
        FuturePoints points(false);
        Lay(&points, FUTURE_POINTS_MAX);
        ASSERT_EQ(points.GetCount(), FUTURE_POINTS_MAX);
        EXPECT_EQ(Pool()->CountFree(), free - FUTURE_POINTS_MAX);
        points.Append(points.CreatePoint(SegmentAt(1, 0), false));
        EXPECT_EQ(points.GetCount(), FUTURE_POINTS_MAX);
        EXPECT_EQ(Pool()->CountFree(), free - FUTURE_POINTS_MAX) << "the slot went back";
        EXPECT_EQ(points.Points[39]->Next, nullptr);
        EXPECT_EQ(points.Points[39]->Previous, points.Points[38]);
        points.Append(nullptr);
        EXPECT_EQ(points.GetCount(), FUTURE_POINTS_MAX);
    }
    EXPECT_EQ(Pool()->CountFree(), free) << "the list gives its points back";

    // An empty pool gives no point and the list stays as it is.
    std::vector<void *> taken;
    while (void *slot = Pool()->MallocSlot())
        taken.push_back(slot);
    FuturePoints points(false);
    EXPECT_EQ(points.CreatePoint(SegmentAt(1, 0), false), nullptr);
    Lay(&points, 3);
    EXPECT_EQ(points.GetCount(), 0);
    for (void *slot : taken)
        Pool()->FreeSlot(slot);

    // A list that outlives the pools (the track went first) lets its points go untouched.
    {
        FuturePoints outliving(false);
        Lay(&outliving, 5);
        DeleteAIPools();
    }
    CreateAIPools();
    EXPECT_EQ(Pool()->CountFree(), free);
}

TEST_F(FuturePointsTest, DroppingPointsBehindRebasesTheRouteAndItsTurns)
{
    FuturePoints points(false);
    Lay(&points, 10);
    points.CurrentIndex = 5;
    points.LastTurnLinkDistance = 45.0f;
    points.TurnCount = 2;
    points.Turns[0] = TurnRecord();
    points.Turns[0].ApexIndex = 2;
    points.Turns[0].TurnDistance = 25.0f;
    points.Turns[1] = TurnRecord();
    points.Turns[1].ApexIndex = 6;
    points.Turns[1].TurnDistance = 65.0f;
    points.Turns[1].ControlDistances[0] = 30.0f;
    points.Turns[1].EntryBrackets[0] = 1;
    points.Turns[1].ExitBrackets[3] = 9;

    points.DropBehind(10);
    EXPECT_EQ(points.GetCount(), 10) << "the whole list or more: nothing changes";
    points.DropBehind(3);
    ASSERT_EQ(points.GetCount(), 7);
    EXPECT_EQ(points.Points[0]->RouteDistance, 0.0f);
    EXPECT_EQ(points.Points[0]->SegmentIndex, 3);
    EXPECT_EQ(points.Points[0]->Previous, nullptr);
    EXPECT_EQ(points.Points[6]->RouteDistance, 60.0f);
    EXPECT_EQ(points.CurrentIndex, 2);
    EXPECT_EQ(points.LastTurnLinkDistance, 15.0f);
    ASSERT_EQ(points.TurnCount, 1) << "the turn whose apex went behind goes";
    EXPECT_EQ(points.Turns[0].ApexIndex, 3);
    EXPECT_EQ(points.Turns[0].TurnDistance, 35.0f);
    EXPECT_EQ(points.Turns[0].ControlDistances[0], 0.0f);
    EXPECT_EQ(points.Turns[0].EntryBrackets[0], 0) << "held within the list";
    EXPECT_EQ(points.Turns[0].ExitBrackets[3], 6);

    points.DropBehind(2);
    EXPECT_EQ(points.LastTurnLinkDistance, -99999.0f) << "a turn taken behind the new origin";

    // A tail of points between segment starts goes, and the turn on it.
    Lay(&points, 2);
    points.Points[points.GetCount() - 1]->AlongDistance = 4.0f;
    points.Turns[0].ApexIndex = (int8_t)(points.GetCount() - 1);
    points.DropUnfinishedTail();
    EXPECT_EQ(points.Points[points.GetCount() - 1]->Next, nullptr);
    EXPECT_EQ(points.TurnCount, 0);
}

TEST_F(FuturePointsTest, TheNearestPointKeepsTheLowerOfTwoEqualScores)
{
    FuturePoints points(false);
    EXPECT_EQ(points.FindNearest(bVector3(5, 0, 0), 0, 0, 0, 0.0f), -1) << "an empty list";
    Lay(&points, 10);
    // Between points 2 and 3 (20 and 30 m) on the racing line, 1.5 m left of centre.
    EXPECT_EQ(points.FindNearest(bVector3(25, 1.5f, 0), 0, 0, 0, 0.0f), 2);
    EXPECT_EQ(points.FindNearest(bVector3(25, 1.5f, 0), 0, 0, 3, 0.0f), 3) << "from the start index on";
    EXPECT_EQ(points.FindNearest(bVector3(22, 0, 0), FUTURE_FIND_AHEAD, 0, 0, 0.0f), 3) << "the first ahead";
    EXPECT_EQ(points.FindNearest(bVector3(28, 0, 0), FUTURE_FIND_BEHIND, 0, 0, 0.0f), 2) << "the last behind";
    EXPECT_EQ(points.FindNearest(bVector3(95, 0, 0), FUTURE_FIND_AHEAD, 0, 0, 0.0f), -1) << "none ahead";
    // Height counts ten times.
    EXPECT_EQ(points.FindNearest(bVector3(20, 0, 3), 0, 0, 0, 0.0f), 2);

    float distance = 0.0f, lateral = 0.0f;
    EXPECT_EQ(points.RouteQuery(bVector3(33, -2.0f, 0), &distance, &lateral, 2), 3);
    EXPECT_FLOAT_EQ(distance, 33.0f);
    EXPECT_FLOAT_EQ(lateral, 2.0f - 0.75f) << "from lane 2's line";
    bVector3 at;
    ASSERT_TRUE(points.PointAtRouteDistance(&at, 47.0f, 0.0f, -1, 0));
    EXPECT_NEAR(at.x, 47.0f, 1e-4f);
    EXPECT_FALSE(points.PointAtRouteDistance(&at, 95.0f, 0.0f, -1, 0));
    EXPECT_EQ(points.FindByRouteDistance(44.0f, 0, 0, 0.0f), 4);
    EXPECT_EQ(points.FindByRouteDistance(44.0f, FUTURE_FIND_AHEAD, 0, 0.0f), 5);
    EXPECT_EQ(points.FindByRouteDistance(46.0f, FUTURE_FIND_BEHIND, 0, 0.0f), 4);
    EXPECT_EQ(points.Curvature(0, 0, -1.0f), 0.0f) << "a straight route";
}

// The search keeps each point's place on the line it measured: a point moved
// since (along its segment, onto another segment, across by its line's offset)
// or asked about on another line is measured again.
TEST_F(FuturePointsTest, TheNearestPointFollowsAPointMovedSinceTheLastSearch)
{
    struct Case
    {
        const char *what;
        void (*move)(FuturePoints *);
        int line;
        int nearest;
    };
    const Case cases[] = {
        {"point 8 moved back along its segment to 52 m", [](FuturePoints *p) { p->Points[8]->AlongDistance = -28.0f; },
         0, 8},
        {"point 2 moved onto segment 5, 2 m along", [](FuturePoints *p) {
             p->Points[2]->SegmentIndex = 5;
             p->Points[2]->AlongDistance = 2.0f;
         }, 0, 2},
        {"point 5's racing line moved 20 m across", [](FuturePoints *p) { p->Points[5]->LineOffsets[0] = 20.0f; }, 0, 6},
        {"lane 2 asked for, 20 m across at point 5", [](FuturePoints *p) { p->Points[5]->LineOffsets[1] = 20.0f; }, 2,
         6},
    };
    for (const Case &c : cases)
    {
        FuturePoints points(false);
        Lay(&points, 10);
        const bVector3 at(52.0f, 0.0f, 0.0f);
        ASSERT_EQ(points.FindNearest(at, 0, 0, 0, 0.0f), 5) << c.what;
        ASSERT_EQ(points.FindNearest(at, 0, 2, 0, 0.0f), 5) << c.what;
        c.move(&points);
        EXPECT_EQ(points.FindNearest(at, 0, c.line, 0, 0.0f), c.nearest) << c.what;
    }
}

TEST_F(FuturePointsTest, TheSpeedCapAtADistanceRunsFromTheNextPointsSegmentStartToTheNextSegment)
{
    FuturePoints points(false);
    EXPECT_EQ(points.SpeedCapAt(0, 5.0f), 0.0f) << "an empty list";
    Lay(&points, 3);
    // An interpolated point 5 m into segment 1, between the starts at 10 and 20 m.
    FuturePoint *mid = points.CreatePoint(SegmentAt(1, 1), false);
    mid->RoadIndex = 1;
    mid->SegmentIndex = 1;
    mid->RouteDistance = 15.0f;
    mid->AlongDistance = 5.0f;
    FuturePoint *last = points.Points[2];
    points.Points[2] = mid;
    points.Points[3] = last;
    points.Count = 4;
    const float caps[4] = {40.0f, 30.0f, 20.0f, 10.0f};
    for (int i = 0; i < 4; i++)
        for (float &c : points.Points[i]->SpeedCaps)
            c = caps[i];
    const struct
    {
        int Line;
        float Distance, Expected;
    } cases[] = {
        {0, 12.0f, 20.0f + (10.0f - 20.0f) * 0.2f},  // the mid point's segment starts at 10 m; the next segment at 20 m
        {2, 15.0f, 15.0f},
        {5, 9.0f, 30.0f},      // the point at 10 m: its own segment ends where the mid point's starts
        {3, 20.0f, 10.0f},     // the last point has no next segment: its own cap
        {0, 25.0f, 10.0f},     // past the list: the last cap
        {0, -4.0f, 40.0f},     // before the first point's segment: its cap
        {1, 12.0f, 0.0f},      // a line without caps
        {6, 12.0f, 0.0f},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(points.SpeedCapAt(c.Line, c.Distance), c.Expected, 1e-4f) << c.Line << " at " << c.Distance;
}

TEST_F(FuturePointsTest, AMissingLaneIsReplacedByTheNearestPresentOne)
{
    FuturePoints points(false);
    Lay(&points, 2);
    // Road 1 has lanes 2 (slot 2) and 6 present only.
    FuturePoint *p = points.Points[1];
    float offset = 0.0f;
    EXPECT_EQ(points.FindLineNearby(2, &offset, p, nullptr), 2);
    DriveTarget target;
    target.Clear();
    target.Points[0] = bVector3(10, -4.0f, 0);
    target.Count = 1;
    EXPECT_EQ(points.FindLineNearby(5, &offset, p, &target), 2);
    EXPECT_FLOAT_EQ(offset, 4.0f - 0.75f) << "the target's end stays where it is";
}

TEST_F(FuturePointsTest, LinesEndWhereTheRouteEntersARoadWithoutThem)
{
    FuturePoints points(false);
    for (int i = 0; i < 6; i++)
        points.AddPoint(i < 3 ? 1 : 2, i % 3, nullptr, nullptr, nullptr, 10.0f * i, 0.0f, nullptr, false);
    struct Case
    {
        int Current;
        float Ends[FUTURE_POINT_LINES];  // lines 0, 2, 3, 4, 5
    };
    const Case cases[] = {{0, {20.0f, 99999.0f, 0.0f, 0.0f, 0.0f}},
                          {2, {20.0f, 99999.0f, 10.0f, 10.0f, 10.0f}},
                          {4, {30.0f, 99999.0f, 99999.0f, 30.0f, 30.0f}}};
    for (const Case &c : cases)
    {
        points.CurrentIndex = (int8_t)c.Current;
        points.ScanLineEnds();
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
            EXPECT_EQ(points.LineEndDistances[k], c.Ends[k]) << c.Current << " " << k;
        EXPECT_EQ(points.FirstIntersectionIndex, -1);
        EXPECT_EQ(points.Crossing, 0);
    }
}

class FuturePointsSnapshotTest : public FuturePointsTest
{
  protected:
    // A list of three points, the middle one reversed, with a turn.
    static void Fill(FuturePoints *points)
    {
        points->AddPoint(1, 2, nullptr, nullptr, nullptr, 0.0f, 0.0f, nullptr, false);
        points->AddPoint(1, 3, nullptr, nullptr, nullptr, 10.0f, 0.0f, nullptr, true);
        points->AddPoint(1, 4, nullptr, nullptr, nullptr, 20.0f, 1.5f, nullptr, false);
        FuturePoint *p = points->Points[1];
        p->LineOffsets[2] = 1.2345f;
        p->LeftRooms[0] = -3.3f;
        p->RightRooms[4] = 2.7f;
        p->SpeedCaps[0] = 27.77f;
        p->Interpolated = 1;
        points->CurrentIndex = 1;
        points->ReportedIndex = 1;
        points->FirstIntersectionIndex = 2;
        points->LastTurnLinkDistance = 3.5f;
        points->LineEndDistances[3] = 12.0f;
        points->TurnCount = 1;
        points->Turns[0] = TurnRecord();
        points->Turns[0].ApexIndex = 1;
        points->Turns[0].Side = 1;
        points->Turns[0].ControlPoints[2] = bVector2(4.0f, 5.0f);
        points->Turns[0].TurnDistance = 8.0f;
        for (int k = 0; k < 4; k++)
            points->Turns[0].EntryBrackets[k] = points->Turns[0].ExitBrackets[k] = (int8_t)(k % 3);
    }

    // The block written from a list, then whatever the case changes in it.
    void Write(FuturePoints *points, SnapshotStream *s)
    {
        s->Start(SNAPSHOT_WRITE);
        points->Snapshot(s);
        s->Finish();
    }
};

TEST_F(FuturePointsSnapshotTest, ABlockReadBackRebuildsThePointsOfTheirClasses)
{
    FuturePoints written(false);
    Fill(&written);
    SnapshotStream s;
    Write(&written, &s);
    FuturePoints read(false);
    Lay(&read, 5);
    s.Start(SNAPSHOT_READ);
    read.Snapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, s.Size);
    ASSERT_EQ(read.GetCount(), 3);
    for (int i = 0; i < 3; i++)
    {
        const FuturePoint *a = written.Points[i], *b = read.Points[i];
        EXPECT_EQ(b->IsReversed(), a->IsReversed()) << i;
        EXPECT_EQ(b->SegmentIndex, a->SegmentIndex) << i;
        EXPECT_EQ(b->RouteDistance, a->RouteDistance) << i;
        EXPECT_EQ(b->AlongDistance, a->AlongDistance) << i;
        EXPECT_EQ(b->Interpolated, a->Interpolated) << i;
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
        {
            // Writing leaves the values the block holds.
            EXPECT_EQ(b->LineOffsets[k], a->LineOffsets[k]) << i;
            EXPECT_EQ(b->LeftRooms[k], a->LeftRooms[k]) << i;
            EXPECT_EQ(b->RightRooms[k], a->RightRooms[k]) << i;
            EXPECT_EQ(b->SpeedCaps[k], a->SpeedCaps[k]) << i;
        }
    }
    EXPECT_NEAR(read.Points[1]->LineOffsets[2], 1.2345f, 128.0f / 16384.0f);
    EXPECT_NEAR(read.Points[1]->SpeedCaps[0], 27.77f, 512.0f / 16384.0f);
    EXPECT_EQ(read.Points[1]->Previous, read.Points[0]);
    EXPECT_EQ(read.CurrentIndex, 1);
    EXPECT_EQ(read.FirstIntersectionIndex, 2);
    EXPECT_EQ(read.LastTurnLinkDistance, 3.5f);
    EXPECT_EQ(read.LineEndDistances[3], 12.0f);
    ASSERT_EQ(read.TurnCount, 1);
    EXPECT_EQ(read.Turns[0].Side, 1);
    EXPECT_EQ(read.Turns[0].ControlPoints[2].y, 5.0f);
    EXPECT_EQ(read.Turns[0].ExitBrackets[2], 2);

    // A copy has points of its own, of the same classes, without the interpolated marks.
    FuturePoints copy(true);
    Lay(&copy, 7);
    copy.CopyFrom(written);
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.RouteFixed, 0);
    EXPECT_NE(copy.Points[1], written.Points[1]);
    EXPECT_TRUE(copy.IsReversed(1));
    EXPECT_EQ(copy.Points[1]->Interpolated, 0);
    EXPECT_EQ(copy.Points[1]->SpeedCaps[0], written.Points[1]->SpeedCaps[0]);
    EXPECT_EQ(copy.Turns[0].TurnDistance, 8.0f);
    EXPECT_EQ(copy.Points[2]->Owner, &copy);
}

TEST_F(FuturePointsSnapshotTest, ABlockOutsideTheListOrTheNetworkIsRefusedAndTheListCleared)
{
    // Header: intersection index (4 bytes), crossing (1), type-9 index (4), count (4) ...
    const int kCountAt = 9;
    // The turn count stands before the turns, 126 bytes each.
    const int kTurnCountFromEnd = -(FUTURE_POINTS_MAX_TURNS * 126 + 4);
    struct Case
    {
        const char *Name;
        void (*Spoil)(FuturePoints *points);
        int PatchAt;      // where a 32-bit value is written over the block (negative: from its end)
        int32_t Patch;
    };
    const auto fiveTurns = [](FuturePoints *p) {
        p->TurnCount = FUTURE_POINTS_MAX_TURNS;
        for (int t = 1; t < FUTURE_POINTS_MAX_TURNS; t++)
            p->Turns[t] = p->Turns[0];
    };
    const Case cases[] = {
        {"a count of 41", nullptr, kCountAt, 41},
        {"a negative count", nullptr, kCountAt, -1},
        {"six turns", fiveTurns, kTurnCountFromEnd, 6},
        {"a negative turn count", fiveTurns, kTurnCountFromEnd, -1},
        {"a road outside the network", [](FuturePoints *p) { p->Points[0]->RoadIndex = 999; }, 0, 0},
        {"a segment outside its road", [](FuturePoints *p) { p->Points[2]->SegmentIndex = 20; }, 0, 0},
        {"a current index past the list", [](FuturePoints *p) { p->CurrentIndex = 3; }, 0, 0},
        {"an intersection index past the list", [](FuturePoints *p) { p->FirstIntersectionIndex = 7; }, 0, 0},
        {"a turn's apex past the list", [](FuturePoints *p) { p->Turns[0].ApexIndex = 5; }, 0, 0},
        {"a bracket past the list", [](FuturePoints *p) { p->Turns[0].EntryBrackets[1] = 3; }, 0, 0},
    };
    for (const Case &c : cases)
    {
        FuturePoints written(false);
        Fill(&written);
        if (c.Spoil != nullptr) c.Spoil(&written);
        SnapshotStream s;
        Write(&written, &s);
        if (c.PatchAt != 0) std::memcpy(s.Data + (c.PatchAt > 0 ? c.PatchAt : s.Size + c.PatchAt), &c.Patch, 4);
        FuturePoints read(false);
        Lay(&read, 4);
        s.Start(SNAPSHOT_READ);
        read.Snapshot(&s);
        EXPECT_TRUE(s.Failed) << c.Name;
        EXPECT_EQ(read.GetCount(), 0) << c.Name;
        EXPECT_EQ(read.TurnCount, 0) << c.Name;
        EXPECT_EQ(read.CurrentIndex, -1) << c.Name;
    }
    // The five turns themselves read back whole.
    FuturePoints written(false);
    Fill(&written);
    fiveTurns(&written);
    SnapshotStream s;
    Write(&written, &s);
    FuturePoints read(false);
    s.Start(SNAPSHOT_READ);
    read.Snapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(read.TurnCount, FUTURE_POINTS_MAX_TURNS);
}

} // namespace
} // namespace aitest
