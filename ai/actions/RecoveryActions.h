#pragma once
// The actions that take over when racing is interrupted or over: Get
// Unstuck, I just got hit! and its drag-race variant, I just hit a wall (in a
// drag race), Accident recovery, Stop driving and Pull over; with their
// fields, end tests and snapshot blocks, and the tests they share: where a
// contact lies on the car, whether the car is leaving the road, and which car
// touches this one.
#include "ai/actions/AIAction.h"
#include "race/world/Avoidable.h"

class Car;
class Collision;
struct NearbyCar;
struct RoadSegment;

enum ContactSide
{
    CONTACT_SIDE_A = 0,   // on a side, lateral coordinate above 0
    CONTACT_SIDE_B = 1,   // on a side, lateral coordinate 0 or below
    CONTACT_BEHIND = 2,
    CONTACT_IN_FRONT = 3,
};

enum RoadPosition
{
    ROAD_POSITION_ON = 0,
    ROAD_POSITION_LEAVING = 1,
    ROAD_POSITION_AGAINST = 2,
};

class AIActionGetUnstuck : public AIAction
{
  public:
    // A minimum reverse time below 0 is none.
    AIActionGetUnstuck(int priority, float timeLimit, float minimumReverse);
    // Block "AIActionGetUnstuck": start stamp, minimum reverse time, whether
    // it has one, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    // The driver's steering errors are taken afresh; the debug colour goes off.
    void OnEnd(DrivingInformation *info) override;
    const char *GetName() override { return "Get Unstuck"; }
    // Not within 2 s of the car's placement nor before the minimum reverse
    // time; not while a settled contact on the first side holds a slow car;
    // else done once the car faces its recovery point.
    bool IsComplete(DrivingInformation *info) override;
    // Given up off the roads or with two wheels or fewer down; after the
    // minimum reverse time, when the car heads against the road or a settled
    // contact on the other side holds it slow.
    bool ShouldAbandon(DrivingInformation *info) override;

    int32_t StartStamp;
    float MinimumReverseTime;
    uint8_t HasMinimumReverseTime;
};

class AIActionIJustGotHit : public AIAction
{
  public:
    AIActionIJustGotHit(int priority, float timeLimit, Avoidable *hitter);
    // Block "AIActionIJustGotHit": "AIAction", the hitter, its value.
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "I just got hit!"; }
    // Done when no racer touches the car any more; else the one that does becomes the hitter.
    bool IsComplete(DrivingInformation *info) override;

    SafePointer<Avoidable> Hitter;
    int32_t Value;  // 0
};

class AIActionIJustGotHitDragRace : public AIAction
{
  public:
    AIActionIJustGotHitDragRace(int priority, float timeLimit, Avoidable *hitter);
    // Block "AIActionIJustGotHitDragRace": "AIAction", the hitter.
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "I just got hit (in a drag race)!"; }
    bool IsComplete(DrivingInformation *info) override;

    SafePointer<Avoidable> Hitter;
};

class AIActionAccidentRecovery : public AIAction
{
  public:
    AIActionAccidentRecovery(int priority, float timeLimit);
    // Block "AIActionAccidentRecovery": start stamp, reset requested, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Accident recovery"; }
    // Done once the reset was asked for, or with four wheels down upright.
    bool IsComplete(DrivingInformation *info) override;

    int32_t StartStamp;
    uint8_t ResetRequested;
};

class AIActionHitWallDragRace : public AIAction
{
  public:
    AIActionHitWallDragRace(int priority, float timeLimit);
    // Block "AIActionHitWallDragRace": "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "I just hit a wall (in a drag race)!"; }
    // Done when no contact of the car is with a wall.
    bool IsComplete(DrivingInformation *info) override;
};

class AIActionStopDriving : public AIAction
{
  public:
    AIActionStopDriving(int priority, float timeLimit);
    // Block "AIActionStopDriving": its value, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Stop driving"; }

    int32_t Value;  // 0
};

class AIActionPullOver : public AIAction
{
  public:
    // Replanned, away from the kerb when more than 2 m of road lie right of
    // the car; a stop time of -999.0 is none. Without driving information the
    // car counts as at the kerb.
    AIActionPullOver(int priority, float timeLimit, float stopTime, const DrivingInformation *info);
    // Block "AIActionPullOver": "AIAction", start stamp, replan stamp,
    // replanned, away from the kerb, stop time.
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Pull over"; }
    // Done once the car is under a traffic controller.
    bool IsComplete(DrivingInformation *info) override;

    int32_t StartStamp;
    int32_t ReplanStamp;
    uint8_t Replanned;
    uint8_t AwayFromKerb;
    float StopTime;
};

static const float PULL_OVER_NO_STOP_TIME = -999.0f;

// Where a contact point lies on the car: on a side within 95 % of its length, else in front or behind.
int ClassifyContact(const Collision *contact, const Car *car);
// Whether the car stays on its road segment, leaves it or heads against it
// rolling back; with checkAim a car leaving the road toward an aim point
// ahead of it counts as on it.
int CheckRoadPosition(const Car *car, bool checkAim);
// The room between the car's right side and the right edge of the segment.
float DistanceToRoadEdge(const DrivingInformation *info, const RoadSegment *segment);
// The n-th live contact of the car's collision body, null past the last.
Collision *GetCarContact(const Car *car, int n);
// Whether any live contact of the car's collision body is with a wall.
bool IsTouchingWall(const Car *car);
// The speed of the entry's car less a margin, held for the time to reach it (at least 0.1 s).
void FollowSpeed(AIAction *action, const NearbyCar &entry, const DrivingInformation *info, float less);
// The car's deceleration rolling free at a speed (m/s², 0 or below): its air
// drag and its tyres' rolling; 0 without a mass.
float GetCoastingDeceleration(const Car *car, float speed);
// The speed the car coasts down to in t seconds, held for t.
void CoastSpeed(AIAction *action, const Car *car, float t);
// A traffic car's reset: back at its controller's segment's reference point
// on its lane, heading its travel direction at its cruise speed, on the
// traffic mover, without a spawn fade. Nothing without a segment.
void PlaceTrafficCarOnLane(Car *car);
// The nearby entry of a car touching this one at the impact speed or more
// (racers only when asked), a human's car before others, then the one
// furthest ahead; null when none.
const NearbyCar *FindCarInContact(const DrivingInformation *info, float minimumImpactSpeed, bool racersOnly);
