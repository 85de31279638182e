#pragma once
// STAND-IN: the dyno rollers of the dyno run replace this; until then no roller stands above the ground and a run only counts its steps.
#include "base/bVector.h"

#include <cstdint>

class Car;

class DynoManager
{
  public:
    DynoManager() : TheCar(nullptr) {}
    explicit DynoManager(Car *car) : TheCar(car) {}
    // The largest height of the rollers' surfaces above the ground at a
    // point, never below 0.
    float GetRollerHeight(const bVector3 &) const { return 0.0f; }
    void Update(float) { Steps++; }

    Car *TheCar;
    int32_t Steps = 0;
};
