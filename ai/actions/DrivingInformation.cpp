#include "ai/actions/DrivingInformation.h"

#include "base/SnapshotStream.h"
#include "race/world/Avoidable.h"

int GetNearbyLineIndex(int line)
{
    if (line == DRIVING_LINE_RACING) return 0;
    if (IsTrafficLane(line)) return line - DRIVING_LINE_FIRST_LANE + 1;
    return -1;
}

float NearbyCar::GetLateral(int line) const
{
    const int i = GetNearbyLineIndex(line);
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
    return OwnIndex < NearbyCount ? &Nearby[OwnIndex] : nullptr;
}

float DrivingInformation::GetGap(const NearbyCar &entry) const
{
    const NearbyCar *own = GetOwnEntry();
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
    const int i = entry != nullptr ? (int)(entry - Nearby) : -1;
    return i >= 0 && i < NearbyCount ? i : -1;
}

void DrivingInformation::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DrivingInformation");
    if (stream->IsWriting() || stream->IsReading()) ClearNearby();
    Choice.DoSnapshot(stream);
    Points.Snapshot(stream);
    stream->EndBlock();
}
