#pragma once
// The controller of the local human player's car (controller kind 1). It
// decides nothing for the driver, whose inputs come from the player; it keeps
// track of where the car is on the road network (its segment, direction of
// travel and road points ahead) for the rest of the game, hands the driver a
// drive target along the road ahead for the driving aids, and carries the
// player's navigation route.
#include "ai/route/FuturePoints.h"
#include "ai/route/RouteRecord.h"
#include "ai/controllers/TrackedController.h"

#include <cstdint>

enum NavigationRouteState
{
    ROUTE_STATE_NONE = 0,
    ROUTE_STATE_FOLLOWING = 1,
    ROUTE_STATE_SEARCHING = 2,
    ROUTE_STATE_LOST = 3,
};

class RealController : public TrackedController
{
  public:
    // Makes the player's driver, clears both point lists and the route, and
    // finds the car's road segment.
    explicit RealController(Car *owner);
    ~RealController() override;

    // Block "RealController": the measured segment, the road points, the
    // block "TrackedController", the last along-distance and the progress speed.
    void DoSnapshot(SnapshotStream *stream) override;
    void Update(float dt) override;
    // The physics mover while the track is there and no hold is on, else none.
    void OnWorldGeometryChanged(bool present) override;
    // The driver is held in every race state but racing.
    void OnRaceStateChanged(int newState, int oldState) override;
    int GetLane() override;
    void *GetFuturePoints() override { return &RoadPoints; }
    // The route keeps no points behind the player's car.
    bool IsRacer() override { return false; }
    bool MustTakeConnection(RoadLink *connection) override;
    void OnRouteFound(int status, void *route) override;
    bool WantsConnection(RoadLink *connection) override;
    void OnConnectionChosen(RoadLink *) override {}
    bool RemembersDecisions(RoadLink *) override { return true; }
    float GetLookAheadTime() override { return 2.0f; }
    bool GetForcedDecision(RoadLink *connection, bool forward) override;
    const RouteRecord *GetGpsRoute() override;

    FuturePoints RoadPoints;
    float LastAlong;             // the car's distance along the road points at the last step
    float ProgressSpeed;         // smoothed speed along the road points
    RoadSegment *MeasuredSegment;
    int32_t RouteState;          // NavigationRouteState, or what the pathfinder delivered
    RoadSegment *RouteSegment;   // the segment of the route nearest the car
    uint8_t RouteDirection;
    RouteRecord Route;
    FuturePoints RoutePoints;

  private:
    void CheckTurnAround();
    void DropDecisionsOffRoute();
    void SnapAtJunction();
    void TrackRoadPoints();
    void UpdateNavigationRoute();
    void HandDriveTarget(float dt);
};
