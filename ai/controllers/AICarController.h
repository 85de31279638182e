#pragma once
// STAND-IN: its step holds its car braked where it stands; the AI controller issue gives it its thinks, actions and road tracking.
// The base of the controllers of computer-driven cars: racers, drag racers
// and traffic. It owns the driver it is given, the goal that says what the
// car is out to do, and the driving information through which the goal and
// the actions see the car's route ahead and its surroundings.
#include "ai/actions/DrivingInformation.h"
#include "ai/controllers/NullController.h"
#include "base/Timer.h"

#include <cstdint>

class AIGoal;

// The requested action type by which the goal chooses the next action.
static const int AI_REQUEST_GOAL_CHOICE = 22;

class AICarController : public NullController
{
  public:
    AICarController(Car *owner, CarDriver *driver);
    // Destroys the goal.
    ~AICarController() override;

    // Holds the car: no gas, full brake.
    void Update(float dt) override;
    // Block "AICarController": the block "CarController", the requested
    // action type, the previous road (16 bits), the goal, the speed offset and its stamp, the noted
    // connection, the connection timer, the last-event stamp, the last
    // catch-up scale, the speed jitter and its stamp.
    void DoSnapshot(SnapshotStream *stream) override;
    // The line of the current driving choice; a line set is eased onto from
    // offset 0.
    // The old segment's road becomes the previous road.
    void SetRoadSegment(RoadSegment *segment) override;
    int GetLane() override { return DrivingInfo.Choice.Line; }
    void SetLane(int lane) override { DrivingInfo.Choice.SetLine(lane); }
    void *GetFuturePoints() override { return &DrivingInfo.Points; }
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
    bool IsGoalTarget(const Car *car);
    // The goal the controller gives itself when it has none.
    virtual void CreateDefaultGoal() {}
    // Whether a turn through an intersection is the one the controller's
    // approach to it calls for (traffic lanes at a turn link).
    virtual bool MatchesIntersectionTurn(RoadLink *) { return true; }

    // The goal setters; each ends by matching the road-following mode to
    // the new goal. A full goal pool leaves the controller without a goal.
    // Drops the goal (its remove call first) and the current action.
    void ClearGoal();
    // Kinds 1, 2, 3, 5, 7, 8 and 11 by number; any other gives "Be ambient
    // traffic car".
    AIGoal *SetGoal(int type);
    AIGoal *SetGoalPark();
    AIGoal *SetGoalRollingStart(float startSpeed);
    // A goal of the same kind only changes its target.
    AIGoal *SetGoalChase(Car *target);
    AIGoal *SetGoalGetAwayFrom(Car *target);
    AIGoal *SetGoalOffsetPursuit(Car *target, float distance, float sideOffset, float seconds);
    // The road-following mode in force (by the current line) is switched to
    // the goal's: free routes on the racing line, or the nearest traffic lane.
    void ApplyRouteMode();

    DrivingInformation DrivingInfo;
    int32_t PreviousRoad = -1;        // the road of the segment the last SetRoadSegment replaced
    int32_t RequestedActionType = AI_REQUEST_GOAL_CHOICE;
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

  private:
    // Replaces the goal by a chase of the kind on the target.
    AIGoal *SetGoalChaseKind(int type, Car *target);
};

// The AI controller of a car under one (controller kinds 2 to 4), else null.
AICarController *GetAIController(const Car *car);
