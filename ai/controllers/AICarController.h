#pragma once
// STAND-IN: commands nothing, so its driver holds the car braked where it stands; the AI controller issue gives it its thinks and its road tracking.
// The base of the controllers of computer-driven cars: racers, drag racers
// and traffic. It owns the driver it is given, the goal that says what the
// car is out to do, the action it carries out now, and the driving
// information through which the goal and the actions see the car's route
// ahead, the cars near it and its driving choice.
#include "ai/actions/AIAction.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/controllers/NullController.h"
#include "base/Timer.h"

#include <cstdint>

class AIGoal;

class AICarController : public NullController
{
  public:
    AICarController(Car *owner, CarDriver *driver);
    // Destroys the goal and the current action.
    ~AICarController() override;

    // Commands nothing: the driver, told no speed, holds the car braked.
    void Update(float) override {}
    // Block "AICarController": the block "CarController", the driving
    // information's block, the requested action type, the previous road
    // (16 bits), the goal, the action, the speed offset and its stamp, the
    // noted connection, the connection timer, the last-event stamp, the last
    // catch-up scale, the speed jitter and its stamp.
    void DoSnapshot(SnapshotStream *stream) override;
    // The old segment's road becomes the previous road.
    void SetRoadSegment(RoadSegment *segment) override;
    // The line of the current driving choice; a line set is eased onto from
    // offset 0.
    int GetLane() override { return DrivingInfo.Choice.Line; }
    void SetLane(int lane) override { DrivingInfo.Choice.SetLine(lane); }
    void *GetFuturePoints() override { return &DrivingInfo.Points; }
    // From the driving information's nearby cars, when it lists both cars.
    bool GetNearbyGap(Car *other, int line, float *gap, float *lateral) override;
    // Asked of the goal; without one: none taken, none wanted, every choice
    // remembered.
    bool MustTakeConnection(RoadLink *connection) override;
    bool WantsConnection(RoadLink *connection) override;
    bool RemembersDecisions(RoadLink *connection) override;

    // The skill of the car's driver: 0..9 index the AI tuning records; -2
    // and -1 are special.
    virtual int GetSkill();
    // The highest speed the controller lets its car drive (m/s).
    virtual float GetSpeedLimit() { return 1000.0f; }
    // Whether the goal pursues that car.
    bool IsGoalTarget(const Car *car) const;
    // The goal the controller gives itself when it has none.
    virtual void CreateDefaultGoal() {}
    // Whether the car keeps to the alternate road list (cross traffic).
    virtual bool UsesAlternateRoads() { return false; }
    // Whether the last event (the last Get Unstuck a goal made) is old
    // enough for another: more than 6 s ago.
    virtual bool IsEventOld();
    // The least time (s) a Get Unstuck reverses before it may end.
    virtual float GetStuckFactor() { return 1.3f; }
    // Whether the car may act on another car now (pass it, avoid it): always
    // here; racers roll their skill's chance.
    virtual bool RollChance(Car *) { return true; }
    // Makes an action of a type (priority 0, no time limit) into out; type
    // AI_ACTION_CHOOSE asks the goal for its choice given the current
    // action. Nothing here: the racers' controllers make them.
    virtual void CreateAction(AIAction **, int) {}
    // The action choice of a think: the current action's status taken
    // afresh; an ended one (or none) is dropped and the next one made by
    // CreateAction(AI_ACTION_CHOOSE); otherwise a requested type is made in
    // its place, or the goal's candidate replaces it only with a strictly
    // higher priority. Then StartAction.
    void ChooseAction();
    // Runs the action's update with the driving information.
    virtual void StartAction(AIAction *action);
    // Whether a turn through an intersection is the one the controller's
    // approach to it calls for (traffic lanes at a turn link).
    virtual bool MatchesIntersectionTurn(RoadLink *) { return true; }
    // The animation on the route ahead that the car keeps clear of: none
    // until animations cross the roads.
    bool GetAnimationPoint(float *) const { return false; }
    void ClearAnimationRecord() {}

    // The goal setters; each ends by matching the road-following mode to
    // the new goal. A full goal pool leaves the controller without a goal.
    // Drops the goal (its remove call first) and the current action (its
    // end call first).
    void ClearGoal();
    // Kinds 1, 2, 3, 5, 7, 8 and 11 by number; any other gives "Be ambient
    // traffic car".
    AIGoal *SetGoal(int type);
    AIGoal *SetGoalPark();
    AIGoal *SetGoalRollingStart(float startSpeed);
    // A goal of the same kind only changes its target.
    AIGoal *SetGoalChase(Car *target);
    AIGoal *SetGoalGetAwayFrom(Car *target);
    // A pursuit already held is retargeted, and so is a drive-at-offset
    // action it runs.
    AIGoal *SetGoalOffsetPursuit(Car *target, float distance, float sideOffset, float seconds);
    // The road-following mode in force (by the current line) is switched to
    // the goal's: free routes on the racing line, or the nearest traffic lane.
    void ApplyRouteMode();

    DrivingInformation DrivingInfo;
    int32_t PreviousRoad = -1;        // the road of the segment the last SetRoadSegment replaced
    int32_t RequestedActionType = AI_ACTION_CHOOSE;  // another type is made at the next think
    AIAction *CurrentAction = nullptr;  // owned, null when none
    AIGoal *Goal = nullptr;           // owned, null when none
    float SpeedOffset = 0.0f;         // m along the route, drawn by the race speed
    int32_t SpeedOffsetStamp = 0;     // world ticks
    int32_t LastEventStamp = 0;       // world ticks
    int32_t NotedConnection = -1;     // a link whose lane speed the car keeps to; -1 none
    Timer ConnectionTimer;            // runs after a noted link was passed
    float LastCatchUpScale = 1.0f;
    uint8_t Finished = 0;             // the car reached the end of its route
    float SpeedJitter = 1.0f;
    int32_t SpeedJitterStamp = 0;     // world ticks
    uint8_t ForceRebuild = 0;         // the next action update rebuilds its target from nothing

  private:
    // Replaces the goal by a chase of the kind on the target.
    AIGoal *SetGoalChaseKind(int type, Car *target);
};

// The AI controller of a car under one (controller kinds 2 to 4), else null.
AICarController *GetAIController(const Car *car);
