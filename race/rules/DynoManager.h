#pragma once
// The dyno of the performance-tuning mode: four rollers under the car's
// wheels that spin with them, and the automated run that shifts up to gear
// index 4 and sweeps the engine to its maximum revs while the tuning screens
// draw their charts.
#include "base/Average.h"
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class Car;
struct WorldModel;

enum
{
    DYNO_STATE_IDLE = 0,
    DYNO_STATE_SHIFTING = 1,
    DYNO_STATE_SWEEP = 2,
    DYNO_STATE_BRAKING = 3,
    DYNO_STATE_FINISHED = 4,
};

struct DynoRoller
{
    WorldModel *Model;
    bVector3 Position;   // centre of the roller's axis
    bMatrix4 Base;       // the car's body matrix at placement
    float Angle;         // radians
};

class DynoManager
{
  public:
    DynoManager();
    // Builds the rollers and places them under the car.
    explicit DynoManager(Car *car);
    ~DynoManager();
    DynoManager(const DynoManager &) = delete;
    DynoManager &operator=(const DynoManager &) = delete;

    void PlaceRollers(Car *car);
    void StartRun();
    void StopRun(bool immediately);
    // 0..1: how far the sweep has taken the revs towards the maximum.
    float GetSweepProgress() const;
    void Update(float dt);
    // The largest height of the rollers' surfaces above the ground at a
    // point, never below 0.
    float GetRollerHeight(const bVector3 &p) const;
    // Puts each roller's turned matrix into its model for drawing.
    void RenderRollers(const void *view);
    // The radius of the rollers (their model's bounding sphere).
    float GetRollerRadius(int roller) const;

    Car *TheCar;
    int32_t State;
    int32_t TargetGear;
    Average RpmAverage;
    DynoRoller Rollers[4];
};

// The roller height under a point for the car standing on the dyno; 0 for any other car.
float GetDynoRollerHeight(const Car *car, const bVector3 &p);
