#pragma once
// Drift scoring: in drift races each racer's drift is measured every frame,
// turned into a drift level from 1 to 5 and a rate built from the angle and
// speed, the wheels, the difficulty, a tandem partner and nearby traffic, and
// the drift moment (slot 0 of the racer's style points) is triggered with it.
#include <cstdint>

class Car;
class StylePointAccumulator;
struct RacingCar;

enum
{
    DRIFT_MAX_LEVEL = 5,
};

class DriftManager
{
  public:
    DriftManager();
    // Binds a racer and sets up from its car (the racing-car record makes it at the first update).
    explicit DriftManager(RacingCar *racer);
    void Init(RacingCar *racer);
    void Update(float dt);
    void OnCarReset();

    float DriftRate();
    int UpdateLevel();
    float WheelFactor();
    float CrashImpact();
    float TandemFactor();
    float ProximityMultiplier();

    StylePointAccumulator *Moments;
    RacingCar *Racer;
    Car *TheCar;
    int32_t Class;
    Car *Partner;
    uint8_t CrashFlag;
    uint8_t Dropping;
    uint8_t Slowing;
    float WheelFactorValue;
    int32_t Level;
    int32_t Target;
    int32_t LevelTimer;       // ticks; 0 not running
    int32_t WrongWayTimer;    // ticks; 0 not running
    float WrongWayCountdown;
    float FurthestProgress;
    float Rate;
    float DifficultyFactor;
    float ProximityFactor;
    int32_t PraiseIndex;
    float PeakSlip;
};

// The drift level's target points by class (0..3) and level (1..4).
int GetDriftLevelTarget(int carClass, int level);
