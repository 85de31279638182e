#pragma once
// The controller of a traffic car (controller kind 4), driven by the AI
// driver. Traffic thinks in a slow round-robin, drives its lane by default,
// gives way to avoiding cars, intersections and pulling over, stops at a dead
// end and reports its approach to the traffic intersection ahead. Beside the
// AI state it keeps what the placement set: the emitter the car is bound to,
// its skill and speed limit, and whether it waits to be placed again.
#include "ai/controllers/AICarController.h"

struct CrossTrafficEmitter;

static const float TRAFFIC_CONTROLLER_SPEED_LIMIT = 24.5865f;

class TrafficController : public AICarController
{
  public:
    explicit TrafficController(Car *owner);
    // Leaves its emitter (its count drops).
    ~TrafficController() override;

    // Block "TrafficController": passed intersection, finished, parked,
    // skill, speed limit, the spare word, the emitter's id (-1 none), the
    // wait for placement and the placement stamp; then "AICarController".
    void DoSnapshot(SnapshotStream *stream) override;
    // Contacts, the round-robin think, the route's end and the action.
    void Update(float dt) override;
    void OnWorldGeometryChanged(bool present) override;
    // Countdown and racing: the traffic mover.
    void OnRaceStateChanged(int newState, int oldState) override;
    bool IsRacer() override { return false; }
    // Stop and finish cleared, the car unparked, Drive Traffic Lane anew.
    void Restart() override;
    // Track under the car: the simplified physics mover.
    void ChooseMover(Car *other, bool force) override;
    void OnConnectionChosen(RoadLink *) override {}
    float GetLookAheadTime() override { return 4.0f; }
    // Asked of the goal: an ambient traffic car (bound to a cross-traffic
    // emitter) keeps to the alternate roads.
    bool UsesAlternateRoads() override;
    int GetRoadSearchMode() override { return 2; }
    int GetCandidateRoadCount() override;
    int GetCandidateRoad(int index) override;
    // The skill byte: 255 reads as -1.
    int GetSkill() override { return (int8_t)Skill; }
    // The speed limit, never above 55 mph.
    float GetSpeedLimit() override;
    void UpdateCatchUp() override;
    void CreateDefaultGoal() override;
    bool AcceptsAnyRoutePoint() override { return true; }
    // Off its road: a car on the alternate roads stops there.
    void OnOffRoad() override;
    bool IsEventOld() override;
    float GetStuckFactor() override { return 5.0f; }

    // Whether this car thinks in this frame: traffic drivers in their turn of
    // the non-racers' round-robin, other drivers by the think timer.
    bool IsTrafficThinkDue() const;
    // The emitter the car is bound to (its count moves along); -1 none.
    void BindEmitter(int emitter);
    const CrossTrafficEmitter *GetEmitter() const;
    // A new action in place of the current one (which ends); an avoiding or
    // pulling-over car leaves the traffic mover for the simplified physics.
    void TakeAction(AIAction *candidate);
    // The route ends at a road end that the car reaches within 1 s.
    bool DeadEndAhead() const;

    uint8_t PassedIntersection = 0;  // past the end of its emitter's segment range
    uint8_t Skill = 255;
    float SpeedLimit = TRAFFIC_CONTROLLER_SPEED_LIMIT;
    int16_t Emitter = -1;            // index of the cross-traffic emitter, -1 none
    int32_t Spare = 0;               // saved, never set
    uint8_t NeedsPlacement = 0;      // parked until the teleporter places it again
    int32_t PlacementStamp = 0;      // world ticks of the last placement

  private:
    // The action's update, the markers, the goal's hook and the driver's target.
    void RefreshAction();
    // The contact check: a hard contact or a driver that wants to go but
    // cannot stops the car.
    bool CheckContacts();
    void ReportIntersectionAhead(const struct NearbyCar *own);
    void UpdatePassedIntersection(const struct NearbyCar *own);
    void ChooseTrafficAction();
};

// The traffic controller of a car, null when the car has another controller.
TrafficController *GetTrafficController(const Car *car);
