#pragma once
// STAND-IN: steers straight and leaves the pedals to its controller; the AI driver issue steers along the drive target with its PID controllers.
// The AI's driver: it follows the drive target its controller hands it.
#include "control/CarDriver.h"

class Car;

class PsychoDriver : public CarDriver
{
  public:
    explicit PsychoDriver(Car *car) : TheCar(car) {}

    void Update(float) override { Steering = 0; }
    // Block "PsychoDriver" around the block "CarDriver".
    void DoSnapshot(SnapshotStream *stream) override;
    void ReleaseGear() override { GearRequest = -1; }
    void SetSpeedCommand(float, float, float, bool) override {}
    int GetCarId() override;

    Car *TheCar;
};
