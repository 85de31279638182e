#pragma once
// STAND-IN: the fields the goals read, with an empty nearby table; the AI driving work brings the scan of the nearby cars and the block.
// An AI controller's view of its car's surroundings: the nearby cars ordered
// along the road with this car's own entry among them, the current driving
// choice and the car's route ahead.
#include "ai/actions/DrivingChoice.h"
#include "ai/route/FuturePoints.h"

#include <cstdint>

class Car;

enum
{
    NEARBY_CARS_MAX = 16,
    NEARBY_LINES = 5,       // the racing line and lanes 2..5
    NEARBY_NO_ENTRY = 255,
};

// One nearby car as this car sees it along its route.
struct NearbyCar
{
    float Sideways;
    float Along;
    float HalfWidth;
    float HalfLength;
    float RouteDistance;
    float Laterals[NEARBY_LINES];
    int32_t FuturePointIndex;
    int16_t AvoidableId;
};

class DrivingInformation
{
  public:
    explicit DrivingInformation(Car *owner) : Owner(owner), NearbyCount(0), OwnIndex(NEARBY_NO_ENTRY), Points(false)
    {
        for (NearbyCar &e : Nearby)
            e = NearbyCar{};
    }
    DrivingInformation(const DrivingInformation &) = delete;
    DrivingInformation &operator=(const DrivingInformation &) = delete;

    // No entries, no own entry.
    void ClearNearby()
    {
        NearbyCount = 0;
        OwnIndex = NEARBY_NO_ENTRY;
    }
    const NearbyCar *GetOwnEntry() const { return OwnIndex < NearbyCount ? &Nearby[OwnIndex] : nullptr; }

    Car *Owner;
    int32_t NearbyCount;
    NearbyCar Nearby[NEARBY_CARS_MAX];
    uint8_t OwnIndex;
    DrivingChoice Choice;
    FuturePoints Points;
};
