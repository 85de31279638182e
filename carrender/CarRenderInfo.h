#pragma once
// Per-car render data built from a RideInfo: what the car renderer draws a car from. Cars of
// the world own one each; the garage and shops draw DrawableCars.
#include "cars/ride/RideInfo.h"

class CarRenderInfo
{
  public:
    CarRenderInfo(const RideInfo *ride, void *car);

    const RideInfo &GetRide() const { return Ride; }
    void *GetCar() const { return Car; }
    // Picks up changed part damage levels of the car.
    void UpdateDamage() { DamageUpdates++; }
    int GetDamageUpdates() const { return DamageUpdates; }

  private:
    RideInfo Ride;
    void *Car;
    int DamageUpdates;
};

// Allocates render data (allocation name "CarRenderInfo") for a ride and a car (or none).
CarRenderInfo *CreateCarRenderInfo(const RideInfo *ride, void *car);
void DestroyCarRenderInfo(CarRenderInfo *info);

// A car drawn outside the race (garage, shops) from a copy of a ride.
class DrawableCar
{
  public:
    DrawableCar() : RenderInfo(nullptr) {}
    ~DrawableCar() { DestroyCarRenderInfo(RenderInfo); }
    DrawableCar(const DrawableCar &) = delete;
    DrawableCar &operator=(const DrawableCar &) = delete;

    // Replaces the render data by data built from a copy of the ride; nothing for a null ride.
    void SetRideInfo(const RideInfo *ride);
    CarRenderInfo *GetRenderInfo() const { return RenderInfo; }

  private:
    CarRenderInfo *RenderInfo;
};
