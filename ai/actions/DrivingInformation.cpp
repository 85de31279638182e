/*
 * Holds what an AI car knows of its surroundings: its choice, its route points and a sorted list
 * of the avoidables near it. ScanNearbyCars places the car on the route first, then has
 * TakeAvoidable place, measure and insert each avoidable it is handed, with a ScanContext carrying
 * the car's own values between calls. The gap and lateral queries read that list, so they are only
 * as fresh as the last scan.
 */
#include "ai/actions/DrivingInformation.h"

#include "base/SnapshotStream.h"
#include "ai/actions/DriveTargets.h"
#include "ai/route/FuturePoint.h"
#include "base/bMath.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"

int GetNearbyLineIndex(int line)
{
    if (line == DRIVING_LINE_RACING) return 0;
    if (IsTrafficLane(line)) return line - DRIVING_LINE_FIRST_LANE + 1;
    return -1;
}

float NearbyCar::GetLateral(int line) const
{
    const int i = GetNearbyLineIndex(line);
    // A line without a slot reads as 0, the same as being exactly on the line.
    return i >= 0 ? Laterals[i] : 0.0f;
}

Avoidable *NearbyCar::GetAvoidable() const
{
    return Avoidable::GetById(AvoidableId);
}

Car *NearbyCar::GetCar() const
{
    const Avoidable *a = GetAvoidable();
    return a != nullptr ? a->Owner : nullptr;
}

DrivingInformation::DrivingInformation(Car *owner)
    : Owner(owner), NearbyCount(0), OwnIndex(NEARBY_NO_ENTRY), Points(false)
{
    for (NearbyCar &e : Nearby)
        e = NearbyCar{};
}

void DrivingInformation::ClearNearby()
{
    NearbyCount = 0;
    OwnIndex = NEARBY_NO_ENTRY;
}

const NearbyCar *DrivingInformation::GetOwnEntry() const
{
    // One comparison covers both an empty list and an own index that was never set.
    return OwnIndex < NearbyCount ? &Nearby[OwnIndex] : nullptr;
}

float DrivingInformation::GetGap(const NearbyCar &entry) const
{
    const NearbyCar *own = GetOwnEntry();
    // Positive is ahead of the car. Without an own entry this is the plain route distance, not a
    // gap.
    return entry.RouteDistance - (own != nullptr ? own->RouteDistance : 0.0f);
}

float DrivingInformation::GetRelativeLateral(const NearbyCar &entry, int line) const
{
    const NearbyCar *own = GetOwnEntry();
    return entry.GetLateral(line) - (own != nullptr ? own->GetLateral(line) : 0.0f);
}

const NearbyCar *DrivingInformation::GetEntryOf(const Car *car) const
{
    if (car == nullptr) return nullptr;
    for (int i = 0; i < NearbyCount; i++)
        if (Nearby[i].GetCar() == car) return &Nearby[i];
    return nullptr;
}

const NearbyCar *DrivingInformation::GetEntryOf(const Avoidable *avoidable) const
{
    if (avoidable == nullptr) return nullptr;
    for (int i = 0; i < NearbyCount; i++)
        if (Nearby[i].AvoidableId == avoidable->Id) return &Nearby[i];
    return nullptr;
}

int DrivingInformation::GetIndexOf(const NearbyCar *entry) const
{
    // The entry must point into this object's own array; a copy of an entry cannot be looked up
    // this way.
    const int i = entry != nullptr ? (int)(entry - Nearby) : -1;
    return i >= 0 && i < NearbyCount ? i : -1;
}

void DrivingInformation::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DrivingInformation");
    // The nearby list is not part of the snapshot. It is cleared on writing as well as reading, so
    // both sides go on from the same empty list until the next scan.
    if (stream->IsWriting() || stream->IsReading()) ClearNearby();
    Choice.DoSnapshot(stream);
    Points.Snapshot(stream);
    stream->EndBlock();
}

namespace
{

// What the walk of the avoidables fills in.
struct ScanContext
{
    DrivingInformation *Info;
    const FuturePoints *Points;
    int Line;
    float Look;
    const Avoidable *Own;
    NearbyCar Self;         // the car's own place on the route
    bool OwnIn;
    float OwnRoute;
    float OwnLateral;
    bVector2 OwnVelocity;   // across and along the road at the car's own point
    float Keys[NEARBY_CARS_MAX];
};

// The road's direction of travel at a route point, as a unit vector.
bVector2 RoadDirection(const FuturePoint *point)
{
    return point->StartDirection().Normalize();
}

// A velocity resolved across (to the right) and along a road direction.
bVector2 Resolve(const bVector3 &velocity, const bVector2 &road)
{
    // On a road heading (0, 1), a velocity of (3, 20) gives 3 across and 20 along.
    return bVector2(velocity.x * road.y - velocity.y * road.x, velocity.x * road.x + velocity.y * road.y);
}

// An avoidable's place on the route: its point, route distance and the
// lateral positions of the five lines; false when the route finds none.
bool Place(const FuturePoints &points, int line, const bVector3 &position, NearbyCar *e)
{
    const int i = points.FindNearest(position, 0, line, 0, 0.0f);
    const FuturePoint *p = points.GetPoint(i);
    // This also covers a failed search, whose index has no point.
    if (p == nullptr) return false;
    e->FuturePointIndex = i;
    e->RouteDistance = FuturePoints::RouteDistanceOf(p, position);
    for (int k = 0; k < NEARBY_LINES; k++)
        e->Laterals[k] = FuturePoints::LateralFromLine(p, position, GetFutureLine(k));
    return true;
}

bool TakeAvoidable(Avoidable *a, float, void *context)
{
    ScanContext &c = *static_cast<ScanContext *>(context);
    DrivingInformation &info = *c.Info;
    const bool own = a == c.Own;
    // The last slot is held back until the car itself is in, so a crowd of others met first cannot
    // push it out of the list.
    const int capacity = c.OwnIn || own ? NEARBY_CARS_MAX : NEARBY_CARS_MAX - 1;
    if (info.NearbyCount >= capacity) return true;
    NearbyCar e{};
    // The car's place was worked out before the walk, since the gaps of avoidables met earlier
    // already need it.
    if (own)
        e = c.Self;
    else if (!Place(*c.Points, c.Line, *a->Position, &e))
        return true;
    const float gap = e.RouteDistance - c.OwnRoute;
    // At the smallest look-ahead of 125 m this keeps what lies within 375 m ahead or behind.
    if (!own && bAbs(gap) > 3.0f * c.Look) return true;
    const FuturePoint *p = c.Points->GetPoint(e.FuturePointIndex);
    const bVector2 road = RoadDirection(p);
    const bVector3 zero(0.0f, 0.0f, 0.0f);
    const bVector2 v = Resolve(a->Velocity != nullptr ? *a->Velocity : zero, road);
    // Each velocity is resolved against the road at its own point before the difference is taken,
    // so two cars following a bend at the same speed show no relative motion.
    e.Sideways = own ? 0.0f : v.x - c.OwnVelocity.x;
    e.Along = own ? 0.0f : v.y - c.OwnVelocity.y;
    bVector3 min, max;
    a->GetBounds(&min, &max);
    const float halfLength = (max.x - min.x) * 0.5f, halfWidth = (max.y - min.y) * 0.5f;
    const bVector3 forward = a->Forward != nullptr ? *a->Forward : bVector3(road.x, road.y, 0.0f);
    const float sine = forward.x * road.y - forward.y * road.x;
    // The squared sine blends length and width by the angle to the road: half-sizes 2.4 and 1 swap
    // when the car stands square across, and both become 1.7 at 45 degrees. The cap keeps the
    // weights within 0..1 if the vectors are slightly too long.
    const float s2 = bMin(sine * sine, 1.0f);
    e.HalfWidth = (1.0f - s2) * halfWidth + s2 * halfLength;
    e.HalfLength = s2 * halfWidth + (1.0f - s2) * halfLength;
    e.AvoidableId = (int16_t)a->Id;
    const float across = e.GetLateral(c.Line) - c.OwnLateral;
    float key = gap * gap + across * across;
    // The sign puts those behind after those ahead: 30 m ahead and 4 m across gives 916, the same
    // behind gives -916, and the car itself has 0. The list thus runs from the farthest ahead,
    // past the car, to the farthest behind.
    if (gap < 0.0f) key = -key;
    // Largest key first; equal keys keep the order they were met in.
    int at = info.NearbyCount;
    // Keys move together with their entries, so both arrays keep the same index.
    while (at > 0 && c.Keys[at - 1] < key)
    {
        info.Nearby[at] = info.Nearby[at - 1];
        c.Keys[at] = c.Keys[at - 1];
        at--;
    }
    info.Nearby[at] = e;
    c.Keys[at] = key;
    info.NearbyCount++;
    if (own) c.OwnIn = true;
    return true;
}

} // namespace

void DrivingInformation::ScanNearbyCars(const FuturePoints &points, int line)
{
    // Comes before the checks, so a scan that cannot place the car leaves an empty list rather
    // than the last one.
    ClearNearby();
    Car *car = Owner;
    if (car == nullptr || points.GetCount() <= 0) return;
    NearbyCar self{};
    if (!Place(points, line, car->Body.position, &self)) return;
    ScanContext c;
    c.Info = this;
    c.Points = &points;
    c.Line = line;
    c.Look = LookAheadDistance(car);
    c.Own = car->AvoidableRecord;
    c.Self = self;
    c.OwnIn = false;
    c.OwnRoute = self.RouteDistance;
    c.OwnLateral = self.GetLateral(line);
    c.OwnVelocity = Resolve(car->Body.velocity, RoadDirection(points.GetPoint(self.FuturePointIndex)));
    AvoidableScan(car, TakeAvoidable, &c);
    // The own index is looked up only after the walk, because later insertions can still shift the
    // car's entry.
    for (int i = 0; i < NearbyCount; i++)
        if (c.Own != nullptr && Nearby[i].AvoidableId == c.Own->Id) OwnIndex = (uint8_t)i;
}
