#pragma once
// The base of every car controller: it decides where its car goes and owns
// the car's driver, which turns those decisions into drive inputs. The car
// makes its controller by kind (the AI registers the makers) and steps it once
// a frame. Besides the interface, the base keeps the road-position
// bookkeeping that every controller shares.
#include <cstdint>

class Car;
class CarDriver;
struct RouteRecord;
struct RoadLink;
struct RoadSegment;
struct SnapshotStream;

enum CarControllerKind
{
    CONTROLLER_KIND_NULL = 0,      // "NullController"
    CONTROLLER_KIND_REAL = 1,      // "RealController": a local human's car
    CONTROLLER_KIND_DRAG = 2,      // "DragController"
    CONTROLLER_KIND_RACE_CAR = 3,  // "RaceCarController": a computer racer
    CONTROLLER_KIND_TRAFFIC = 4,   // "TrafficController"
    CONTROLLER_KIND_ONLINE = 5,    // "OnlineController": a car driven by another machine
    NUM_CONTROLLER_KINDS = 6,
};

enum
{
    CONTROLLER_DECISIONS = 16,
    // Bits of a remembered junction decision.
    DECISION_IN_USE = 1,
    DECISION_WRITTEN = 2,
    DECISION_KEEP = 4,
    DECISION_TAKE = 8,
};

// What the base operations need of the car; the race installs it. Without it
// the operations that touch the car do nothing.
struct CarControllerLinks
{
    int (*GetMoverKind)(Car *car);
    bool (*HasPlayer)(Car *car);
    void (*SetMover)(Car *car, int kind);
    void (*SetCatchUpScale)(Car *car, float scale);
};

extern CarControllerLinks TheCarControllerLinks;

class CarController
{
  public:
    // Stores the owner; no segment, travel along it, no decisions.
    explicit CarController(Car *owner);
    virtual ~CarController() {}
    CarController(const CarController &) = delete;
    CarController &operator=(const CarController &) = delete;

    virtual void Hook1() {}
    // Block "CarController": the driver's block, the current segment, the 16
    // decision words, the travel direction.
    virtual void DoSnapshot(SnapshotStream *stream);
    virtual void Update(float dt) = 0;
    // The car gained (true) or lost the loaded track section under it.
    virtual void OnWorldGeometryChanged(bool) {}
    virtual void OnRaceStateChanged(int, int) {}
    virtual void SetRoadSegment(RoadSegment *segment) { CurrentSegment = segment; }
    virtual int GetLane() = 0;
    virtual void SetLane(int lane) = 0;
    virtual void *GetFuturePoints() = 0;
    // Another car's gap and lateral offset on a line, own minus other, from
    // the controller's own table of nearby cars; false when it keeps none or
    // the other car is not in it.
    virtual bool GetNearbyGap(Car *, int, float *, float *) { return false; }
    virtual bool IsRacer() = 0;
    virtual float GetDistanceOutsideRoad() = 0;
    virtual void ResnapRoadSegment(bool strict) = 0;
    virtual void Restart() = 0;
    // A car struck in a collision: a car whose mover kind is neither 1 nor 3
    // gets kind 1 when it has a player or force is set, else kind 3.
    virtual void ChooseMover(Car *other, bool force);
    // The car's catch-up scale, by which the physics scales the drive force.
    virtual void SetPowerScale(float value);
    virtual void ResetPowerScale();
    virtual bool MustTakeConnection(RoadLink *connection) = 0;
    // Flips the travel direction when the connection reverses it.
    virtual void OnConnectionPassed(RoadLink *connection);
    virtual void OnRouteFound(int, void *) {}
    virtual bool NeedsFullPhysics() { return false; }
    virtual bool WantsConnection(RoadLink *connection) = 0;
    virtual void OnConnectionChosen(RoadLink *connection) = 0;
    virtual bool RemembersDecisions(RoadLink *connection) = 0;
    virtual float GetLookAheadTime() = 0;
    // A decision the controller imposes at a junction: true to take the
    // connection when travelling in the given direction.
    virtual bool GetForcedDecision(RoadLink *, bool) { return false; }
    // The driver's difficulty 0..9; -1 for controllers without one.
    virtual int GetDifficulty() { return -1; }
    // The navigation route the player's aids follow (GPS modes 1 and 2 with a
    // route present); null for every other controller.
    virtual const RouteRecord *GetGpsRoute() { return nullptr; }

    // Whether the route takes a junction it reaches travelling in the given
    // direction: never an ineligible or a route-end link; on a fixed route as
    // the controller imposes; else a remembered choice, or the controller's
    // wish, remembered when the controller remembers choices there (the
    // oldest word giving way when all 16 are in use).
    bool ChooseLink(RoadLink *link, bool reversed, bool routeFixed);
    // Every remembered choice is forgotten (bits 0 and 1 of each word).
    void ForgetLinkChoices();
    // While a race route is active, a car with a segment travels along its
    // road unless the road runs against the route.
    void AlignWithRaceRoute();

    Car *Owner;
    CarDriver *Driver;            // owned; made and destroyed by the derived controller
    RoadSegment *CurrentSegment;  // null when the car is off every road
    uint8_t TravelDirection;      // 1 along the segment's own direction
    uint32_t Decisions[CONTROLLER_DECISIONS];
    // The airborne timer the belt mover sets (world ticks, one second) when
    // its path throws the car into the air; 0 none.
    // STAND-IN: only held; the AI controllers count it down and act on it.
    int32_t AirborneTimer = 0;
};
