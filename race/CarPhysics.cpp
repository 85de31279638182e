// What the car physics reads of a car and of the race, and the car's own
// step inside the physics mover's force computation.
#include "ai/control/CarController.h"
#include "ai/control/CarDriver.h"
#include "ai/control/CarMover.h"
#include "base/Graph.h"
#include "base/bAngle.h"
#include "cars/DriverInfo.h"
#include "cars/RideInfo.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/collision/CollisionBody.h"
#include "race/Car.h"
#include "race/RaceParameters.h"

static CarState *CarStateLink(Car *car)
{
    return &car->Body;
}
static CarPerformance *PerformanceLink(Car *car)
{
    return car->Ride != nullptr ? &car->Ride->GetPerformance() : nullptr;
}
static int DriverKindLink(Car *car)
{
    return car->GetDriverKind();
}
static int ControllerKindLink(Car *car)
{
    return car->ControllerKind;
}
static int DifficultyLink(Car *car)
{
    return car->Controller != nullptr ? car->Controller->GetDifficulty() : -1;
}
// A racing entry's driver is the car's own.
static int RacingDriverKindLink(Car *car)
{
    return car->Racing != nullptr ? car->GetDriverKind() : 0;
}
static int SettleStateLink(Car *car)
{
    return car->SettleState;
}
static float PerformanceScaleLink(Car *car)
{
    return car->PerformanceScale;
}
static float SlipstreamLink(Car *car)
{
    return car->SlipstreamFactor;
}
static bool SkidMarksLink(Car *car)
{
    return car->LeavesSkidMarks();
}
static void StepHookLink(Car *car)
{
    car->ApplyHeadingAssist();
}
static void WakeLink(Car *car)
{
    if (car->CarBody != nullptr) car->CarBody->Awake = 1;
}
static void RaceSetupLink(PhysicsRaceSetup *out)
{
    const RaceParameters &r = TheRaceParameters;
    out->DragRace = r.DragRace != 0;
    out->DriftRace = r.DriftTypeRace != 0;
    out->SpecialRace = r.RaceKindFlags[2] != 0;
    out->ShortTrackRace = r.RaceKindFlags[3] != 0;
    out->TrackNumber = r.TrackNumber;
    out->AiSkill = r.AiSkill;
}

void InstallPhysicsCarLinks()
{
    PhysicsLinks &l = gPhysicsLinks;
    l.GetCarState = CarStateLink;
    l.GetPerformance = PerformanceLink;
    l.GetDriverKind = DriverKindLink;
    l.GetControllerKind = ControllerKindLink;
    l.GetControllerDifficulty = DifficultyLink;
    l.GetRacingDriverKind = RacingDriverKindLink;
    l.GetSettleState = SettleStateLink;
    l.GetPerformanceScale = PerformanceScaleLink;
    l.GetSlipstreamFactor = SlipstreamLink;
    l.LeavesSkidMarks = SkidMarksLink;
    l.ApplyCarStepHook = StepHookLink;
    l.WakeCollisionBody = WakeLink;
    l.GetRaceSetup = RaceSetupLink;
}

// The damping of the heading assist by spin rate.
static const GraphPoint kHeadingDampingPoints[3] = {{0.0f, 0.0f}, {0.4f, 0.0f}, {2.0f, 20.0f}};
static const Graph kHeadingDamping(kHeadingDampingPoints, 3);

// A racing car whose driver wants a heading is helped towards it: its spin is
// damped, and a torque turns its direction of travel towards the heading.
// The torques scale with the body's yaw inertia.
void Car::ApplyHeadingAssist()
{
    if (Mover == nullptr || Driver == nullptr || Racing == nullptr) return;
    RigidBody *body = Mover->GetRigidBody();
    if (body == nullptr || Body.speed < 1.0f || Body.speed > 30.0f) return;
    if (body->orientation(2, 2) < 0.1f || Body.wheelsOnGround < 3) return;
    const int desired = Driver->GetPreferredSide();
    if (desired == 0) return;
    const float yawInverse = body->inverseInertia(2, 2);
    const float inertia = yawInverse != 0.0f ? 1.0f / yawInverse : 0.0f;
    const bVector3 w = body->angularVelocity;
    body->AddTorque(w * (-kHeadingDamping.GetValue(bLength(w)) * inertia));
    float s, c;
    bSinCos(desired, &s, &c);
    const bVector3 d(c, s, 0.0f);
    bVector3 v;
    bNormalize(&v, bVector3(Body.velocity.x, Body.velocity.y, 0.0f));
    bVector3 turn;
    bCross(&turn, v, d);
    // |v × d| (1 - d·v) I 50 along v × d: the sense that turns v towards d.
    body->AddTorque(turn * ((1.0f - bDot(d, v)) * inertia * 50.0f));
}
