#pragma once
// The base of the controllers that keep their car's road segment current by
// themselves: every 0.1 s the tracking step measures the car's acceleration
// and re-snaps the segment, keeping the road the car is on while it stays
// within 5 m of it and searching every road otherwise. Remote players' cars
// use it as the online controller.
#include "control/CarController.h"

class TrackedController : public CarController
{
  public:
    explicit TrackedController(Car *owner);
    // A route request the car still waits for is dropped with it.
    ~TrackedController() override;

    // Block "TrackedController": the block "CarController", then the track
    // timer, the acceleration and the last speed.
    void DoSnapshot(SnapshotStream *stream) override;
    // The tracking step.
    void Update(float dt) override;
    void SetRoadSegment(RoadSegment *segment) override;
    int GetLane() override { return -1; }
    void SetLane(int) override {}
    void *GetFuturePoints() override { return nullptr; }
    float GetDistanceOutsideRoad() override;
    void ResnapRoadSegment(bool strict) override;
    void Restart() override {}

    float TrackTimer;     // seconds to the next re-snap
    float Acceleration;   // speed change per second over the last tracking period
    float LastSpeed;      // the speed at the last re-snap

  protected:
    float GetCarSpeed() const;
};

// A remote player's car in an online race: tracked, driven by the network
// through a null driver, on the simplified physics mover while its track
// section is loaded.
class OnlineController : public TrackedController
{
  public:
    explicit OnlineController(Car *owner);
    ~OnlineController() override;

    void OnWorldGeometryChanged(bool present) override;
    bool IsRacer() override { return false; }
    bool MustTakeConnection(RoadLink *) override { return false; }
    bool WantsConnection(RoadLink *) override { return false; }
    void OnConnectionChosen(RoadLink *) override {}
    bool RemembersDecisions(RoadLink *) override { return false; }
    float GetLookAheadTime() override { return 0.0f; }
};
