// What the car physics reads of a car and of the race, and the car's own
// step inside the physics mover's force computation.
#include "control/CarController.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/Graph.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/CollisionLinks.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/world/World.h"
#include "race/world/WorldModel.h"
#include "input/Rumble.h"
#include "race/world/Car.h"
#include "race/world/CarMoverLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"
#include "race/coordinator/Player.h"
#include "race/RaceLinks.h"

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
// The car's record for its skid marks, brought up to date.
static const SkidCar *SkidCarLink(Car *car)
{
    return car->GetSkidCar();
}
static void StepHookLink(Car *car)
{
    car->ApplyHeadingAssist();
}
static void AwakeLink(Car *car, bool awake)
{
    if (car->CarBody != nullptr) car->CarBody->Awake = awake ? 1 : 0;
}
static int CollisionCountLink(Car *car)
{
    return car->CarBody != nullptr ? car->CarBody->CollisionCount : 0;
}
static int WallContactsLink(Car *car)
{
    return car->CarBody != nullptr ? car->CarBody->WallContacts : 0;
}
static int32_t SolidContactLink(Car *car)
{
    return car->CarBody != nullptr ? car->CarBody->LastSolidContactTime : 0;
}
// The body's extents below and above the reference point, each with a margin.
static bool ExtentsLink(Car *car, float *below, float *above)
{
    if (car->CarBody == nullptr) return false;
    *below = 0.05f - car->CarBody->LocalMin.z;
    *above = car->CarBody->LocalMax.z + 0.05f;
    return true;
}
static bool DriverInputLink(Car *car)
{
    return car->HasDriverInput();
}
static bool FloorContactLink(Car *car)
{
    return car->HasFloorContact();
}
static bool SpawnFadeLink(Car *car)
{
    return car->IsSpawnFadeRunning();
}
static bool RacingEntryLink(Car *car)
{
    return car->Racing != nullptr;
}
static void ResetLink(Car *car)
{
    car->RequestReset();
}
static float RandomLink(float range)
{
    return TheWorld != nullptr ? TheWorld->RandomFloat(range) : 0.0f;
}
// A snapshot is being read into the world, by the replay or the world itself.
// A played-back frame is not: it draws from the world's generator exactly as
// the recorded frame did, so the generator stays in step with the recording.
static bool ReplayLink()
{
    const SnapshotStream *stream = TheReplayManager != nullptr ? TheReplayManager->CurrentStream : nullptr;
    return (stream != nullptr && stream->IsReading()) || (TheWorld != nullptr && TheWorld->ReadingSnapshot);
}
static void RaceSetupLink(PhysicsRaceSetup *out)
{
    const RaceParameters &r = TheRaceParameters;
    out->DragRace = r.DragRace != 0;
    out->DriftRace = r.DriftTypeRace != 0;
    out->SpecialRace = r.RaceKindFlags[2] != 0;
    out->ShortTrackRace = r.RaceKindFlags[3] != 0;
    out->Racing = GetRaceStage() == RACE_STAGE_RACING;
    out->TrackNumber = r.TrackNumber;
    out->AiSkill = r.AiSkill;
    out->GameMode = r.GameMode;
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
    l.GetSkidCar = SkidCarLink;
    l.ApplyCarStepHook = StepHookLink;
    l.SetCollisionBodyAwake = AwakeLink;
    l.GetCollisionCount = CollisionCountLink;
    l.GetWallContacts = WallContactsLink;
    l.GetLastSolidContactTime = SolidContactLink;
    l.GetCollisionExtents = ExtentsLink;
    l.HasDriverInput = DriverInputLink;
    l.HasFloorContact = FloorContactLink;
    l.IsSpawnFadeRunning = SpawnFadeLink;
    l.IsRacingEntryActive = RacingEntryLink;
    l.RequestReset = ResetLink;
    l.RandomFloat = RandomLink;
    l.IsReplaySnapshotRead = ReplayLink;
    l.GetRaceSetup = RaceSetupLink;
    InstallMoverCarLinks();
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

// What the collision system reads of cars, the world and the props' models.
static CarMover *MoverLink(Car *car)
{
    return car->Mover;
}
static int MoverKindOfLink(Car *car)
{
    return car->MoverKind;
}
static const RideInfo *RideLink(Car *car)
{
    return car->Ride;
}
static CarPartDamage *DamageLink(Car *car)
{
    return car->Damage;
}
static bool SpawnFadingLink(Car *car)
{
    return car->IsSpawnFadeRunning() || car->GetSpawnFadeFlag() != 0;
}
static bool HasPlayerLink(Car *car)
{
    return car->PlayerOwner != nullptr;
}
static bool LocalHumanLink(Car *car)
{
    return car->IsLocalHuman();
}
static bool RacerLink(Car *car)
{
    return car->Racing != nullptr;
}
static void SetSettleLink(Car *car, int state)
{
    car->SetSettleState(state);
}
static void RequestMoverLink(Car *car, Car *other)
{
    car->RequestPhysicsMover(other);
}
static void DragCrashLink(Car *car)
{
    car->Crashed = 1;
}
static bool RumbleAllowedLink()
{
    return TheRaceCoordinator != nullptr && TheRaceCoordinator->State != RCSTATE_INSTANT_REPLAY;
}
// A player's car rumbles on the player's port while the port's rumble option is on.
static int RumblePortLink(Car *car)
{
    Player *player = car->PlayerOwner;
    return player != nullptr && gRaceFrontEndLinks.IsRumbleOptionOn(player->port) ? player->port : -1;
}
static void RumbleLink(int port, float strength)
{
    PlayRumbleEffect(0, port, strength);
}
static float DistanceLink(const bVector3 &p)
{
    return TheWorld != nullptr ? TheWorld->GetDistanceToNearestPlayer(p) : WORLD_NO_PLAYER;
}
static float Distance2DLink(const bVector3 &p)
{
    return TheWorld != nullptr ? TheWorld->GetDistance2DToNearestPlayer(p) : WORLD_NO_PLAYER;
}
static uint32_t RandomLink(uint32_t n)
{
    return TheWorld != nullptr ? TheWorld->RandomInt(n) : 0;
}
static void *CreateModelLink(uint32_t hash, const bMatrix4 *matrix)
{
    return WorldModel::Create(hash, matrix);
}
static void SetModelMatrixLink(void *model, const bMatrix4 *matrix)
{
    static_cast<WorldModel *>(model)->SetTransform(matrix);
}
static void GetModelMatrixLink(void *model, bMatrix4 *matrix)
{
    *matrix = static_cast<WorldModel *>(model)->Matrix;
}
static void DestroyModelLink(void *model)
{
    WorldModel::Destroy(static_cast<WorldModel *>(model));
}

void InstallCollisionCarLinks()
{
    CollisionLinks &l = gCollisionLinks;
    l.GetMover = MoverLink;
    l.GetMoverKind = MoverKindOfLink;
    l.GetRide = RideLink;
    l.GetDamage = DamageLink;
    l.IsSpawnFading = SpawnFadingLink;
    l.HasPlayer = HasPlayerLink;
    l.IsLocalHuman = LocalHumanLink;
    l.IsRacer = RacerLink;
    l.SetSettleState = SetSettleLink;
    l.RequestPhysicsMover = RequestMoverLink;
    l.SetDragCrash = DragCrashLink;
    l.GetRumblePort = RumblePortLink;
    l.IsRumbleAllowed = RumbleAllowedLink;
    l.PlayRumble = RumbleLink;
    l.GetDistanceToNearestPlayer = DistanceLink;
    l.GetDistance2DToNearestPlayer = Distance2DLink;
    l.RandomInt = RandomLink;
    l.CreatePropModel = CreateModelLink;
    l.SetPropModelMatrix = SetModelMatrixLink;
    l.GetPropModelMatrix = GetModelMatrixLink;
    l.DestroyPropModel = DestroyModelLink;
}
