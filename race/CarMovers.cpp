// How a car chooses and replaces its controller and its mover.
#include "ai/control/CarController.h"
#include "ai/control/CarDriver.h"
#include "ai/control/CarMover.h"
#include "base/core/PrintChannels.h"
#include "physics/NullMover.h"
#include "physics/PhysicsMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/Car.h"
#include "race/CarControllerTable.h"
#include "race/RaceParameters.h"
#include "race/World.h"

// The new controller is made before the old one goes. A kind outside the
// table changes nothing; a controller that cannot be made leaves the car
// without one (the world's steps pass it by and its mover reads no inputs),
// and the failure is printed.
bool Car::SetController(int kind)
{
    if (kind < 0 || kind >= NUM_CONTROLLER_KINDS) return false;
    CarController *old = Controller;
    CarController *made = MakeCarController(kind, this);
    if (made == nullptr) SysPrintAlert("Car %d: no controller of kind %d\n", CarId, kind);
    ControllerKind = kind;
    Controller = made;
    delete old;
    Driver = Controller != nullptr ? Controller->Driver : nullptr;
    if (Mover != nullptr) Mover->Driver = Driver;
    TheCarSlotTables.SetController(Slot, ControllerKind, Controller, Driver);
    return Controller != nullptr;
}

// The physics mover for kind 1. The light, traffic, belt and scripted movers
// are not here yet: those kinds move the car as the null mover does, under
// their own kind.
static CarMover *MakeMover(Car *car, int *kind)
{
    if (*kind == MOVER_KIND_PHYSICS)
    {
        PhysicsMover *physics = PhysicsMover::Create(car->Tuning, car->CarType, car->Driver, car);
        if (physics != nullptr)
        {
            physics->gripFactor = car->GripFactor;
            return physics;
        }
        // The pools are sized for the race: a car that finds them empty does not move.
        *kind = MOVER_KIND_NONE;
    }
    return new NullMover(&car->Body);
}

void Car::SetMover(int kind)
{
    if (kind < 0 || kind >= NUM_MOVER_KINDS || (kind == MoverKind && Mover != nullptr)) return;
    delete Mover;
    Mover = nullptr;
    MoverKind = MOVER_KIND_NONE;
    TheCarSlotTables.SetMover(Slot, MOVER_KIND_NONE, nullptr);
    if (InSection == 0 && kind != MOVER_KIND_NONE && kind != MOVER_KIND_BELT)
        kind = ControllerKind == CONTROLLER_KIND_REAL ? MOVER_KIND_NONE : MOVER_KIND_BELT;
    Mover = MakeMover(this, &kind);
    if (CarBody != nullptr) CarBody->HasPhysics = kind == MOVER_KIND_PHYSICS || kind == MOVER_KIND_MELLOW ? 1 : 0;
    MoverKind = kind;
    if (CarBody != nullptr) CarBody->RefreshPhysicsLinks();
    Mover->Driver = Driver;
    TheCarSlotTables.SetMover(Slot, MoverKind, Mover);
}

int Car::ChooseMoverKind() const
{
    if (ControllerKind == CONTROLLER_KIND_TRAFFIC) return MOVER_KIND_TRAFFIC;
    if (IsHuman()) return IsRemote() ? MOVER_KIND_MELLOW : MOVER_KIND_PHYSICS;
    if (IsRemote()) return MOVER_KIND_MELLOW;
    const bool fullPhysics = Controller != nullptr && Controller->NeedsFullPhysics();
    if (fullPhysics || TheRaceParameters.DragRace || TheRaceParameters.DriftTypeRace) return MOVER_KIND_PHYSICS;
    if (ControllerKind == CONTROLLER_KIND_RACE_CAR || ControllerKind == CONTROLLER_KIND_ONLINE)
        return MOVER_KIND_MELLOW;
    return MOVER_KIND_NONE;
}

bool Car::IsAtRest() const
{
    return (MoverKind == MOVER_KIND_PHYSICS || MoverKind == MOVER_KIND_MELLOW) && Mover != nullptr &&
           Mover->GetRestState() == 2;
}

// Movers with behaviours take their state from the body; the others keep
// nothing of their own.
void Car::SyncMoverFromBody()
{
    if (MoverKind == MOVER_KIND_PHYSICS && Mover != nullptr) static_cast<PhysicsMover *>(Mover)->SyncFromCarState();
}

void Car::RequestPhysicsMover(Car *otherCar)
{
    if (Controller != nullptr)
    {
        Controller->ChooseMover(otherCar, false);
        return;
    }
    if (MoverKind != MOVER_KIND_PHYSICS && MoverKind != MOVER_KIND_MELLOW)
        SetMover(PlayerOwner != nullptr ? MOVER_KIND_PHYSICS : MOVER_KIND_MELLOW);
}
