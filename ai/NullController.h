#pragma once
// The controller of a car that nothing drives (controller kind 0): parked or
// inert cars. Every operation does nothing; its driver, the null driver,
// never changes its inputs.
#include "ai/control/CarController.h"
#include "ai/control/CarDriver.h"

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

class NullController : public CarController
{
  public:
    explicit NullController(Car *owner);
    ~NullController() override;

    void Update(float) override {}
    void SetRoadSegment(RoadSegment *) override {}
    int GetLane() override { return -1; }
    void SetLane(int) override {}
    void *GetFuturePoints() override { return nullptr; }
    bool IsRacer() override { return false; }
    float GetDistanceOutsideRoad() override { return 0.0f; }
    void ResnapRoadSegment(bool) override {}
    void Restart() override {}
    bool MustTakeConnection(RoadLink *) override { return false; }
    bool WantsConnection(RoadLink *) override { return false; }
    void OnConnectionChosen(RoadLink *) override {}
    bool RemembersDecisions(RoadLink *) override { return false; }
    float GetLookAheadTime() override { return 0.0f; }
};

// STAND-IN: registers the controllers the AI has so far (kind 0); the controller issue registers all six.
void RegisterCarControllers();
