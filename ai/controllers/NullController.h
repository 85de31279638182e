#pragma once
// The controller of a parked or inert car (controller kind 0): every
// operation does nothing; its driver is the null driver.
#include "control/CarController.h"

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

  protected:
    // A controller that does nothing but drives with the given driver (owned).
    NullController(Car *owner, CarDriver *driver);
};
