#pragma once
// The actions with which AI racers race: Just Drive (follow the racing
// line), Pass, Block, Draft, Drive at offset and Rolling roadblock (hold a
// place beside a target car) and Rolling start; with their fields, end tests
// and snapshot blocks, and the tests that find a car to pass or to block.
#include "ai/actions/AIAction.h"
#include "ai/actions/DrivingChoice.h"
#include "race/world/Avoidable.h"

class Car;
struct NearbyCar;

class AIActionPass : public AIAction
{
  public:
    // Retargeted now.
    AIActionPass(int priority, float timeLimit, Avoidable *target);
    // Block "AIActionPass": retarget stamp, the target, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Pass"; }
    // Looks again for a car to pass when the target is not the car furthest
    // ahead (a new one is taken with its choice); then, 3 s after the last
    // retarget, done when the target has gone from the table or this car
    // leads it by 10 m and both half-lengths.
    bool IsComplete(DrivingInformation *info) override;
    // Given up when the target has gone from the table; else, 3 s after the
    // retarget, when it is more than 10 m ahead and cannot be caught.
    bool ShouldAbandon(DrivingInformation *info) override;

    SafePointer<Avoidable> Target;
    int32_t RetargetStamp;
};

class AIActionDraft : public AIAction
{
  public:
    AIActionDraft(int priority, float timeLimit);
    // Block "AIActionDraft": "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    // Does nothing.
    bool Update(DrivingInformation *) override { return false; }
};

class AIActionBlock : public AIAction
{
  public:
    AIActionBlock(int priority, float timeLimit, Avoidable *target);
    // Block "AIActionBlock": the target, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    bool UpdatesEveryFrame() override { return true; }
    const char *GetName() override { return "Block"; }
    // Looks for the car to block again: none ends the block, another becomes the target.
    bool IsComplete(DrivingInformation *info) override;
    // Given up once the blocked car has drawn level.
    bool ShouldAbandon(DrivingInformation *info) override;

    SafePointer<Avoidable> Target;
};

class AIActionJustDrive : public AIAction
{
  public:
    AIActionJustDrive(int priority, float timeLimit);
    // Block "AIActionJustDrive": "AIAction", then its value.
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Just Drive"; }

    int32_t Value;  // stays 0
};

class AIActionDriveAtOffset : public AIAction
{
  public:
    AIActionDriveAtOffset(int priority, float timeLimit, Car *target, float along, float lateral);
    // Block "AIActionDriveAtOffset": the target car, the two offsets, the
    // engaged state, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    bool UpdatesEveryFrame() override { return true; }
    const char *GetName() override { return "Drive at offset"; }
    bool IsTimeUp(DrivingInformation *) override { return false; }

    Car *TargetCar;
    float AlongOffset;
    float LateralOffset;
    int32_t Engaged;  // 0 or 1
};

class AIActionRollingRoadblock : public AIAction
{
  public:
    AIActionRollingRoadblock(int priority, float timeLimit, Car *target, float lateral, float margin);
    // Block "AIActionRollingRoadblock": the target car, the lateral offset,
    // the speed margin, then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    bool UpdatesEveryFrame() override { return true; }
    const char *GetName() override { return "Rolling roadblock"; }
    bool IsTimeUp(DrivingInformation *) override { return false; }

    Car *TargetCar;
    float LateralOffset;
    float SpeedMargin;
};

class AIActionRollingStart : public AIAction
{
  public:
    AIActionRollingStart(int priority, float timeLimit);
    // Block "AIActionRollingStart": the held offset, whether it was taken,
    // then "AIAction".
    void DoSnapshot(SnapshotStream *stream) override;
    bool Update(DrivingInformation *info) override;
    const char *GetName() override { return "Rolling start"; }
    bool IsTimeUp(DrivingInformation *) override { return false; }

    float HeldOffset;
    uint8_t OffsetTaken;
};

// The track lets passing, avoiding and the hit test ignore the start hold.
bool TrackSkipsStartHold();
// Nitrous for an AI racer whose boost does not run, when its controller wants it.
void DecideNitrous(AIAction *action, DrivingInformation *info);
// Back to the racing line when the cars ahead are far enough in time and
// the path there is clear; else the choice's own target.
void JustDriveSteering(AIAction *action, DrivingInformation *info);
// The car ahead to pass with the choice that passes it (100), or -1.
int FindCarToPass(DrivingInformation *info, Avoidable **car, DrivingChoice *choice);
// The racer coming from behind to block, with the block's priority, or -1.
int FindCarToBlock(DrivingInformation *info, Avoidable **car);

// A car reference in an action's block: the car's id as 4 bytes, -1 none.
void SnapshotActionCarRef(SnapshotStream *stream, Car **car);
// A weak reference in an action's block: block "SafePointer<Avoidable>" with
// the avoidable's id byte (0 none); reading links it to that avoidable again.
void SnapshotSafePointer(SnapshotStream *stream, SafePointer<Avoidable> *pointer);
