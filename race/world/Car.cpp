/*
 * Ties one car together: the state in Body, the collider, the controller with its driver, the
 * mover, the collision body, the avoidable and the render and sound bindings. A car is built with
 * a null controller and a null mover; Activate gives it the working ones and Park takes them away
 * again. Each frame PrePhysics notes the previous motion, and Update runs the mover and then deals
 * with resets and the spawn fade. The placing methods take the mover off, rewrite Body and put a
 * mover of the same kind back. DoSnapshot saves and restores all this in one fixed order.
 */
#include "race/world/Car.h"

#include "race/online/OnlineCarState.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceSession.h"

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "cars/ride/CarPartDamage.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "performance/TuningRecord.h"
#include "physics/movers/NullMover.h"
#include "physics/RigidBody.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionLinks.h"
#include "race/world/Avoidable.h"
#include "race/world/CarControllerTable.h"
#include "race/RaceLinks.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "world/roads/RoadNetwork.h"
#include "world/events/WorldEvents.h"
#include "race/coordinator/Player.h"

#include <cstdio>
#include <cstring>

// While set, the next RefreshCarsFromRideInfo rereads the ride of every car in the world. It stays
// set as long as there is no world or a replay is playing, so the change is not lost.
bool gRideInfoChanged = false;

// World time runs at 4000 ticks a second.
static const float kSecondsPerTick = 0.00025f;
static const int32_t kUnsetTime = 0x7FFFFFFF;
static const float kResetSpeedLimit = 8.0f;

// Both 0 and kUnsetTime stand for "no time", so a stamp has to be tested here before it is
// subtracted from the clock.
static bool IsTimeSet(int32_t t)
{
    return t != 0 && t != kUnsetTime;
}

// The world's car step and the car's body through the lower floors' links.
static float StepCarLink(Car *car, float seconds)
{
    return car->Update(seconds);
}
static CarState *CarStateLink(Car *car)
{
    return &car->Body;
}
static WorldCollider *CarColliderLink(Car *car)
{
    return &car->Collider;
}
static int CarIdLink(Car *car)
{
    return car->CarId;
}
static int MoverKindLink(Car *car)
{
    return car->MoverKind;
}
static bool HasPlayerLink(Car *car)
{
    return car->PlayerOwner != nullptr;
}
static void SetMoverLink(Car *car, int kind)
{
    car->SetMover(kind);
}
static void SetCatchUpScaleLink(Car *car, float scale)
{
    car->CatchUpScale = scale;
}

// The collision body and the controller reach their car through these; a car
// installs them before it makes either.
static void InstallCarLinks()
{
    gCollisionLinks.StepCar = StepCarLink;
    gCollisionLinks.GetCarState = CarStateLink;
    gCollisionLinks.GetCarCollider = CarColliderLink;
    gCollisionLinks.GetCarId = CarIdLink;
    InstallCollisionCarLinks();
    TheCarControllerLinks = {MoverKindLink, HasPlayerLink, SetMoverLink, SetCatchUpScaleLink};
    InstallPhysicsCarLinks();
}

// The handler every car registers for the car events of the world; the
// events stay queued for the other handlers.
static void CarEventHandler(Event *) {}

// The ground height under a point; found false (and the point's own height)
// where the collider finds no ground.
static float GroundHeight(WorldCollider *collider, const bVector3 &point, bool *found)
{
    int surface = 0, hit = 0;
    bVector3 normal;
    const float height = collider->GetWorldHeight(point, &surface, &normal, &hit);
    *found = hit != 0;
    return height;
}

// A flat orientation whose forward row points along a 16-bit heading.
static void HeadingMatrix(bMatrix4 *m, int heading)
{
    float s, c;
    bSinCos(heading, &s, &c);
    bIdentity(m);
    // Row 0 points forward and row 1 a quarter turn to its left. Heading 0 gives forward (1, 0)
    // and side (0, 1); heading 16384, a quarter turn, gives (0, 1) and (-1, 0).
    m->v0 = bVector4(c, s, 0.0f, 0.0f);
    m->v1 = bVector4(-s, c, 0.0f, 0.0f);
}

Car::Car(DriverInfo *driverInfo, const bVector3 *position, int heading, float roadParameter)
    : Body(&Collider, &driverInfo->GetRide().GetPerformance().GetTuning(true))
{
    InstallCarLinks();
    PreviousPosition = PreviousVelocity = PreviousAngular = bVector3(0, 0, 0);
    Info = driverInfo;
    const bVector3 start = position != nullptr ? *position : bVector3(0, 0, 0);
    // A negative roadParameter means that no track distance is known, and the road position is
    // looked up from the start point instead.
    if (roadParameter < 0.0f)
        RoadPosition.UpdateFresh(bVector2(start.x, start.y));
    else
        RoadPosition.SetAtDistance(roadParameter, 0.0f, 0);
    if (GetDriverKind() == DRIVER_KIND_TRAFFIC) RoadPosition.Threshold = 16.0f;

    Body.position = start;
    Body.heading = (uint16_t)heading;
    HeadingMatrix(&Body.matrix, heading);
    SlipstreamFactor = 0.0f;
    for (int i = 0; i < CAR_WHEELS; i++)
        WheelSpin[i] = WheelSpinRate[i] = 0.0f;

    CarId = (int16_t)driverInfo->GetId();
    Slot = 0;
    PlayerOwner = nullptr;
    Racing = nullptr;
    Ride = nullptr;
    Tuning = nullptr;
    CarType = nullptr;

    ControllerKind = CONTROLLER_KIND_NULL;
    Controller = MakeCarController(CONTROLLER_KIND_NULL, this);
    Driver = Controller != nullptr ? Controller->Driver : nullptr;
    MoverKind = MOVER_KIND_NONE;
    Mover = nullptr;
    CarBody = nullptr;
    Mover = new NullMover(&Body);
    // The driver belongs to the controller and the mover only borrows it, so whoever replaces the
    // controller must set this pointer again.
    Mover->Driver = Driver;

    AvoidableRecord = Avoidable::Create();
    // With all ids taken there is no avoidable, and the car goes on without one. Otherwise it gets
    // pointers into Body and so follows the car by itself.
    if (AvoidableRecord != nullptr)
    {
        AvoidableRecord->SetVectors(&Body.position, &Body.velocity, &Body.acceleration,
                                    (const bVector3 *)&Body.matrix.v0);
        AvoidableRecord->Owner = this;
    }
    OnlineState = nullptr;

    SettleState = CAR_SETTLE_NONE;
    InWorld = 1;
    InSection = 1;
    ResetRequest = 0;
    SettleFrames = 0;
    LastGroundedXY[0] = start.x;
    LastGroundedXY[1] = start.y;
    SpawnTime = 0;
    SpawnFadeDuration = CAR_SPAWN_FADE_SECONDS;
    SpawnFade = 0;
    ByteAfterSpawnFade = 1;
    Airborne = RaceByteIntB = 0;
    HonkStartTime = 0;
    for (float &t : HonkTimes)
        t = -1.0f;
    memset(HonkPattern, 0, sizeof(HonkPattern));
    HonkPattern[0] = 1;
    ExhaustPopArmed = 1;
    IntAfterBrakeTime = 0;
    BrakeLight = 0;
    BrakeTime = 0;
    HonkRequest = 0;
    GearEffectValue = -1;
    GearEffectTime = 0;
    GearShiftFlag = 0;
    SplashWindowStart = SplashWindowEnd = 0;
    IntAfterSplash = 0;
    Damage = nullptr;
    DamagedWheelMask = DamagedWheelCount = 0;
    AirTime = 0;
    Crashed = 0;
    SoundObject = nullptr;
    RenderData = nullptr;
    OverrideRecordPresent = 0;
    memset(OverrideRecord, 0, sizeof(OverrideRecord));
    for (float &t : WheelSkidTimers)
        t = 0.0f;
    LastEffectsTime = 0.0f;
    LastPlacementTime = 0;
    DeepWaterFlag = 0;
    RumbleStripWheels = RumbleNitrousOn = 0;
    SmoothedSpeed = 0.0f;
    ByteIntAfterSmoothedSpeed = 1;
    IntAfterSmoothedSpeed = 0;
    ByteAfterInWorld = 1;
    ValueBeforeCrashTime = 0.0f;
    CrashTime = 0;
    SettleClock = 0.0f;
    IntBeforePlacementTime = 0;
    GripFactor = 1.0f;
    FloatBeforePerformanceScale = 0.0f;
    PerformanceScale = 0.0f;
    CatchUpScale = 1.0f;
    Body.gear = 1;

    EventHandler::Register(CarEventHandler, 0x10000);
    SelectBarriers();
    // This has to come after the fields above are set: it deletes the old collision body, releases
    // the old render binding and replaces the mover, so each of them must be null or valid by now.
    SetupFromRideInfo(driverInfo->GetRide());
    // An online race's car carries its online state (the car-state messages' samples and checks).
    if (TheOnlineRaceManager.IsOnline()) OnlineState = new OnlineCarState(this);
    SoundObject = gRaceAudioLinks.CreateCarSound(this);
    UpdateBodyOffset();
}

Car::~Car()
{
    delete Controller;
    Controller = nullptr;
    Driver = nullptr;
    delete Mover;
    Mover = nullptr;
    // Slot starts at 0 for every car, so the row is cleared only when it really holds this one.
    // Without the test, a car that never got a row would wipe the row of the car in slot 0.
    if (Slot >= 0 && Slot < WORLD_MAX_CARS && TheCarSlotTables.Cars[Slot] == this) TheCarSlotTables.ClearRow(Slot);
    delete CarBody;
    // The avoidable's destructor writes null to AvoidableRecord through its Owner pointer, so it
    // must run while the car still exists.
    delete AvoidableRecord;
    delete Damage;
    delete OnlineState;
    OnlineState = nullptr;
    if (RenderData != nullptr)
        gRaceCarRenderLinks.ReleaseCarRender(this, RenderData);
    if (SoundObject != nullptr) gRaceAudioLinks.RemoveCarSound(SoundObject);
    EventHandler::Unregister(CarEventHandler);
    // The driver kind is read from Info, which the car does not own: the driver's record has to
    // outlive the car.
    if (GetDriverKind() == DRIVER_KIND_TRAFFIC)
        gRaceAILinks.RemoveTrafficCar(this);
}

int Car::GetDriverKind() const
{
    return Info != nullptr ? Info->GetKind() : 0;
}

bool Car::IsRemote() const
{
    return Info != nullptr && Info->IsRemote();
}

void Car::SetRideVariant(int value)
{
    // The variant is stored in the ride itself; the skins follow only if the car already has
    // render data.
    if (Ride == nullptr) return;
    Ride->SetVariant((uint8_t)value);
    RefreshSkins();
}

void Car::RefreshSkins()
{
    if (Ride != nullptr && RenderData != nullptr) gRaceCarRenderLinks.RefreshCarSkins(this, RenderData);
}

void Car::RebuildCollisionBody(int number)
{
    // The old body goes before the new one is made, so a caller can hand over the old body's own
    // number, as DoSnapshot does.
    delete CarBody;
    // A car whose body pool is missing or full goes on without a body.
    CarBody = new CarCollisionBody(this, number);
    if (CarBody == nullptr) return;
    // The flag reflects MoverKind at this moment, so a restored mover must be in place before the
    // body is rebuilt.
    CarBody->HasPhysics = MoverKind == MOVER_KIND_PHYSICS || MoverKind == MOVER_KIND_MELLOW ? 1 : 0;
    CarBody->RefreshPhysicsLinks();
}

// The ride is copied into the driver's record; the tuning, the collision body
// and the render binding follow it, and the mover is rebuilt on the new
// tuning.
void Car::SetupFromRideInfo(const RideInfo &ride)
{
    // The constructor passes the driver's own ride, which needs no copy onto itself.
    if (&ride != &Info->GetRide()) Info->GetRide() = ride;
    Ride = &Info->GetRide();
    // Tuning points into the ride and Body shares the pointer; both are set together so that they
    // name the same record.
    Tuning = &Ride->GetPerformance().GetTuning(true);
    Body.tuning = Tuning;
    CarType = GetCarTypeInfoByIndex(Ride->GetCarType());
    Ride->UpdatePerformance(GetDriverKind() == DRIVER_KIND_RACER, 1, 1, 1);
    RebuildCollisionBody(CollisionBody::GetFreeNumber());
    if (RenderData != nullptr)
        gRaceCarRenderLinks.ReleaseCarRender(this, RenderData);
    RenderData = gRaceCarRenderLinks.BindCarRender(this);
    UpdateBodyOffset();
    // The kind is kept aside because the first SetMover changes MoverKind. Going through no mover
    // at all makes the second call build a new one.
    const int kind = MoverKind;
    SetMover(MOVER_KIND_NONE);
    SetMover(kind);
}

void Car::RefreshFromRideInfo(bool computerRacer)
{
    if (Ride == nullptr) return;
    Ride->UpdatePerformance(computerRacer, 1, 1, 1);
    Tuning = &Ride->GetPerformance().GetTuning(true);
    Body.tuning = Tuning;
    // The tank is counted in 4000ths of a second, rounded to the nearest: a duration of 2.5 s
    // gives 10000. A tank at any other level, even one partly used, is refilled.
    const int32_t nitrous = (int32_t)(Tuning->Nitrous.Duration * 4000.0f + 0.5f);
    if (Body.nitrousTank != nitrous) Body.RefillNitrous();
}

void RefreshCarsFromRideInfo()
{
    // The flag is cleared only once both tests have passed, so a refresh asked for during a replay
    // happens after it.
    if (!gRideInfoChanged || TheWorld == nullptr) return;
    if (TheReplayManager != nullptr && TheReplayManager->Playing) return;
    gRideInfoChanged = false;
    for (Car *c = TheWorld->CarList.GetHead(); c != TheWorld->CarList.EndOfList(); c = c->GetNext())
        c->RefreshFromRideInfo(false);
}

// The car stands on the ground under its four wheels: its forward row follows
// the height difference of the axles, its side row that of the sides, and it
// rides at the mean ground height plus its ride and centre-of-mass heights.
// With any wheel over no ground, or wheels that span no length or width, the
// orientation is the flat heading and the height stays.
void Car::OrientOnGround()
{
    // The flat orientation is set first, so that each early return below leaves a valid matrix.
    HeadingMatrix(&Body.matrix, Body.heading);
    if (Tuning == nullptr) return;
    float s, c;
    bSinCos(Body.heading, &s, &c);
    float h[CAR_WHEELS];
    float ride = 0.0f;
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        const float *m = Tuning->Wheels[i].Position;
        // The wheel's place in the car is turned by the heading. With a heading of a quarter turn
        // (c = 0, s = 1), a wheel at (1.5, 0.8) lies at (-0.8, 1.5) from the car.
        const bVector3 p(Body.position.x + m[0] * c - m[1] * s, Body.position.y + m[0] * s + m[1] * c,
                         Body.position.z);
        bool found = false;
        h[i] = GroundHeight(&Collider, p, &found);
        if (!found) return;
        ride += m[2];
    }
    ride *= 0.25f;
    const float *w0 = Tuning->Wheels[0].Position;
    const float *w1 = Tuning->Wheels[1].Position;
    const float *w3 = Tuning->Wheels[3].Position;
    // The sums below pair wheels 0 and 1 as the front axle, 2 and 3 as the rear, and 0 and 3 as
    // one side. Wheels 0 and 3 therefore give the length between the axles, and 0 and 1 the width.
    const float axles = w0[0] - w3[0];
    const float sides = w0[1] - w1[1];
    // Wheels without a span along or across the car give no rows: the car
    // keeps its flat heading.
    if (axles == 0.0f || sides == 0.0f) return;
    // The level part is as long as the span and the z part is the height difference, so the row
    // has the slope of the ground. With axles 2.5 apart and the front 0.25 higher, the car climbs
    // 1 in 10.
    bVector3 forward(c * axles, s * axles, (h[0] + h[1]) * 0.5f - (h[2] + h[3]) * 0.5f);
    bVector3 side(-s * sides, c * sides, (h[0] + h[3]) * 0.5f - (h[1] + h[2]) * 0.5f);
    bNormalize(&forward, forward);
    bNormalize(&side, side);
    bVector3 up;
    bCross(&up, forward, side);
    Body.matrix.v0 = bVector4(forward.x, forward.y, forward.z, 0.0f);
    Body.matrix.v1 = bVector4(side.x, side.y, side.z, 0.0f);
    Body.matrix.v2 = bVector4(up.x, up.y, up.z, 0.0f);
    const float ground = (h[0] + h[1] + h[2] + h[3]) * 0.25f;
    // The ride height is measured along the tilted up row, so it is divided by up.z to get a
    // vertical distance. With ground at 10, a height of 0.5 and up.z = 0.8, the car is put at
    // 10.625.
    if (up.z > 0.0f) Body.position.z = ground + (ride + Tuning->CentreOfMass[2]) / up.z;
}

void Car::UpdateBodyOffset()
{
    // The orientation and height are settled before the reference point is worked out from them. A
    // mover without a rigid body has no offset to give, and the plain form is used.
    OrientOnGround();
    const RigidBody *body = Mover != nullptr ? Mover->GetRigidBody() : nullptr;
    if (body != nullptr)
        Body.UpdateReferencePoint(body->centreOfMassOffset);
    else
        Body.UpdateReferencePoint();
}

void Car::Place(const bVector3 &position, float speed, int heading)
{
    // The mover is taken off while Body is rewritten and one of the same kind is made at the end,
    // so that it starts from the finished state and not from the one before the move.
    const int moverKind = MoverKind;
    SetMover(MOVER_KIND_NONE);
    Body.Init();
    Body.position = position;
    Body.heading = (uint16_t)heading;
    HeadingMatrix(&Body.matrix, heading);
    Body.forwardSpeed = speed;
    // The collider must know the section at the new place before UpdateBodyOffset asks it for the
    // ground under the wheels.
    Collider.Clear();
    Collider.UpdateSection(position, 0.0f);
    UpdateBodyOffset();
    // This needs the final orientation, so that the velocity follows the slope. The extra 0.1
    // gives the car a little forward motion even when it is placed with speed 0.
    Body.SetVelocity(GetForwardVector() * (speed + 0.1f));
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        const float radius = Tuning != nullptr ? Tuning->Wheels[i].Radius : 0.0f;
        // The wheels get the spin of free rolling: 20 m/s on a radius of 0.32 is 62.5 radians a
        // second. A wheel without a radius stands still.
        Body.wheelSpinSpeed[i] = radius > 0.0f ? speed / radius : 0.0f;
    }
    if (Driver != nullptr)
    {
        // Input held before the move must not act on the car at its new place.
        Driver->Steering = 0;
        Driver->ResetInputs23();
        Driver->ResetInputs27();
    }
    Body.UpdateWheelMatrices();
    if (Driver != nullptr) Driver->ReleaseGear();
    SetMover(moverKind);
    LastPlacementTime = gWorldTime.Ticks4000;
}

// A placement either starts a spawn fade or clears the spawn time.
void Car::StampSpawn(bool stamp)
{
    if (stamp)
        StartSpawnFade(CAR_SPAWN_FADE_SECONDS);
    else
        SpawnTime = 0;
}

void Car::Teleport(const bVector3 &position, float speed, int heading, bool stampSpawn)
{
    Place(position, speed, heading);
    // The car may have jumped any distance, so the road position is searched for anew and not
    // carried on from the old one.
    RoadPosition.UpdateFresh(bVector2(position.x, position.y));
    if (Controller != nullptr)
    {
        Controller->ResnapRoadSegment(true);
        Controller->Restart();
    }
    StampSpawn(stampSpawn);
    // Place has already moved the collider, but InSection still has its old value; this call
    // compares the two and tells the controller if they differ.
    UpdateWorldSection();
}

void Car::PlaceOnRoad(Road *road, RoadSegment *segment, float speed, bool stampSpawn, int direction, bool settle,
                      float alongOffset, float lateralOffset)
{
    if (road == nullptr || segment == nullptr) return;
    const bVector2 along = segment->GetDirection();
    // For a segment that runs along (0, 1), lateralOffset 3 and alongOffset 5 give the point X +
    // 3, Y + 5, so a positive lateral offset lies to the right of the segment's direction.
    const float dx = along.x, dy = along.y;
    // The side vector is the direction turned a quarter turn clockwise.
    const bVector3 point(segment->X + dy * lateralOffset + dx * alongOffset,
                         segment->Y - dx * lateralOffset + dy * alongOffset, segment->GetHeight());
    // A direction of 0 or less turns the car around, but both offsets are still measured along the
    // segment's own direction.
    const int heading = direction > 0 ? bATan(dx, dy) : bATan(-dx, -dy);
    Place(point, speed, heading);
    // A segment of the race route knows its track distance, so the position can be set exactly;
    // any other has to be looked up from the point.
    if (segment->IsOnRaceRoute())
        RoadPosition.SetAtDistance(segment->TrackDistance + alongOffset, lateralOffset, 0);
    else
        RoadPosition.UpdateFresh(bVector2(point.x, point.y));
    if (Controller != nullptr)
    {
        Controller->SetRoadSegment(segment);
        Controller->Restart();
    }
    StampSpawn(stampSpawn);
    if (settle) SettleFrames = 2;
    UpdateWorldSection();
}

void Car::Activate()
{
    SpawnFade = 0;
    InWorld = 1;
    int kind = CONTROLLER_KIND_TRAFFIC;
    // The remote test comes first: a remote driver gets the online controller whatever its kind
    // is.
    if (IsRemote())
        kind = CONTROLLER_KIND_ONLINE;
    else if (IsHuman())
        kind = CONTROLLER_KIND_REAL;
    else if (GetDriverKind() == DRIVER_KIND_RACER)
        kind = CONTROLLER_KIND_RACE_CAR;
    SetController(kind);
    SetMover(ChooseMoverKind());
    if (CarBody != nullptr) CarBody->Resume(false);
}

void Car::Park()
{
    InWorld = 0;
    if (CarBody != nullptr) CarBody->Suspend();
    SetMover(MOVER_KIND_NONE);
    // This height is what marks a car as parked, and IsInPlay looks at nothing else. The mover is
    // already gone, so it takes no part in the jump.
    Body.position = bVector3(0.0f, 0.0f, CAR_PARKED_Z);
    Body.UpdateReferencePoint();
    SetController(CONTROLLER_KIND_NULL);
}

bool Car::IsInPlay() const
{
    return bAbs(Body.position.z - CAR_PARKED_Z) > 0.001f;
}

void Car::UpdateWorldSection()
{
    Collider.UpdateSection(Body.position, 0.0f);
    const uint8_t has = Collider.HasSection() ? 1 : 0;
    // What follows happens only when the car enters or leaves loaded ground, not on each call.
    if (has == InSection) return;
    InSection = has;
    if (has)
        UpdateBodyOffset();
    else
        for (int i = 0; i < CAR_WHEELS; i++)
            Body.SetWheelOnGround(i, false);
    if (Controller != nullptr) Controller->OnWorldGeometryChanged(has != 0);
}

void Car::PrePhysics(float dt)
{
    // A frame of no length keeps the previous values, so that they still describe the last real
    // step.
    if (dt > 0.0f)
    {
        PreviousPosition = Body.position;
        PreviousVelocity = Body.velocity;
        PreviousAngular = Body.angularVelocity;
    }
    Collider.UpdateSection(Body.position, 0.0f);
    // Two wheels on the ground are enough for the place to count as the last grounded one.
    if (Collider.HasSection() && Body.wheelsOnGround > 1)
    {
        LastGroundedXY[0] = Body.position.x;
        LastGroundedXY[1] = Body.position.y;
    }
    // A remote online car is pulled towards its samples, unless the race is over.
    if (OnlineState != nullptr && IsRemote() && !RaceOnlineAllRacersDone()) OnlineState->Extrapolate(dt);
    // The body's preparation for the frame's physics.
    for (int i = 0; i < CAR_WHEELS; i++)
        Body.bumpStopImpulse[i] = 0.0f;
}

void Car::UpdateSettle(float dt)
{
    const bool contacts = CarBody != nullptr && CarBody->CollisionCount > 0;
    const bool allDown = Body.wheelsOnGround == CAR_WHEELS;
    // A contact moves the state from none to contact, which ends as soon as the contacts are gone
    // and all wheels are down. The settling state, set through SetSettleState, is stricter: the
    // car must stay like that for 0.1 s without a break, and a new contact or a lifted wheel
    // starts the clock again. With frames of 0.03 s this takes four of them.
    switch (SettleState)
    {
    case CAR_SETTLE_NONE:
        if (contacts) SettleState = CAR_SETTLE_CONTACT;
        break;
    case CAR_SETTLE_SETTLING:
        if (contacts || !allDown)
            SettleClock = 0.0f;
        else
        {
            SettleClock += dt;
            if (SettleClock >= 0.1f) SettleState = CAR_SETTLE_NONE;
        }
        break;
    case CAR_SETTLE_CONTACT:
        if (!contacts && allDown) SettleState = CAR_SETTLE_NONE;
        break;
    default:
        break;
    }
}

void Car::CheckBelowGround()
{
    // A car that touches nothing, or has a wheel in the air, is left alone, and the ground is not
    // even looked up.
    if (CarBody == nullptr || CarBody->CollisionCount == 0 || Body.wheelsOnGround != CAR_WHEELS) return;
    bool found = false;
    const float ground = GroundHeight(&Collider, Body.position, &found);
    // With the car at height 4.0, ground at 4.3 asks for a reset and ground at 4.2 does not.
    if (found && ground > Body.position.z + 0.25f) RequestReset();
}

// Puts a car that asked for it back on its controller's road segment, no
// faster than 8 m/s and no faster than it moved along the road.
void Car::ResetFromRequest()
{
    // The request is cleared before anything else, so each way out below uses it up, even when no
    // road segment is known and the car stays where it is.
    ResetRequest = 0;
    if (IsLocalHuman())
    {
        // A player puts its own car back (a reset zone, the road or a safe position).
        if (PlayerOwner != nullptr) PlayerOwner->ResetCar();
        return;
    }
    if (GetDriverKind() == DRIVER_KIND_TRAFFIC)
    {
        // Whether ground lay under the car is asked before it is put back on its lane.
        const bool lost = !Collider.HasGround(Body.position.x, Body.position.y);
        gRaceAILinks.PlaceTrafficCarOnLane(this);
        if (TheWorld != nullptr) gRaceAILinks.ReportTrafficReset(TheWorld->Teleporter, this, lost);
        return;
    }
    RoadSegment *segment = GetRoadSegment();
    if (segment == nullptr) return;
    const bool along = Controller == nullptr || Controller->TravelDirection != 0;
    bVector3 road;
    // On an active race route the road position already holds the direction to follow. Elsewhere
    // the segment's direction is used, turned around when the controller travels against it.
    if (TheTrackPathManager.RaceRouteActive)
        road = bVector3(RoadPosition.Direction.x, RoadPosition.Direction.y, 0.0f);
    else
        road = bVector3(segment->GetDirection().x, segment->GetDirection().y, 0.0f) * (along ? 1.0f : -1.0f);
    const bVector3 forward = GetForwardVector();
    const float d = road.x * forward.x + road.y * forward.y;
    // Only the part of the forward speed that goes along the road is kept. At 10 m/s and 60
    // degrees to the road that is 5; at 20 m/s it is 10, which the limit cuts to 8. A car that
    // rolls backwards or faces the wrong way restarts from 0.
    float speed = bMax(0.0f, Body.forwardSpeed) * bMax(0.0f, d);
    if (speed > kResetSpeedLimit) speed = kResetSpeedLimit;
    const int kind = GetDriverKind();
    // Only racers and kind 4 can be put down against the segment's direction; other kinds always
    // face along it.
    const int direction = (kind == DRIVER_KIND_RACER || kind == 4) && !along ? -1 : 1;
    PlaceOnRoad(GetRoad(), segment, speed, true, direction, false, 0.0f, 0.0f);
}

float Car::Update(float dt)
{
    UpdateSettle(dt);
    // The caller gets the mover's own result; a car without a mover returns the whole step.
    const float result = Mover != nullptr ? Mover->Update(dt) : dt;
    UpdateWheelSpin(dt);
    // A remote car's place comes from its online samples, so it is not checked here.
    if (!IsRemote()) CheckBelowGround();
    if (ResetRequest != 0)
        ResetFromRequest();
    else if (IsSpawnFadeRunning() && CarBody != nullptr)
    {
        const float left = SpawnFadeDuration - (gWorldTime.Ticks4000 - SpawnTime) * kSecondsPerTick;
        const float sinceContact = (gWorldTime.Ticks4000 - CarBody->LastContactTime) * kSecondsPerTick;
        // The fade must not end while the car is still touching something. With 0.3 s left and a
        // contact within the last half second, moving the start by 2000 ticks leaves 0.8 s.
        if (left < 0.5f && sinceContact < 0.5f) SpawnTime += 2000;
    }
    return result;
}

void Car::UpdateWheelSpin(float dt)
{
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        // The shown rate trails the real one and closes a part of the gap each step: with dt 0.02
        // and a gap of 100 it rises by about 0.31. The angle below uses the rate just updated.
        WheelSpinRate[i] += dt * (Body.wheelSpinSpeed[i] - WheelSpinRate[i]) * 0.15556f;
        WheelSpin[i] += dt * WheelSpinRate[i];
    }
}

// Gear and revs for sound and display of a car whose mover has no drivetrain,
// from the speed through fixed bands.
void Car::UpdateSimulatedEngine()
{
    struct Band
    {
        float From, To;
        int Gear;
        float LowRevs, HighRevs;
    };
    // Each band starts where the one before it ends. Speeds under 25.38 belong to no band and are
    // handled apart.
    static const Band kBands[] = {
        {25.38f, 40.89f, 3, 6500.0f, 8500.0f}, {40.89f, 56.47f, 4, 5500.0f, 9000.0f},
        {56.47f, 72.06f, 5, 6500.0f, 7200.0f}, {72.06f, 80.0f, 6, 6600.0f, 7000.0f},
        {80.0f, 89.51f, 6, 7000.0f, 7000.0f},  // no revs range is given for the top band: held
    };
    // The speed is held just under the end of the last band, so that the search below finds one at
    // any speed.
    const float s = bMin(Body.speed, 89.51f - 0.01f);
    // The smoothed speed changes by at most 1 per call, whatever the length of the frame.
    if (s > SmoothedSpeed + 1.0f)
        SmoothedSpeed += 1.0f;
    else if (s < SmoothedSpeed - 1.0f)
        SmoothedSpeed -= 1.0f;
    else
        SmoothedSpeed = s;
    int gear;
    float revs;
    if (s < 25.38f)
    {
        gear = SmoothedSpeed < -2.0f ? 0 : 2;
        // The revs rise in a straight line from 1000 at rest to 8500 at 25.38; a smoothed speed of
        // 12.69 gives 4750.
        revs = 1000.0f + (8500.0f - 1000.0f) * bMin(bAbs(SmoothedSpeed), 25.38f) / 25.38f;
    }
    else
    {
        const Band *b = &kBands[4];
        for (const Band &band : kBands)
            if (s < band.To)
            {
                b = &band;
                break;
            }
        gear = b->Gear;
        // The revs follow the place within the band. A speed of 48.68 is halfway through the band
        // for gear 4, so they are halfway between 5500 and 9000, at 7250.
        revs = b->LowRevs + (b->HighRevs - b->LowRevs) * (s - b->From) / (b->To - b->From);
    }
    // Within a gear the revs move by at most 50 per call. A change of gear skips the limit, so
    // that they jump as they do in a real shift.
    if (gear == Body.gear)
    {
        if (revs > Body.rpm + 50.0f)
            revs = Body.rpm + 50.0f;
        else if (revs < Body.rpm - 50.0f)
            revs = Body.rpm - 50.0f;
    }
    Body.gear = gear;
    Body.rpm = revs;
}

void Car::SetSettleState(int state)
{
    SettleState = state;
    // Only the settling state uses the clock, so it is the only one that restarts it; the crash
    // time is noted only for the local player's car.
    if (state != CAR_SETTLE_SETTLING) return;
    SettleClock = 0.0f;
    if (IsLocalHuman()) CrashTime = gWorldTime.Ticks4000;
}

bool Car::IsSpawnFadeRunning() const
{
    if (!IsTimeSet(SpawnTime)) return false;
    // The fade runs as long as fewer seconds have passed than its duration; 4000 ticks make one
    // second.
    return (gWorldTime.Ticks4000 - SpawnTime) * kSecondsPerTick < SpawnFadeDuration;
}

void Car::StartSpawnFade(float duration)
{
    SpawnTime = gWorldTime.Ticks4000;
    SpawnFadeDuration = duration != 0.0f ? duration : CAR_SPAWN_FADE_SECONDS;
}

void Car::ExtendSplashWindow(int start, int end)
{
    const int tick = gWorldTime.Ticks60;
    // A window that has not begun may be moved to an earlier start, a finished one is replaced,
    // and a running one keeps its start and can only grow at its end.
    if (tick <= SplashWindowStart)
    {
        if (start < SplashWindowStart) SplashWindowStart = start;
    }
    else if (tick >= SplashWindowEnd)
        SplashWindowStart = start;
    if (end > SplashWindowEnd) SplashWindowEnd = end;
    // The length is rounded up to a multiple of 82 frames. A new window from 100 to 150 ends at
    // 182; if it is then extended to 200, its length of 100 becomes 164 and it ends at 264.
    SplashWindowEnd = SplashWindowStart + (SplashWindowEnd - SplashWindowStart + 81) / 82 * 82;
}

float Car::GetTimeSincePlacement() const
{
    // A car that was never placed answers with a very long time, so that tests for a recent
    // placement fail.
    if (!IsTimeSet(LastPlacementTime)) return 99999.0f;
    return (gWorldTime.Ticks4000 - LastPlacementTime) * kSecondsPerTick;
}

bool Car::LeavesSkidMarks() const
{
    return GetDriverKind() != DRIVER_KIND_TRAFFIC && SpawnFade == 0 && InWorld != 0 && Collider.HasSection();
}

const SkidCar *Car::GetSkidCar()
{
    // The record belongs to the car and is filled in again on each call, so a caller that keeps
    // the pointer sees the position of the latest call.
    Skid.Position = Body.position;
    Skid.ViewFlags = 0;
    Skid.ViewMask = 0xFFFFFFFFu;
    return &Skid;
}

bool Car::NoDrivenWheelOnGround() const
{
    for (int i = 0; i < CAR_WHEELS; i++)
        if (Body.wheelOnGround[i] && Body.IsDriveWheel(i)) return false;
    return true;
}

bool Car::HasDriverInput() const
{
    if (Driver == nullptr) return false;
    for (int i = 0; i < CAR_WHEELS; i++)
        if (Driver->HydraulicBounce[i] > 0.0f) return true;
    return false;
}

bool Car::HasAnyInput() const
{
    // The height counts as well as the input, so this stays true while a wheel is still raised
    // after the driver has let go.
    for (int i = 0; i < CAR_WHEELS; i++)
        if (Body.hydraulicHeight[i] > 0.0f || (Driver != nullptr && Driver->HydraulicPressurize[i] > 0.0f))
            return true;
    return false;
}

bool Car::AsksForFixedCamera() const { return Driver != nullptr && Driver->AsksForFixedCamera(); }

bool Car::AnyWheelOnGround() const
{
    // In spite of its name this is also true with no wheel down, when the collision body itself
    // rests on a floor.
    return Body.wheelsOnGround > 0 || HasFloorContact();
}

bool Car::HasFloorContact() const
{
    if (CarBody == nullptr) return false;
    for (int n = 0; n < CarBody->CollisionCount; n++)
    {
        const Collision *c = CarBody->GetCollision(n);
        if (c == nullptr) break;
        if (c->GetBodyA()->IsFloor() || c->GetBodyB()->IsFloor()) return true;
    }
    return false;
}

float Car::GetForwardAcceleration() const
{
    return bDot(Body.acceleration, GetForwardVector());
}

void Car::GetLocalBounds(bVector3 *min, bVector3 *max) const
{
    if (CarBody != nullptr)
    {
        *min = CarBody->LocalMin;
        *max = CarBody->LocalMax;
    }
    else
        *min = *max = bVector3(0, 0, 0);
}

float Car::GetHalfWidth() const
{
    bVector3 lo, hi;
    GetLocalBounds(&lo, &hi);
    // The side axis of the car is y, so the width is taken from the y extent of the box.
    return (hi.y - lo.y) * 0.5f;
}

bVector3 Car::CrossDirectionTo(const bVector3 &point, const bVector3 &vector) const
{
    bVector3 d;
    bNormalize(&d, point - Body.position);
    bVector3 out;
    // The product is the vector times the unit direction, in that order: (0, 0, 1) with a point
    // straight along x gives (0, 1, 0). Swapping the two would turn the sign.
    bCross(&out, vector, d);
    return out;
}

RoadSegment *Car::GetRoadSegment() const
{
    return Controller != nullptr ? Controller->CurrentSegment : nullptr;
}

Road *Car::GetRoad() const
{
    const RoadSegment *segment = GetRoadSegment();
    return segment != nullptr ? segment->GetRoad() : nullptr;
}

int Car::GetLane() const
{
    return Controller != nullptr ? Controller->GetLane() : -1;
}

void Car::SetOverrideRecord(const void *record, bool on)
{
    OverrideRecordPresent = on ? 1 : 0;
    // The bytes are copied, so the caller's record need not stay alive, but it must be as large as
    // OverrideRecord. Switching the record off leaves the old bytes in place.
    if (on && record != nullptr) memcpy(OverrideRecord, record, sizeof(OverrideRecord));
}

bool CompareCarsByX(const Car *a, const Car *b)
{
    if (a->Body.position.x != b->Body.position.x) return a->Body.position.x < b->Body.position.x;
    // Of two cars at the same x, the one with the higher id comes first, so the order does not
    // depend on how they were listed.
    return a->CarId >= b->CarId;
}

static void SnapshotByteInt(SnapshotStream *stream, int32_t *value)
{
    stream->Bytes(value, 1, 4, true);
}

void Car::DoSnapshot(SnapshotStream *stream)
{
    // The same calls write and read, so their order is the saved format. The block is named after
    // the slot, which must be set before the call and be the same when restoring.
    char name[16];
    snprintf(name, sizeof(name), "Car%d", Slot);
    stream->BeginBlock(name);

    SnapshotByteInt(stream, &Airborne);
    SnapshotByteInt(stream, &RaceByteIntB);
    stream->Value32(&HonkStartTime);
    for (float &t : HonkTimes)
        stream->Value32(&t);
    for (uint8_t &b : HonkPattern)
        stream->Value8(&b);
    stream->Value8(&BrakeLight);
    stream->Value32(&BrakeTime);
    SnapshotByteInt(stream, &IntAfterBrakeTime);
    stream->Value32(&SplashWindowStart);
    stream->Value32(&SplashWindowEnd);
    SnapshotByteInt(stream, &IntAfterSplash);
    stream->Value8(&DamagedWheelMask);
    stream->Value8(&DamagedWheelCount);
    stream->Value8(&Crashed);
    stream->Value32(&AirTime);

    // The damage block is there only for a car that has damage, so the restored car must have it,
    // or lack it, just as the saved one did.
    if (Damage != nullptr) Damage->DoSnapshot(stream);

    // A car without a ride writes 255.
    uint8_t carType = (uint8_t)(Ride != nullptr ? Ride->GetCarType() : -1);
    stream->Value8(&carType);
    if (stream->IsReading() && Ride != nullptr && carType != (uint8_t)Ride->GetCarType())
    {
        // Only a loaded car type may be named; anything else is refused.
        const CarTypeInfo *type = GetCarTypeInfoByIndex(carType);
        if (type == nullptr)
            stream->Fail();
        else
        {
            CarType = type;
            if (RenderData != nullptr)
                gRaceCarRenderLinks.ReleaseCarRender(this, RenderData);
            RenderData = gRaceCarRenderLinks.BindCarRender(this);
        }
    }

    // The ride's variant: a restored one that differs refreshes the car's skins.
    uint8_t variant = Ride != nullptr ? Ride->GetVariant() : 0;
    stream->Value8(&variant);
    if (stream->IsReading() && Ride != nullptr && variant != Ride->GetVariant()) SetRideVariant(variant);

    stream->Value8(&InSection);
    // The kinds are read into copies, because the members must go on describing the present
    // controller and mover until those are replaced.
    int32_t controllerKind = ControllerKind, moverKind = MoverKind;
    SnapshotByteInt(stream, &controllerKind);
    SnapshotByteInt(stream, &moverKind);
    if (stream->IsReading())
    {
        if (controllerKind < 0 || controllerKind >= NUM_CONTROLLER_KINDS || moverKind < 0 ||
            moverKind >= NUM_MOVER_KINDS)
        {
            stream->Fail();
            controllerKind = CONTROLLER_KIND_NULL;
            moverKind = MOVER_KIND_NONE;
        }
        // Both are rebuilt from nothing, so that their blocks read into fresh objects.
        CarController *fresh = MakeCarController(CONTROLLER_KIND_NULL, this);
        if (fresh != nullptr)
        {
            // The new controller exists before the old one is deleted, so a failure to make it
            // leaves the car with a working one.
            delete Controller;
            Controller = fresh;
            ControllerKind = CONTROLLER_KIND_NULL;
            Driver = Controller->Driver;
            // The old driver went with its controller. The mover and the slot table still point at
            // it and must be given the new one before either is used.
            if (Mover != nullptr) Mover->Driver = Driver;
            TheCarSlotTables.SetController(Slot, ControllerKind, Controller, Driver);
        }
        SetMover(MOVER_KIND_NONE);
        SetController(controllerKind);
        // The saved mover comes back even when the car has left its section
        // since it was made: its block follows and must be read by its kind.
        const uint8_t inSection = InSection;
        InSection = 1;
        SetMover(moverKind);
        InSection = inSection;
        // A mover that could not be rebuilt cannot read its block.
        if (MoverKind != moverKind) stream->Fail();
    }
    if (Controller != nullptr) Controller->DoSnapshot(stream);
    if (Mover != nullptr) Mover->DoSnapshot(stream);

    SnapshotByteInt(stream, &SettleState);
    Body.DoSnapshot(stream);

    // This comes after the mover has been restored, because the body takes its physics flag from
    // the mover's kind. The old number is kept where there is one.
    if (stream->IsReading()) RebuildCollisionBody(CarBody != nullptr ? CarBody->Number : CollisionBody::GetFreeNumber());
    if (CarBody != nullptr) CarBody->DoSnapshot(stream);

    stream->Value32(&SmoothedSpeed);
    SnapshotByteInt(stream, &ByteIntAfterSmoothedSpeed);
    stream->Value32(&IntAfterSmoothedSpeed);
    stream->Value32(&GripFactor);
    stream->Value8(&InWorld);
    stream->Value8(&ByteAfterInWorld);
    stream->Value32(&ValueBeforeCrashTime);
    stream->Value32(&CrashTime);
    stream->Value32(&SettleClock);

    SnapshotTrackPathCoordinate(&RoadPosition, stream);
    Avoidable *previous = AvoidableRecord;
    SnapshotAvoidableRef(stream, &AvoidableRecord);
    if (stream->IsReading())
    {
        // An avoidable made with the car is dropped when the snapshot names another. If the
        // registry was restored first, as the ids require, DestroyAll has already cleared the
        // member and there is nothing to delete.
        if (previous != nullptr && previous != AvoidableRecord && previous->Owner == this) delete previous;
        if (AvoidableRecord != nullptr && AvoidableRecord->Owner != nullptr && AvoidableRecord->Owner != this)
        {
            // Two cars cannot share an avoidable.
            stream->Fail();
            AvoidableRecord = nullptr;
        }
        if (AvoidableRecord != nullptr)
        {
            // The avoidable's own block holds neither the vectors nor the owner, so they are
            // connected again here.
            AvoidableRecord->SetVectors(&Body.position, &Body.velocity, &Body.acceleration,
                                        (const bVector3 *)&Body.matrix.v0);
            AvoidableRecord->Owner = this;
        }
    }

    // Two counters share one byte, each limited to 0..15. A ResetRequest of 1 and SettleFrames of
    // 2 are saved as 0x21.
    uint8_t requests = (uint8_t)((ResetRequest & 0x0F) | ((SettleFrames & 0x0F) << 4));
    stream->Value8(&requests);
    if (stream->IsReading())
    {
        ResetRequest = requests & 0x0F;
        SettleFrames = requests >> 4;
    }

    stream->Value8(&SpawnFade);
    stream->Value8(&ByteAfterSpawnFade);
    stream->Value32(&SpawnTime);
    stream->Value32(&SpawnFadeDuration);
    stream->Bytes(LastGroundedXY, 8);
    stream->Bytes(WheelSkidTimers, 16);
    stream->Value32(&LastEffectsTime);

    // Saving clears these values as well as loading, so that the race that goes on and the one
    // restored later continue from the same state.
    if (stream->IsWriting() || stream->IsReading())
    {
        PreviousPosition = PreviousVelocity = PreviousAngular = bVector3(0, 0, 0);
        SlipstreamFactor = 0.0f;
    }

    stream->Value8(&ExhaustPopArmed);
    stream->Value32(&FloatBeforePerformanceScale);
    stream->Value32(&PerformanceScale);
    stream->Value8(&OverrideRecordPresent);
    stream->Bytes(OverrideRecord, 16);
    stream->Value32(&IntBeforePlacementTime);
    stream->Value32(&LastPlacementTime);
    for (float &c : DebugColour)
        stream->Value32(&c);
    stream->Value8(&DebugColourOn);
    stream->EndBlock();
}

void Car::SetDebugColour(const float *colour, bool on)
{
    if (colour == nullptr || !on)
    {
        // Switching off only clears the flag; the last colour stays stored and is still saved with
        // the car.
        DebugColourOn = 0;
        return;
    }
    for (int i = 0; i < 4; i++)
        DebugColour[i] = colour[i];
    DebugColourOn = 1;
}
