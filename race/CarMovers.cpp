// How a car chooses and replaces its controller and its mover.
#include "ai/control/CarController.h"
#include "ai/control/CarDriver.h"
#include "ai/control/CarMover.h"
#include "base/core/PrintChannels.h"
#include "physics/NullMover.h"
#include "physics/collision/CollisionBody.h"
#include "race/Car.h"
#include "race/CarControllerTable.h"
#include "race/RaceParameters.h"
#include "race/World.h"

// The new controller is made before the old one goes, so that a car always
// has one; a kind nobody registered leaves the car as it was.
bool Car::SetController(int kind)
{
    if (kind < 0 || kind >= NUM_CONTROLLER_KINDS) return false;
    CarController *old = Controller;
    CarController *made = MakeCarController(kind, this);
    if (made == nullptr)
    {
        SysPrintAlert("Car %d: no controller of kind %d\n", CarId, kind);
        return false;
    }
    ControllerKind = kind;
    Controller = made;
    delete old;
    Driver = Controller->Driver;
    if (Mover != nullptr) Mover->Driver = Driver;
    TheCarSlotTables.SetController(Slot, ControllerKind, Controller, Driver);
    return true;
}

// Movers other than the null mover arrive with the physics; until then every
// kind moves the car as the null mover does, under its own kind.
static CarMover *MakeMover(int, CarState *body)
{
    return new NullMover(body);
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
    Mover = MakeMover(kind, &Body);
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

// Movers with behaviours take their state from the body; none exists yet,
// and the others keep nothing of their own.
void Car::SyncMoverFromBody() {}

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
