/*
 * Tracks, for each pair of crossing roads, which traffic cars are coming up and which road holds
 * the crossing. Register files a car's latest report in the slot for its id and may make it its
 * approach's holder. Leave empties the slot and picks the holder again, and Update frees the
 * crossing when nobody near it justifies the hold. The functions at the end treat the road
 * network's pair records as intersections and run these steps over the table.
 */
#include "ai/traffic/TrafficIntersection.h"

#include "ai/route/RoadSegmentGeometry.h"
#include "base/SnapshotStream.h"
#include "base/bMath.h"

#include <cmath>

static const float kNoTime = 99999.0f;
// RecomputeHolder takes only times below this.
static const float kHolderTimeLimit = 999999.0f;
// A car this near the crossing keeps its approach's hold.
static const float kHoldDistance = 12.0f;
// Register ignores reports from a driver of another kind, leaving the slot as it was.
static const int kTrafficDriverKind = 3;

bool TrafficIntersection::IsActive() const
{
    const Road *a = TheRoadNetwork.GetRoad(Roads[0]);
    const Road *b = TheRoadNetwork.GetRoad(Roads[1]);
    return a != nullptr && b != nullptr && a->IsEnabled() && b->IsEnabled();
}

// Id 50 gives slot 0 and id 65 slot 15. The no-holder id -1 gives -51 and so null, which
// HolderTime relies on.
IncomingTrafficCar *TrafficIntersection::GetIncoming(int carId)
{
    const int i = carId - INTERSECTION_FIRST_CAR_ID;
    return i >= 0 && i < INTERSECTION_CARS ? &Incoming[i] : nullptr;
}

const IncomingTrafficCar *TrafficIntersection::GetIncoming(int carId) const
{
    return const_cast<TrafficIntersection *>(this)->GetIncoming(carId);
}

void TrafficIntersection::Register(int carId, int driverKind, int road, float distance, float time)
{
    IncomingTrafficCar *e = GetIncoming(carId);
    if (e == nullptr || driverKind != kTrafficDriverKind) return;
    const int approach = road == Roads[0] ? 0 : road == Roads[1] ? 1 : -1;
    // Stored before the comparison below, so a holder that reports again is measured against its
    // own new time and stays holder. If car 50 holds at 3 s and car 51 reports 2 s, car 51 takes
    // over.
    e->TimeToArrive = time;
    e->Distance = distance;
    e->Approach = approach;
    e->Active = approach >= 0 ? 1 : 0;
    if (approach >= 0 && time < HolderTime(approach)) Holders[approach] = (int8_t)carId;
}

void TrafficIntersection::RecomputeHolder(int approach)
{
    if (approach < 0 || approach >= INTERSECTION_APPROACHES) return;
    Holders[approach] = INTERSECTION_NO_HOLDER;
    // The limit lies above the 99999 of a standing car, so such a car can be chosen here, while in
    // Register it cannot take an empty approach, whose time is also 99999.
    float best = kHolderTimeLimit;
    for (int i = 0; i < INTERSECTION_CARS; i++)
    {
        const IncomingTrafficCar &e = Incoming[i];
        if (e.Active && e.Approach == approach && e.TimeToArrive < best)
        {
            best = e.TimeToArrive;
            Holders[approach] = (int8_t)(INTERSECTION_FIRST_CAR_ID + i);
        }
    }
}

void TrafficIntersection::Leave(int carId)
{
    IncomingTrafficCar *e = GetIncoming(carId);
    if (e == nullptr) return;
    // Must come before the recompute, which would otherwise be able to choose the leaving car
    // again.
    e->Active = 0;
    for (int a = 0; a < INTERSECTION_APPROACHES; a++)
        if (Holders[a] == carId) RecomputeHolder(a);
}

float TrafficIntersection::HolderTime(int approach) const
{
    if (approach < 0 || approach >= INTERSECTION_APPROACHES) return kNoTime;
    const IncomingTrafficCar *e = GetIncoming(Holders[approach]);
    return e != nullptr ? e->TimeToArrive : kNoTime;
}

float TrafficIntersection::DistanceToCrossing(int road, bool reversed) const
{
    const int own = road == Roads[0] ? 0 : road == Roads[1] ? 1 : -1;
    if (own < 0) return 0.0f;
    const RoadSegment *mine = SegmentAt(Roads[own], CrossingSegments[own]);
    const RoadSegment *other = SegmentAt(Roads[1 - own], CrossingSegments[1 - own]);
    if (mine == nullptr || other == nullptr) return 0.0f;
    // The other road's two edge points across its crossing segment.
    const bVector2 d = other->GetDirection();
    // The direction turned a quarter clockwise: (0, 1) gives (1, 0).
    const bVector2 right(d.y, -d.x);
    // Half widths are stored in 1/256 units, so 640 reads as 2.5.
    const float left = other->LeftHalfWidth / 256.0f, rightWidth = other->RightHalfWidth / 256.0f;
    const bVector3 edges[2] = {bVector3(other->X - right.x * left, other->Y - right.y * left, 0.0f),
                               bVector3(other->X + right.x * rightWidth, other->Y + right.y * rightWidth, 0.0f)};
    const float a = GetSegmentAlongDistance(mine, edges[0], reversed);
    const float b = GetSegmentAlongDistance(mine, edges[1], reversed);
    // Which edge is nearer depends on the travel direction and the crossing angle, so both are
    // measured. Edges at 14 and 20 along the segment give -14.
    return -bMin(a, b);
}

void TrafficIntersection::Update()
{
    const int a = CurrentApproach;
    if (a < 0 || a >= INTERSECTION_APPROACHES) return;
    // One car under 12 m is enough to keep the hold; at exactly 12 m it no longer counts.
    for (const IncomingTrafficCar &e : Incoming)
        if (e.Active && e.Approach == a && e.Distance < kHoldDistance) return;
    CurrentApproach = INTERSECTION_FREE;
}

// Kind, roads and crossing segments are track data and stay untouched.
void TrafficIntersection::ResetTraffic()
{
    Holders[0] = Holders[1] = INTERSECTION_NO_HOLDER;
    CurrentApproach = INTERSECTION_FREE;
    for (IncomingTrafficCar &e : Incoming)
    {
        e.Active = 0;
        e.Approach = -1;
        e.Distance = 0.0f;
        e.TimeToArrive = kNoTime;
    }
}

// A small integer travels as its low byte, read back sign-extended; a value
// read outside [lo, hi] is refused.
static void SnapshotSmallInt(SnapshotStream *stream, int32_t *value, int lo, int hi)
{
    stream->Bytes(value, 1, 4, true);
    if (stream->IsReading() && (*value < lo || *value > hi))
    {
        stream->Fail();
        *value = -1;
    }
}

static void SnapshotTime(SnapshotStream *stream, float *value)
{
    stream->Value32(value);
    // A NaN arrival time would make every comparison in Register false, so no other car could take
    // over from that holder.
    if (stream->IsReading() && !std::isfinite(*value))
    {
        stream->Fail();
        *value = kNoTime;
    }
}

void TrafficIntersection::Snapshot(SnapshotStream *stream)
{
    stream->BeginBlock("TrafficIntersection");
    SnapshotSmallInt(stream, &CurrentApproach, INTERSECTION_FREE, INTERSECTION_APPROACHES - 1);
    for (int a = 0; a < INTERSECTION_APPROACHES; a++)
    {
        stream->Value8(&Holders[a]);
        if (stream->IsReading() && Holders[a] != INTERSECTION_NO_HOLDER && GetIncoming(Holders[a]) == nullptr)
        {
            stream->Fail();
            Holders[a] = INTERSECTION_NO_HOLDER;
        }
    }
    for (IncomingTrafficCar &e : Incoming)
    {
        stream->BeginBlock("IncomingTrafficCar");
        stream->Value8(&e.Active);
        // The reader branches on the byte just read, so it must precede these fields. An inactive
        // entry carries none of them, and reading one leaves the old values in place.
        if (e.Active)
        {
            SnapshotSmallInt(stream, &e.Approach, 0, INTERSECTION_APPROACHES - 1);
            SnapshotTime(stream, &e.Distance);
            SnapshotTime(stream, &e.TimeToArrive);
            // An entry on neither road is never active.
            if (e.Approach < 0) e.Active = 0;
        }
        stream->EndBlock();
    }
    stream->EndBlock();
}

int GetTrafficIntersectionCount()
{
    return TheRoadNetwork.PairRecords != nullptr ? bMax(0, (int)TheRoadNetwork.PairRecordCount) : 0;
}

TrafficIntersection *GetTrafficIntersection(int index)
{
    if (index < 0 || index >= GetTrafficIntersectionCount()) return nullptr;
    // The cast and the table's stride depend on both records having the same size, which the
    // header asserts.
    return reinterpret_cast<TrafficIntersection *>(&TheRoadNetwork.PairRecords[index]);
}

TrafficIntersection *GetSegmentIntersection(const RoadSegment *segment)
{
    return segment != nullptr ? reinterpret_cast<TrafficIntersection *>(segment->GetPairRecord()) : nullptr;
}

int GetTrafficIntersectionIndex(const TrafficIntersection *intersection)
{
    const TrafficIntersection *first = GetTrafficIntersection(0);
    if (first == nullptr || intersection < first || intersection >= first + GetTrafficIntersectionCount()) return -1;
    return (int)(intersection - first);
}

void UpdateTrafficIntersections()
{
    for (int i = 0; i < GetTrafficIntersectionCount(); i++)
    {
        TrafficIntersection *t = GetTrafficIntersection(i);
        if (t->IsActive()) t->Update();
    }
}

// Inactive intersections are included, so an entry made before a road was disabled is cleared too.
void LeaveTrafficIntersections(int carId)
{
    for (int i = 0; i < GetTrafficIntersectionCount(); i++)
        GetTrafficIntersection(i)->Leave(carId);
}

void ResetTrafficIntersections()
{
    for (int i = 0; i < GetTrafficIntersectionCount(); i++)
        GetTrafficIntersection(i)->ResetTraffic();
}

void SnapshotTrafficIntersections(SnapshotStream *stream)
{
    for (int i = 0; i < GetTrafficIntersectionCount(); i++)
    {
        TrafficIntersection *t = GetTrafficIntersection(i);
        // No index is written, so the reader must have the same roads enabled as the writer for
        // the blocks to line up.
        if (t->IsActive()) t->Snapshot(stream);
    }
}
