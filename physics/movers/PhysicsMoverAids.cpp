// The physics mover's set-up of each frame and the driving aids it applies on
// top of the plain physics: axle loads, damping, gravity and limits for the
// race situation; the shaping of the pedals and gears; brakes, handbrake and
// grip per wheel; the launch traction boost and wheel hop; the rest test that
// lets a still car sleep and resets one stuck on its roof; the raised centre
// of mass while settling; low-speed spin damping; lowrider hydraulics; and
// the virtual hold on the dyno rollers.
#include "control/CarDriver.h"
#include "base/Graph.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/CarState.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/MoverAids.h"
#include "physics/vehicle/Engine.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Suspension.h"
#include "physics/vehicle/TwoWheelAckermanSteering.h"
#include "physics/vehicle/Wheel.h"
#include "performance/TuningRecord.h"

// Gravity while a car settles after a drop.
static const float kSettlingGravity = 11.0f;
// The handbrake grip factor: the speed of its full share, its cap, the pull
// that counts as hard and the slip angle (20 degrees) below which a hard pull
// adds nothing.
static const float kHandbrakeFullSpeed = 30.0f;
static const float kHandbrakeSpeedEnd = 1.0f;
static const float kHandbrakeGripCap = 0.35f;
static const float kHandbrakeHardPull = 0.5f;
static const float kHandbrakeSmallSlip = 20.0f / 57.295776f;
// The base grip of a grip race, and the handbrake's share by wheel.
static const float kGripRaceScale = 0.85f;
static const float kHandbrakeShare[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// The recent-impact value by seconds since the last solid contact.
static const GraphPoint kRecentImpactPoints[4] = {{0.0f, 0.0f}, {0.4f, 1.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}};
static const Graph kRecentImpact(kRecentImpactPoints, 4);
// The wheel hop's grip depth by slip.
static const GraphPoint kHopDepthPoints[6] = {{0.0f, 1.0f},    {5.0f, 0.8f},   {9.0f, 0.9f},
                                              {12.6f, 0.833f}, {17.1f, 0.72f}, {25.0f, 0.65f}};
static const Graph kHopDepth(kHopDepthPoints, 6);
// Low-speed spin damping by spin rate.
static const GraphPoint kSpinDampingPoints[3] = {{0.0f, 0.0f}, {0.4f, 0.0f}, {2.0f, 20.0f}};
static const Graph kSpinDamping(kSpinDampingPoints, 3);

enum
{
    SETTLE_NONE = 0,
    SETTLE_SETTLING = 1,
    SETTLE_CONTACT = 2,
    CONTROLLER_REAL = 1,
    CONTROLLER_RACE_CAR = 3,
};

static bool IsTimeSet(int32_t stamp)
{
    return stamp != 0 && stamp != 0x7FFFFFFF;
}

// A car that settles after a drop carries its centre of mass raised towards
// the middle of its body, lowered again as its wheels find the ground.
void PhysicsMover::AdjustCentreOfMass()
{
    const bVector3 tuned(tuning->CentreOfMass[0], tuning->CentreOfMass[1], tuning->CentreOfMass[2]);
    float below = 0.0f, above = 0.0f;
    if (gPhysicsLinks.GetSettleState(car) == SETTLE_SETTLING &&
        gPhysicsLinks.GetCollisionExtents(car, &below, &above))
    {
        float e = below + (above - below) * 0.33f;
        e -= (float)carState->wheelsOnGround * 0.25f * (e - tuned.z);
        if (e != rigidBody->centreOfMassOffset.z)
        {
            comShifted = 1;
            rigidBody->SetCentreOfMassOffset(bVector3(0.0f, 0.0f, e));
        }
    }
    else if (comShifted)
    {
        rigidBody->SetCentreOfMassOffset(tuned);
        comShifted = 0;
    }
}

void PhysicsMover::SetupAxleLoads()
{
    AdjustCentreOfMass();
    rigidBody->SetMassProperties();
    // Each rear wheel's share of the load from where the centre of mass sits
    // between the axles.
    const float front = tuning->Wheels[0].Position[0], rear = tuning->Wheels[3].Position[0];
    const float rearShare =
        front != rear ? (front - rigidBody->centreOfMassOffset.x) / (front - rear) * 0.5f : 0.25f;
    const float downforce = tuning->Aero.Downforce[0] + tuning->Aero.Downforce[1];
    const float load = rigidBody->mass * RIGID_BODY_GRAVITY + tuning->Aero.DownforceLoadFactor *
                                                                  (downforce * aerodynamics->forceScale *
                                                                   bMax(carState->forwardSpeed, 0.0f));
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        const float share = i < 2 ? 0.5f - rearShare : rearShare;
        suspensions[i]->SetPreload(share * load, carState->hydraulicHeight[i]);
        wheels[i]->inertia = 0.01f;
    }
}

// Damping, gravity, inertia and limits of the body for this frame, from the
// car's settle state, the race and the car's handling.
void PhysicsMover::SetupFrame()
{
    RigidBody *b = rigidBody;
    const float surfaceDrag = GetMeanSurfaceDrag(*carState);
    const int settle = gPhysicsLinks.GetSettleState(car);
    if (settle == SETTLE_SETTLING)
    {
        b->restDampingOn = b->angularDampingOn = 0;
        b->gravity = kSettlingGravity;
        aerodynamics->forceScale = 0.0f;
        aerodynamics->dragScale2 = 1.0f;
        if (Driver != nullptr && Driver->Gas > 0.4f) Driver->SetGas(0.4f);
    }
    else
    {
        b->restDampingOn = b->angularDampingOn = 1;
        b->gravity = RIGID_BODY_GRAVITY;
        aerodynamics->forceScale = onDyno ? 0.0f : 1.0f;
        aerodynamics->dragScale2 = surfaceDrag;
    }
    const int32_t groundInertia = settle != SETTLE_SETTLING && carState->wheelsOnGround > 0 ? 1 : 0;
    if (b->onGroundInertia && !groundInertia && tuning->Body.YawInertiaScale != 0.0f)
        b->angularMomentum.z = b->angularMomentum.z / tuning->Body.YawInertiaScale;
    b->onGroundInertia = groundInertia;

    if (raceSetup.Racing)
    {
        engine->overRevMeter = raceSetup.DragRace ? bMax(engine->overRevMeter, 0.0f) : ENGINE_OVER_REV_OFF;
        const float gas = Driver != nullptr ? Driver->Gas : 0.0f;
        const float pitch = b->GetForward().z;
        if (gas > 0.3f || (carState->wheelsOnGround == 4 && bAbs(pitch) > 0.15f)) b->restDampingOn = 0;
    }

    const float scale = gPhysicsLinks.GetPerformanceScale(car);
    SetPerformanceScale(scale != 0.0f ? scale : carState->baseScale);

    if (onDyno)
        b->yawTorqueLimit = 1e-14f;
    else if (carState->handlingMode == 0)
        b->yawTorqueLimit = tuning->Brakes.YawTorqueLimit[0];
    else if (tuning->Brakes.YawTorqueLimit[1] != 0.0f)
        b->yawTorqueLimit = tuning->Brakes.YawTorqueLimit[1];
    else
    {
        const float slip = carState->GetSlipAngle();
        const bool counterSteering = slip * b->angularMomentum.z < 0.0f && bAbs(slip) > 0.1f;
        b->yawTorqueLimit = counterSteering ? 20.0f : 0.0f;
    }
    b->topSpeedLimit = onDyno ? 0.0f : tuning->TopSpeedLimit;

    // A rear-driven car pushed along a wall at low speed sends part of its
    // drive to the front.
    if (tuning->Drivetrain.RearDriveShare > 0.8f)
    {
        const bool walled = carState->speed * 2.237f < 60.0f && gPhysicsLinks.GetWallContacts(car) > 0;
        driveTrain->rearShare = walled ? 0.65f : tuning->Drivetrain.RearDriveShare;
    }
    for (int i = 0; i < PHYSICS_WHEELS; i++)
        wheels[i]->roadOnly = raceSetup.DragRace ? 1 : 0;
    driveTrain->dragRace = raceSetup.DragRace ? 1 : 0;
}

float PhysicsMover::ShapeThrottle() const
{
    const float gas = Driver != nullptr ? Driver->Gas : 0.0f;
    if (gas <= 0.15f) return 0.0f;
    if (gas < 0.5f && driveTrain->currentGear > GEAR_NEUTRAL && engine->GetRpm() < 3000.0f) return 0.5f;
    return gas;
}

// The driver's pedals, steering and gear wish into the engine, drivetrain,
// steering and aerodynamics.
void PhysicsMover::ApplyInputs()
{
    CarDriver *d = Driver;
    if (d != nullptr && driveTrain->currentGear != GEAR_NEUTRAL && !raceSetup.SpecialRace)
    {
        // Pressing gas with the brakes cancels the lighter of them.
        if (d->Gas > d->Brake && d->Gas > d->Handbrake)
        {
            if (d->Brake < 0.5f) d->SetBrake(0.0f);
            if (d->Handbrake < 0.5f) d->SetHandbrake(0.0f);
        }
        else if (d->Gas < 0.5f)
            d->SetGas(0.0f);
    }
    const float t = ShapeThrottle();
    steering->SetAngle(d != nullptr ? d->Steering : 0);
    engine->throttle = t;
    const int wish = d != nullptr ? d->GetGearTarget() : GEAR_NEUTRAL;
    if (wish > GEAR_NEUTRAL && wish <= driveTrain->GetTopGear())
    {
        if (driveTrain->wantedGear == GEAR_NEUTRAL) driveTrain->requestTimer = 0.0f;
        driveTrain->wantedGear = wish;
    }
    engine->nitrousLevel = carState->GetNitrousLevel();
    if (d != nullptr)
    {
        const int kept = driveTrain->RequestGear(d->GetGearRequest(), carState->rpm);
        d->SetGearRequest(kept);
        d->SetGearTarget(driveTrain->wantedGear);
    }
    aerodynamics->throttle = t;
    aerodynamics->groundFraction = (float)carState->wheelsOnGround * 0.25f;
}

// The rear tyres gain grip with the car's pitch and, while sliding at speed,
// with the slip angle; a hard pull of the handbrake without much slip adds
// nothing for the slip. A recent impact scales the slip share outside grip
// handling.
float PhysicsMover::GetHandbrakeGripFactor(const Wheel *wheel, float slip) const
{
    const float a = slip;
    const float q = bAbs(rigidBody->GetForward().z);
    if (wheel->handbrakeInput > kHandbrakeHardPull && bAbs(a) < kHandbrakeSmallSlip) return q + 1.0f;
    const float d = tuning->Brakes.HandbrakeGrip[0], e = tuning->Brakes.HandbrakeGrip[1];
    float share = e + d;
    if (carState->handlingMode != 0)
    {
        float k = 0.0f;
        const int32_t stamp = gPhysicsLinks.GetLastSolidContactTime(car);
        if (IsTimeSet(stamp))
        {
            const float seconds = (float)((int64_t)gWorldTime.Ticks4000 - stamp) * 0.00025f;
            if (seconds < 4.0f) k = kRecentImpact.GetValue(seconds);
        }
        share = e * k + d;
    }
    const float speedShare = bMin(carState->speed / kHandbrakeFullSpeed, kHandbrakeSpeedEnd);
    const float u = bMin(bAbs(a) * speedShare * share, kHandbrakeGripCap);
    return q + 1.0f + u;
}

void PhysicsMover::SetupWheels(float dt)
{
    const CarDriver *d = Driver;
    const float gas = d != nullptr ? d->Gas : 0.0f;
    const float brake = d != nullptr ? d->Brake : 0.0f;
    const float handbrake = d != nullptr ? d->Handbrake : 0.0f;
    const bool gripRace = raceSetup.DragRace || !raceSetup.DriftRace;

    float g = gripFactor;
    if (carState->handlingMode == 0 && gripRace) g *= kGripRaceScale;
    if (handbrake >= 0.5f)
        handbrakeEase = bMax(handbrakeEase - 20.0f * dt, 0.5f);
    else
        handbrakeEase = bMin(handbrakeEase + 1.0f * dt, 1.0f);
    // The car's terrain value: nothing sets it, so the factor stays 1.
    const float terrain = 0.0f;
    g *= 1.0f - 0.024999976f * terrain;

    const float slip = carState->GetSlipAngle();
    const float mph = carState->forwardSpeed * 2.237f;
    const float balance = tuning->Brakes.Balance;
    const int nitrous = engine->nitrousLevel;
    static const float kNitrousGrip[4] = {1.0f, 1.0f, 1.4f, 1.7f};
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        Wheel *w = wheels[i];
        const bool rear = i >= 2;
        if (rear && gas > 0.8f && brake > 0.5f && mph < 10.0f)
            w->brakeInput = mph * 0.05f;  // a brake-stand launch holds the rear wheels lightly
        else
            w->brakeInput = brake * 2.0f * (rear ? balance : 1.0f - balance);

        const float h = kHandbrakeShare[i] * handbrake;
        if (carState->handlingMode == 0)
            w->handbrakeInput = h > 0.2f ? h + 0.5f : h;
        else
            w->handbrakeInput = h > 0.2f && bAbs(slip) > 0.3f && mph < 80.0f ? h + 0.5f : h;

        w->gripScale = g;
        if (rear && gripRace && !raceSetup.SpecialRace)
            w->gripScale = ((GetHandbrakeGripFactor(w, slip) - 1.0f) * handbrakeEase + 1.0f) * g;
        if (nitrous > 0) w->gripScale *= kNitrousGrip[nitrous > 3 ? 3 : nitrous];
        if (onDyno && !carState->IsDriveWheel(i) && gas == 1.0f) w->gripScale *= 0.0f;
    }
}

void PhysicsMover::ApplyTractionAids(float dt)
{
    const float *driveType = driveTrain->driveType;
    const float value = driveType != nullptr ? driveType[bClamp((int)driveTrain->performanceClass, 0, 3)] : 1.0f;
    const float D = value > 0.0f ? value : 1.0f;
    if (driveTrain->shiftQuality > 0.0f)
        for (int i = 0; i < PHYSICS_WHEELS; i++)
            wheels[i]->gripScale *= 1.0f + bMin(1.0f, driveTrain->shiftQuality / D);

    const int controller = gPhysicsLinks.GetControllerKind(car);
    if (controller < CONTROLLER_REAL || controller > CONTROLLER_RACE_CAR || gPhysicsLinks.IsSpawnFadeRunning(car) ||
        !(carState->forwardSpeed > 0.0f) || raceSetup.SpecialRace)
        return;

    CarState *s = carState;
    if (s->wheelHopCount < 0) s->wheelHopCount = 0;  // a count from outside that no hop makes
    if (s->wheelHopCount != 0)
    {
        if (bAbs(s->GetSlipAngle()) > 0.3f)
            s->wheelHopCount = 0;
        else
        {
            bool calm = true;
            for (int i = 0; i < PHYSICS_WHEELS; i++)
                if (!(wheels[i]->longitudinalSlip < 2.5f)) calm = false;
            if (calm)
            {
                s->wheelHopCalm += dt;
                if (s->wheelHopCalm > 1.0f) s->wheelHopCount = 0;
            }
            else
            {
                s->wheelHopCalm = 0.0f;
                s->wheelHopTimer -= dt;
                if (s->wheelHopTimer < 0.0f)
                {
                    s->wheelHopCount--;
                    s->wheelHopTimer = 0.5f;
                }
            }
        }
    }
    else if (raceSetup.Racing && s->forwardSpeed * 2.237f < 15.0f)
    {
        // A standing start that spins the tyres hard makes the car hop.
        float m = 0.0f;
        int index = 0;
        for (int i = 0; i < PHYSICS_WHEELS; i++)
        {
            const float slip = wheels[i]->longitudinalSlip;
            const float v = bMin(slip, wheels[i]->load / 3.0f * slip);
            if (i == 0 || v > m)
            {
                m = v;
                index = i;
            }
        }
        if (m > 0.5f)
        {
            const float depth = kHopDepth.GetValue(m);
            s->wheelHopDepth = depth / D;
            s->wheelHopCount = (int)((1.5f - depth) * 6.0f + (float)(index & 1));
            s->wheelHopTimer = 0.5f;
            s->wheelHopCalm = 0.0f;
        }
    }

    if (s->wheelHopCount != 0)
    {
        // The grip alternates between the diagonals each time the count steps.
        const bool even = (s->wheelHopCount & 1) == 0;
        for (int i = 0; i < PHYSICS_WHEELS; i++)
        {
            const bool outerPair = i == 0 || i == 3;
            const float w = outerPair == even ? 0.35f : 0.65f;
            wheels[i]->gripScale *= 1.0f - (1.0f - s->wheelHopDepth) * w;
        }
    }
}

// What the shared rest test and hydraulics see of this mover.
void PhysicsMover::GetAidView(MoverAidSubject *m, MoverAidWheels *w)
{
    *m = MoverAidSubject{rigidBody, car, carState, Driver, driveTrain->currentGear, hydraulicState, &restTimer};
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        w->OnGround[i] = wheels[i]->onGround != 0;
        w->Spin[i] = &wheels[i]->spinSpeed;
        w->Compression[i] = suspensions[i]->compression;
        w->Centre[i] = suspensions[i]->wheelCentre;
        w->GroundNormal[i] = wheels[i]->groundNormal;
    }
}

void PhysicsMover::UpdateRestAndBumpStops()
{
    MoverAidSubject m;
    MoverAidWheels w;
    GetAidView(&m, &w);
    const int r = UpdateMoverRest(m, w, restState);
    restState = r;

    bool bumped = false;
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        Suspension *s = suspensions[i];
        if (s->compression != s->GetMaxCompression()) continue;
        bumped = true;
        if (r == REST_MOVING) carState->bumpStopImpulse[i] += s->ApplyBumpStop();
    }
    if (r != REST_MOVING || bumped)
    {
        gPhysicsSubStep = 0.0f;
        BehaviourSystem::UpdateBehaviours();
    }
}

void PhysicsMover::ApplySpinDamping()
{
    const int settle = gPhysicsLinks.GetSettleState(car);
    if (settle == SETTLE_SETTLING || settle == SETTLE_CONTACT || carState->handlingMode >= 2) return;
    const RigidBody *b = rigidBody;
    const float spin = bLength(b->angularVelocity);
    if (spin < 0.5f) rigidBody->AddTorque(b->angularVelocity * (-kSpinDamping.GetValue(spin) * b->mass));
}

void PhysicsMover::ApplyHydraulics()
{
    MoverAidSubject m;
    MoverAidWheels w;
    GetAidView(&m, &w);
    ApplyMoverHydraulics(m, w);
}

void PhysicsMover::ApplyDynoHold()
{
    RigidBody *b = rigidBody;
    const float h = gPhysicsSubStep;
    bVector3 f = bDot(b->lastForce, b->velocity) > 0.0f ? b->lastForce : bVector3(0, 0, 0);
    f += (dynoAnchorPosition - dynoVirtualPosition) * 150.0f - dynoVirtualVelocity * 15.0f;
    dynoVirtualVelocity += f * (b->inverseMass * h);
    dynoVirtualPosition += dynoVirtualVelocity * h;
    dynoVirtualPosition.z = b->position.z;
    b->position.x = dynoVirtualPosition.x;
    b->position.y = dynoVirtualPosition.y;

    // The undriven wheels turn with the virtual road under them.
    const float s = bDot(b->GetForward(), dynoVirtualVelocity);
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        if (carState->IsDriveWheel(i)) continue;
        const float radius = wheels[i]->GetRadius();
        wheels[i]->spinSpeed = bAbs(s) < 0.03f || radius <= 0.0f ? 0.0f : s / radius;
    }
}
