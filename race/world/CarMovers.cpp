// How a car chooses and replaces its controller and its mover.
#include "control/CarController.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/core/PrintChannels.h"
#include "cars/ride/RideInfo.h"
#include "physics/movers/TrafficMover.h"
#include "physics/movers/BeltMover.h"
#include "physics/movers/MellowMover.h"
#include "physics/movers/NISMover.h"
#include "physics/movers/NullMover.h"
#include "physics/PhysicsLinks.h"
#include "performance/CarPerformance.h"
#include "performance/TuningRecord.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/RaceLinks.h"
#include "race/world/Car.h"
#include "race/world/CarControllerTable.h"
#include "race/world/CarMoverLinks.h"
#include "race/rules/DynoManager.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"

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

// The movers of kinds 1 to 5.
static CarMover *MakeMover(Car *car, int *kind)
{
    CarMover *made = nullptr;
    switch (*kind)
    {
    case MOVER_KIND_PHYSICS:
    {
        PhysicsMover *physics = PhysicsMover::Create(car->Tuning, car->CarType, car->Driver, car);
        if (physics != nullptr) physics->gripFactor = car->GripFactor;
        made = physics;
        break;
    }
    case MOVER_KIND_MELLOW:
        made = MellowMover::Create(car->Tuning, car->Driver, car);
        break;
    case MOVER_KIND_TRAFFIC:
        made = new TrafficMover(car, &car->Body, car->Tuning);
        break;
    case MOVER_KIND_BELT:
        if (car->Tuning != nullptr) made = new BeltMover(car, car->Tuning, car->Driver);
        break;
    case MOVER_KIND_NIS:
        made = NISMover::Create(car->Tuning, car->Driver, car);
        break;
    default:
        return new NullMover(&car->Body);
    }
    if (made != nullptr) return made;
    // The pools are sized for the race: a car that finds them empty does not move.
    *kind = MOVER_KIND_NONE;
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

void Car::ReturnFromScene()
{
    if (SceneReturnControllerKind >= 0)
    {
        SetController(SceneReturnControllerKind);
        SceneReturnControllerKind = -1;
    }
    SetMover(ChooseMoverKind());
    if (CarBody != nullptr) CarBody->Resume(false);
}

void ReattachCarsToRoad()
{
    if (TheWorld == nullptr) return;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        Car *car = TheWorld->Cars[i];
        const float threshold = car->RoadPosition.Threshold;
        car->RoadPosition.Threshold = 0.0f;
        car->RoadPosition.UpdateFresh(bVector2(car->Body.position.x, car->Body.position.y));
        car->RoadPosition.Threshold = threshold;
        if (car->GetDriverKind() == DRIVER_KIND_RACER) gRaceAILinks.ResolveStartRoadPosition(car);
    }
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
    if (Mover == nullptr) return;
    if (MoverKind == MOVER_KIND_PHYSICS)
        static_cast<PhysicsMover *>(Mover)->SyncFromCarState();
    else if (MoverKind == MOVER_KIND_MELLOW || MoverKind == MOVER_KIND_NIS)
        static_cast<MellowMover *>(Mover)->SyncFromCarState();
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

// The net forward drive per unit mass at a speed: the force curve of the
// car's performance less the air's drag (lowered by the slipstream), held to
// the drag at the curve's top speed, and the pull of the slope along the
// belt's path or along the car's motion.
float Car::GetNetDriveForce(float speed)
{
    const float s = speed / (CatchUpScale > 0.0f ? CatchUpScale : 1.0f);
    CarPerformance *performance = Ride != nullptr ? &Ride->GetPerformance() : nullptr;
    float drive = performance != nullptr ? performance->GetForceCurve().GetValue(s) : 0.0f;
    const float mass = Tuning != nullptr ? Tuning->Body.Mass : 0.0f;
    const float drafting = bMin(SlipstreamFactor, 0.9f);
    const float drag = mass > 0.0f ? (1.0f - drafting) * Tuning->Aero.DragCoefficient * s * s / mass : 0.0f;
    const float cap = performance != nullptr ? performance->GetCurveTopSpeed() : 0.0f;
    if (cap > 0.0f && s >= cap && drive > drag) drive = drag;
    bVector3 along(0, 0, 0);
    if (MoverKind == MOVER_KIND_BELT && Mover != nullptr)
        along = static_cast<BeltMover *>(Mover)->GetPathTangent();
    else
    {
        const bVector3 sum = Body.velocity + GetForwardVector();
        if (bLength(sum) > 0.0f) bNormalize(&along, sum);
    }
    return drive - drag - 9.8f * along.z;
}

// What the light, scripted-scene and belt movers ask of their car.
static bool RemoteLink(Car *car)
{
    return car->IsRemote();
}
static bool AnyInputLink(Car *car)
{
    return car->HasAnyInput();
}
static int MoverKindLink(Car *car)
{
    return car->MoverKind;
}
static CarMover *MoverLink(Car *car)
{
    return car->Mover;
}
static void TeleportLink(Car *car, const bVector3 &position, int heading)
{
    car->Teleport(position, 0.0f, heading, false);
}
static float RollerHeightLink(Car *car, const bVector3 &point)
{
    return GetDynoRollerHeight(car, point);
}
static float DriveForceLink(Car *car, float speed)
{
    return car->GetNetDriveForce(speed);
}
static void AirborneTimerLink(Car *car, int32_t ticks)
{
    if (car->Controller != nullptr) car->Controller->AirborneTimer = ticks;
}
static void BodyOffsetLink(Car *car)
{
    car->UpdateBodyOffset();
}
static void SimulatedEngineLink(Car *car)
{
    car->UpdateSimulatedEngine();
}
static float NearestPlayerLink(Car *car)
{
    return TheWorld != nullptr ? TheWorld->GetDistanceToNearestPlayer(car->Body.position) : WORLD_NO_PLAYER;
}

void InstallMoverCarLinks()
{
    PhysicsLinks &l = gPhysicsLinks;
    l.IsRemote = RemoteLink;
    l.HasAnyInput = AnyInputLink;
    l.GetMoverKind = MoverKindLink;
    l.GetMover = MoverLink;
    l.Teleport = TeleportLink;
    l.GetRollerHeight = RollerHeightLink;
    l.GetNetDriveForce = DriveForceLink;
    l.SetAirborneTimer = AirborneTimerLink;
    l.UpdateBodyOffset = BodyOffsetLink;
    l.UpdateSimulatedEngine = SimulatedEngineLink;
    l.GetNearestPlayerDistance = NearestPlayerLink;
}
