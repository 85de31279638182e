#pragma once
// The base of the controllers of computer-driven cars: racers, drag racers
// and traffic. It owns the driver it is given, the goal that says what the
// car is out to do, the action it carries out now, and the driving
// information through which the goal and the actions see the car's route
// ahead, the cars near it and its driving choice.
#include "ai/actions/AIAction.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/controllers/NullController.h"
#include "base/Average.h"
#include "base/Timer.h"

#include <cstdint>

class AIGoal;
struct Player;

// Why a car stands (its controller's Stopped): a full stop commanded, or a
// traffic car held by a contact, which drives on once nothing touches it.
enum AIStopReason
{
    AI_STOP_NONE = 0,
    AI_STOP_COMMANDED = 1,
    AI_STOP_HELD_BY_CONTACT = 2,
};

class AICarController : public NullController
{
  public:
    AICarController(Car *owner, CarDriver *driver);
    // Destroys the goal, the current action and the two averages.
    ~AICarController() override;

    // The AI step of racers and drag racers (the derived controllers run
    // their own checks first): between thinks the current action is kept
    // up; at a think the driving information is refreshed, the action
    // chosen and applied and the mover picked by the distance to the
    // viewers. The traffic controller runs its own step.
    void Update(float dt) override = 0;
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
    // How far the car lies beyond its segment's edge, sideways to its travel
    // direction: negative while on the road, 0 without a segment.
    float GetDistanceOutsideRoad() override;
    // The road segment searched anew among the candidate roads.
    void ResnapRoadSegment(bool keepDirection) override;
    // Thinks spread again, driver errors, stop and finish cleared.
    void Restart() override;
    // Full physics for 5 s after a human's car struck this one (or when
    // forced), else the preferred mover; the belt mover without track under
    // the car.
    void ChooseMover(Car *other, bool force) override;
    // The base's scale; a scale set by hand switches catch-up off until reset.
    void SetPowerScale(float value) override;
    void ResetPowerScale() override;
    void OnWorldGeometryChanged(bool present) override;
    // From the driving information's nearby cars, when it lists both cars.
    bool GetNearbyGap(Car *other, int line, float *gap, float *lateral) override;
    // Asked of the goal; without one: none taken, none wanted, every choice
    // remembered.
    bool MustTakeConnection(RoadLink *connection) override;
    bool WantsConnection(RoadLink *connection) override;
    bool RemembersDecisions(RoadLink *connection) override;

    // The roads a resnap searches: the road-search mode (1 the racing line,
    // 2 the nearest traffic lane) and the candidates.
    virtual int GetRoadSearchMode() { return 1; }
    virtual int GetCandidateRoadCount() { return 0; }
    virtual int GetCandidateRoad(int) { return -1; }
    // The catch-up scale of the car, renewed at each applied action.
    virtual void UpdateCatchUp() {}
    // Whether the car may drive on at any route point however far off the road.
    virtual bool AcceptsAnyRoutePoint() { return false; }
    virtual void OnOffRoad() {}
    // The nitrous wish of a racer and its stops.
    virtual bool WantsNitrous(DrivingInformation *) { return false; }
    virtual bool NitrousRuleHolds() { return false; }
    virtual void OnNitrousStarted() {}
    virtual void OnNitrousStopped() {}
    virtual bool MayStopNitrous() { return true; }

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
    // More than the seconds since the last-event stamp, or never stamped.
    bool IsEventOlderThan(float seconds) const;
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

    // Routines of the step: aim 1 m straight ahead; a full stop; both and
    // the stop kept; physics suspended and the mover off, and back; the
    // table emptied after the step.
    void AimAhead();
    void CommandStop();
    void StopCar();
    void Park();
    void Unpark();
    void FinishStep();
    // Whether this car thinks in this step (the racers' turns, else the think timer).
    bool IsThinkDue();
    // The route ahead, the segment and the nearby table refreshed; false
    // when the car is off its route (or off every road).
    bool UpdateDrivingInformation();
    // The action's drive target handed over, catch-up, jitter, speed,
    // nitrous, then the target restarted.
    void ApplyAction();
    // Whether the car may drive on the cheap belt mover.
    bool CanUseBelt();
    // The speed jitter of a human's car under AI control with jitter on.
    void UpdateSpeedJitter();
    // The step between thinks.
    void StepBetweenThinks();
    // Junction decisions whose link left the route ahead are forgotten.
    void DropStaleDecisions();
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
    uint8_t ForceRebuild = 0;         // the next action update rebuilds its target from nothing; cleared each step
    float ThinkTimer;                 // s; starts at -(slot) x 0.1 / 22
    int32_t ThinkStamp = 0;           // world ticks of the last think
    float PullOverTime = 10000000.0f;
    uint8_t Stopped = 0;              // AI_STOP_*: a full stop, and why; cleared by Restart
    uint8_t Parked = 0;               // the car's physics is suspended
    uint8_t RacePositionCopy = 0;
    int32_t RacePositionCounter = 0;
    int32_t CatchUpStamp = 0;         // world ticks
    Timer SettleTimer;                // after the car left the belt mover
    Timer FullPhysicsTimer;           // after a human's car struck it
    Timer StuckCheckTimer;
    Average ProgressAverage;          // "Progress Average", 10 samples
    Average *DeltaLineSpeedAverage = nullptr;  // 5 samples; none for traffic
    uint8_t CatchUpEnabled = 1;
    Player *CatchUpReference = nullptr;
    int32_t RouteMark = 0;
    float DragStartDelay = 0.0f;      // s; 0 until drawn
    DrivingChoice LastChoice;         // the choice at the last think
    int32_t ZeroStamp = 0;            // saved, never set

  private:
    // Replaces the goal by a chase of the kind on the target.
    AIGoal *SetGoalChaseKind(int type, Car *target);
};

// A racer still racing (a racing record, no final place yet).
bool IsActiveRacer(const Car *car);

// The AI controller of a car under one (controller kinds 2 to 4), else null.
AICarController *GetAIController(const Car *car);
