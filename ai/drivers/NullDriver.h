#pragma once
// The driver of a car that nobody drives: it never changes its inputs, so
// they stay at whatever was last set from outside.
#include "control/CarDriver.h"

class NullDriver : public CarDriver
{
  public:
    void Update(float) override {}
    void ReleaseGear() override {}
    void SetSpeedCommand(float, float, float, bool) override {}
    void SetDriveTarget(const DriveTarget &) override {}
    void SetAimPoint(float, float) override {}
    int GetCarId() override { return -99999; }
};
