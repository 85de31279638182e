// An AI controller whose junction answers, line and racer flag a route test
// sets, put in a test car's place for the test's length.
#pragma once

#include "ai/controllers/AICarController.h"
#include "ai/drivers/NullDriver.h"
#include "race/world/Car.h"

namespace aitest
{

class RouteTestController : public AICarController
{
  public:
    explicit RouteTestController(Car *owner) : AICarController(owner, new NullDriver) {}
    void Update(float) override {}

    bool IsRacer() override { return Racer; }
    int GetLane() override { return Line; }
    bool MustTakeConnection(RoadLink *) override { return Must; }
    bool WantsConnection(RoadLink *) override
    {
        Asked++;
        return Wants;
    }
    void OnConnectionChosen(RoadLink *) override { Chosen++; }
    bool RemembersDecisions(RoadLink *) override { return Remembers; }
    float GetLookAheadTime() override { return 2.0f; }

    bool Racer = false, Must = false, Wants = false, Remembers = true;
    int Line = 0;
    int Asked = 0, Chosen = 0;
};

// Puts the controller in the car's place and the car's own back at the end.
class SwappedController
{
  public:
    SwappedController(Car *car, CarController *controller) : mCar(car), mOwn(car->Controller)
    {
        car->Controller = controller;
    }
    ~SwappedController() { mCar->Controller = mOwn; }
    SwappedController(const SwappedController &) = delete;
    SwappedController &operator=(const SwappedController &) = delete;

  private:
    Car *mCar;
    CarController *mOwn;
};

} // namespace aitest
