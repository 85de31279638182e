#pragma once
// The controller of a computer racer (controller kind 3) and, with its own
// driver, of a car in a drag race (kind 2). A racer drives with the AI
// driver, or with the drift driver in drift events.
#include "ai/controllers/AICarController.h"

struct RaceParameters;

class RaceCarController : public AICarController
{
  public:
    // A racer with the driver the race calls for.
    explicit RaceCarController(Car *owner);
    ~RaceCarController() override;

    bool IsRacer() override { return true; }
    // Block "RaceCarController": the block "AICarController", the car the
    // last failed chance was rolled on and when, the very-stuck timer and
    // average, the nitrous start, stop and straight-road stamps.
    void DoSnapshot(SnapshotStream *stream) override;
    // The drag start, the wait for the start, the mover, the checks for a
    // car that makes no progress, then the AI step.
    void Update(float dt) override;
    // Held until the start; a rolling start sets the car going at the
    // start speed with the rolling-start goal.
    void OnRaceStateChanged(int newState, int oldState) override;
    bool NeedsFullPhysics() override { return FullPhysicsTimer.IsSet(); }
    float GetLookAheadTime() override { return 3.0f; }
    int GetRoadSearchMode() override;
    int GetCandidateRoadCount() override;
    int GetCandidateRoad(int index) override;
    void UpdateCatchUp() override;
    void CreateDefaultGoal() override;
    float GetStuckFactor() override;
    bool WantsNitrous(DrivingInformation *info) override;
    bool NitrousRuleHolds() override;
    void OnNitrousStarted() override;
    void OnNitrousStopped() override;
    bool MayStopNitrous() override;
    // The catch-up scale the car's gap to a reference player gives (before
    // the race-time curve): 1 + strength x position term + gap term.
    float ComputeCatchUp(bool allowed);
    // The scale boosted by the reference player's rating (its second stage).
    float BoostCatchUp(float c);
    // The reference player: the only one, or of two the trailing one for a
    // car behind the middle of the field.
    Player *ChooseCatchUpReference();
    // The skill's chance (its tuning record's first field) to act on a car;
    // a car it failed on is let be for 1 s.
    bool RollChance(Car *other) override;
    // The action factory: a Just Drive for its type, the goal's choice for
    // AI_ACTION_CHOOSE (a Drive Traffic Lane without a goal), else an action
    // of the type asked.
    void CreateAction(AIAction **out, int type) override;

    // The start: the road position found anew (roads holding the car first,
    // then any); the start on a route of the track (a road of the network,
    // from its segment nearest the car, in the car's lane); or a lane found
    // alone (the two drag lanes, left first, when asked; a fresh search when
    // the car has no segment).
    void ResolveRoadPosition();
    bool StartOnRoute(int route);
    void FindStartLane(bool dragLanes);

    Car *RememberedCar = nullptr;   // the car the last failed chance was rolled on
    int32_t RememberedStamp = 0;    // world ticks
    Timer VeryStuckTimer;
    Average VeryStuckAverage;       // "Very Stuck Progress Average", 5 samples
    int32_t NitrousStartStamp = 0;  // world ticks
    int32_t NitrousStopStamp = 0;
    int32_t StraightRoadStamp = 0;

  protected:
    // A racer with the given driver (the drag controller's own).
    RaceCarController(Car *owner, CarDriver *driver);
};

// The position beyond which a racer compares itself with the trailing of
// two players: half the racers, one more when the leading player is within
// that, one more again when the trailing one is within the result.
int CatchUpPivot(int racers, int leadPosition, int trailPosition);

// The byte offsets in the AI tuning table of the gap graphs (skill 0 and
// skill 9) a race's catch-up reads: the short-track pair, else the pair of
// the race's lap class (4 laps or more, not point to point) and variant.
void GetCatchUpGapGraphs(const RaceParameters &race, int lapCount, int *skill0, int *skill9);

// Whether a racer of the current race drives with the AI driver: in drag
// races, or when no drift switch is set.
bool RacerUsesAIDriver();
