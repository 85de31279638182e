#pragma once
// The mover of a car that does not move (mover kind 0, "NO_MOVEMENT"): each
// step only refreshes the body's derived state. Null movers come from the
// "NullMoverSlotPool" and go back to it.
#include "control/CarMover.h"

#include <cstddef>

struct CarState;

// The simple pooled mover: its step runs the body's update and returns dt.
class SimpleMover : public CarMover
{
  public:
    explicit SimpleMover(CarState *body) : Body(body) {}
    float Update(float dt) override;
    bool NeedsTrackSection() override { return false; }
    int GetRestState() override { return 0; }

    CarState *Body;
};

class NullMover : public SimpleMover
{
  public:
    explicit NullMover(CarState *body) : SimpleMover(body) {}

    // Slots of "NullMoverSlotPool", one of the behaviour pools. Outside a
    // world, or should the pool run dry, the mover comes from the heap: a car
    // must always have a mover.
    static void *operator new(size_t size);
    static void operator delete(void *slot);
};

// Slots of "NullMoverSlotPool" in use.
int CountNullMoversInUse();
