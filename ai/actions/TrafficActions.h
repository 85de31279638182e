#pragma once
// The actions that keep cars out of each other's way and make traffic cars
// behave like traffic: Drive Traffic Lane, Avoid Avoidable, Avoid Cars as a
// traffic car, Obey traffic intersections, Pick route to avoid animation and
// Nudge avoidable; with their fields, end tests and snapshot blocks.
#include "ai/actions/AIAction.h"
#include "race/world/Avoidable.h"

struct CrossTrafficEmitter;
struct TrafficIntersection;
struct NearbyCar;

class AIActionAvoidAvoidable : public AIAction
{
  public:
    // Started now; it ends no earlier than 2 s after the predicted contact.
    AIActionAvoidAvoidable(int priority, float timeLimit, Avoidable *threat, float avoidTime, float contactTime);
    // Block "AIActionAvoidAvoidable": "AIAction", the threat, contact time,
    // the emitter, avoid time, end time, start stamp.
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Avoid Avoidable"; }
    // Done when the threat has gone from the table; else the next car in the
    // way becomes the threat while the situation lasts (see the .cpp).
    bool IsComplete(DrivingInformation *info) override;

    SafePointer<Avoidable> Threat;
    float ContactTime;
    const CrossTrafficEmitter *Emitter;  // the cross traffic a traffic threat came from, null none
    float AvoidTime;
    int32_t StartStamp;
    float EndTime;
};

class AIActionAvoidAvoidableAsTraffic : public AIAction
{
  public:
    AIActionAvoidAvoidableAsTraffic(int priority, float timeLimit, Avoidable *threat, float contactTime);
    // Block "AIActionAvoidAvoidableAsTraffic": "AIAction", the threat,
    // contact time, follow distance.
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Avoid Cars as a traffic car"; }
    // Done when the threat has gone, or has fallen behind (or pulls away) and
    // nothing threatening lies close ahead on the line.
    bool IsComplete(DrivingInformation *info) override;

    SafePointer<Avoidable> Threat;
    float ContactTime;
    float FollowDistance;
};

class AIActionDriveTrafficLane : public AIAction
{
  public:
    AIActionDriveTrafficLane(int priority, float timeLimit);
    // Block "AIActionDriveTrafficLane": "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Drive Traffic Lane"; }
};

class AIActionObeyTrafficIntersections : public AIAction
{
  public:
    AIActionObeyTrafficIntersections(int priority, float timeLimit, TrafficIntersection *intersection);
    // Block "AIActionObeyTrafficIntersections": stop reached, the
    // intersection value, the intersection, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Obey traffic intersections"; }
    // Done when no intersection lies ahead; a new one ahead comes into force.
    bool IsComplete(DrivingInformation *info) override;
    // The debug colour goes off.
    void OnEnd(DrivingInformation *info) override;

    TrafficIntersection *Intersection;  // in force, null none
    uint8_t StopReached;
    int32_t IntersectionValue;
};

class AIActionPickRouteToAvoidAnimation : public AIAction
{
  public:
    AIActionPickRouteToAvoidAnimation(int priority, float timeLimit);
    // Block "AIActionPickRouteToAvoidAnimation": "AIAction", crossing ahead.
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    // The controller forgets its animation; the debug colour goes off.
    void OnEnd(DrivingInformation *info) override;
    const char *GetName() override { return "Pick route to avoid animation"; }
    // Done once the car is past the animation point (or none is held).
    bool IsComplete(DrivingInformation *info) override;

    uint8_t CrossingAhead;
};

class AIActionNudgeAvoidable : public AIAction
{
  public:
    AIActionNudgeAvoidable(int priority, float timeLimit, Avoidable *target);
    // Block "AIActionNudgeAvoidable": the target, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    // Does nothing.
    bool Update(DrivingInformation *) override { return false; }
    bool IsComplete(DrivingInformation *) override { return true; }

    SafePointer<Avoidable> Target;
};

// Whether a traffic car avoiding an obstacle may take a lane (2..5; the
// current lane, or one it may change to at its route point): nothing on it
// within the follow distance, or nothing that threatens, or that it would
// reach only after 5 s, or after the action's own contact and not its threat.
bool LaneIsFree(const AIActionAvoidAvoidableAsTraffic &action, int lane, int current, const DrivingInformation &info);

// Whether a racer that found no way round another presses on past it (else
// it holds back): see the .cpp.
bool AvoidPressesOn(const NearbyCar &threat, const DrivingInformation &info, float contactTime);

// The references of the blocks: an intersection by its index in the loaded
// table (-1 none; outside the table reads none), an emitter by its id (-1
// none; an id not in the table reads none).
void SnapshotIntersectionRef(SnapshotStream *stream, TrafficIntersection **intersection);
void SnapshotEmitterRef(SnapshotStream *stream, const CrossTrafficEmitter **emitter);
