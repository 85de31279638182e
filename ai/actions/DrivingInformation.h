#pragma once
// An AI controller's view of its car's surroundings: the nearby cars (and
// other avoidables) ordered along the road with this car's own entry among
// them, the current driving choice and the car's route ahead. The controller
// refreshes the nearby table before it runs its action; the actions only read it.
#include "ai/actions/DrivingChoice.h"
#include "ai/route/FuturePoints.h"

#include <cstdint>

class Avoidable;
class Car;
struct SnapshotStream;

enum
{
    NEARBY_CARS_MAX = 16,
    NEARBY_LINES = 5,       // the racing line and lanes 2..5
    NEARBY_NO_ENTRY = 255,
};

// One nearby car as this car sees it along its route.
struct NearbyCar
{
    // Its velocity across and along the road at its own nearest route point
    // less this car's at its current one (along: positive when it is faster).
    float Sideways;
    float Along;
    float HalfWidth;         // as seen along the road
    float HalfLength;
    float RouteDistance;
    float Laterals[NEARBY_LINES];  // on the racing line and on lanes 2..5
    int32_t FuturePointIndex;
    int16_t AvoidableId;     // 0 in a fresh entry

    // Its lateral position on a line: the racing line's, a lane's (2..5), else 0.
    float GetLateral(int line) const;
    // The avoidable of the entry and its car; null when gone or none.
    Avoidable *GetAvoidable() const;
    Car *GetCar() const;
};

class DrivingInformation
{
  public:
    // For a car, with an empty table, no choice and an empty route that does
    // not follow a fixed route.
    explicit DrivingInformation(Car *owner);
    DrivingInformation(const DrivingInformation &) = delete;
    DrivingInformation &operator=(const DrivingInformation &) = delete;

    // Empties the table and refills it from the world's avoidables near the
    // car along the route, the furthest ahead first and the furthest behind
    // last (see the .cpp); nothing when the route is empty.
    void ScanNearbyCars(const FuturePoints &points, int line);
    // No entries, no own entry.
    void ClearNearby();

    const NearbyCar *GetOwnEntry() const;
    // The entry's route distance less the own entry's (0 without one):
    // positive ahead.
    float GetGap(const NearbyCar &entry) const;
    // The entry's lateral position on a line less the own entry's.
    float GetRelativeLateral(const NearbyCar &entry, int line) const;
    const NearbyCar *GetEntryOf(const Car *car) const;
    const NearbyCar *GetEntryOf(const Avoidable *avoidable) const;
    int GetIndexOf(const NearbyCar *entry) const;

    // Block "DrivingInformation": the table is not kept (writing or reading
    // empties it), then the choice's block and the route's block.
    void DoSnapshot(SnapshotStream *stream);

    Car *Owner;
    int32_t NearbyCount;
    NearbyCar Nearby[NEARBY_CARS_MAX];
    uint8_t OwnIndex;
    DrivingChoice Choice;
    FuturePoints Points;
};

// The place of a line in the nearby entries' lateral table; -1 for a line
// without one.
int GetNearbyLineIndex(int line);
