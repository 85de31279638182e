/*
 * Drives a car with simplified physics: a rigid body, one behaviour that holds the engine and all
 * four wheels, and an aerodynamics object. Create builds the parts and loads them from the
 * CarState; after that each Update sets the frame's constants and driver inputs, integrates in
 * short sub-steps and writes the result back to the CarState. UpdateBehaviours refreshes contacts,
 * handles rest and bump stops, then gathers the forces. The global gPhysicsSubStep tells the wheel
 * behaviour how much time a suspension change took, so it must be set before any update of the
 * behaviours.
 */
#include "physics/movers/MellowMover.h"

#include "control/CarDriver.h"
#include "base/Graph.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "base/core/PrintChannels.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/movers/Mellovator.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
#include "performance/CarPerformance.h"
#include "performance/TuningRecord.h"

// Gravity while a car settles after a drop.
static const float kSettlingGravity = 11.0f;
// The slip grip of the tyres: 0.25 and a fortieth of the performance index.
static const float kSlipGripBase = 0.25f;
static const float kSlipGripPerIndex = 0.025f;
// The car's grip loss value (its terrain value): nothing sets it, so the
// factor on the grip stays 1.
static const float kGripLoss = 0.0f;
// The most sub-steps one frame may take (a frame of about 14 s).
static const float kMaxSubSteps = 1000.0f;
// The spin damping of a car with fewer than two wheels down, by spin rate.
static const GraphPoint kRestDampingPoints[3] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {2.0f, 20.0f}};
static const Graph kRestDamping(kRestDampingPoints, 3);

enum
{
    SETTLE_SETTLING = 1,
    GEAR_NEUTRAL_INDEX = 1,
    // Both ends belong to the range, so tracks 4400 to 4499 show no skid marks.
    SKID_TRACKS_FIRST = 4400,
    SKID_TRACKS_LAST = 4499,
};

// Being noexcept, a null return makes the new expression skip the constructor and yield null,
// which Create tests for.
void *MellowMover::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_MELLOW_MOVER, size);
}

void MellowMover::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_MELLOW_MOVER, slot);
}

// Takes no pool slots itself. The pointers start null and built false so that the destructor can
// run on a mover whose Build stopped halfway.
MellowMover::MellowMover(const char *name, const TuningRecord *t, CarDriver *driver, Car *c, CarState *state)
    : BehaviourSystem(name), rigidBody(nullptr), mellovator(nullptr), aerodynamics(nullptr), tuning(t),
      carState(state), car(c), restTimer(0), restState(REST_MOVING), settleState(0), built(false)
{
    Driver = driver;
    for (int i = 0; i < MELLOW_WHEELS; i++)
    {
        wheels[i] = nullptr;
        hydraulicState[i] = HYDRAULIC_IDLE;
    }
    gPhysicsLinks.GetRaceSetup(&raceSetup);
}

// Needs rigidBody to exist already, since the behaviour keeps the pointer it is given here.
Mellovator *MellowMover::MakeBehaviour()
{
    return new Mellovator(tuning, rigidBody, carState->worldCollider);
}

// On failure failedPool names the pool that ran out and false is returned; the parts made so far
// stay in place for the destructor to free.
bool MellowMover::Build(bool topSpeedLimited, int *failedPool)
{
    rigidBody = new RigidBody(&tuning->Body);
    if (rigidBody == nullptr)
    {
        *failedPool = POOL_RIGID_BODY;
        return false;
    }
    // Listing the body at once hands it to the behaviour system, which frees it even if a later
    // step fails. The aerodynamics and the wheels are not listed and are freed by the destructor.
    Append(rigidBody);
    // A zero sub-step keeps the first suspension update from measuring a speed. The compressions
    // start at 0, and a first value of 0.1 taken over the shortest sub-step of 0.0001 would read
    // as a speed of 1000 and feed the dampers.
    gPhysicsSubStep = 0.0f;
    restState = REST_MOVING;

    mellovator = MakeBehaviour();
    if (mellovator == nullptr)
    {
        *failedPool = POOL_MELLOVATOR;
        return false;
    }
    CarPerformance *performance = gPhysicsLinks.GetPerformance(car);
    const float index = performance != nullptr ? performance->GetPerformanceIndex(true, -1.0f) : 0.0f;
    // The clamp keeps the result within 0.25 to 0.5; an index of 4 gives 0.25 + 0.1 = 0.35, and a
    // car without performance data gets 0.25.
    mellovator->slipGrip = kSlipGripBase + kSlipGripPerIndex * bClamp(index, 0.0f, 10.0f);
    mellovator->tyreLimit = GetMellovatorTyreLimit(raceSetup);
    Append(mellovator);

    aerodynamics = Aerodynamics::Create(&tuning->Aero, rigidBody);
    if (aerodynamics == nullptr)
    {
        *failedPool = POOL_AERODYNAMICS;
        return false;
    }
    rigidBody->topSpeedLimit = topSpeedLimited ? tuning->TopSpeedLimit : 0.0f;
    SyncTuning();
    for (int i = 0; i < MELLOW_WHEELS; i++)
    {
        // Wheels 0 and 1 share the first tyre record, wheels 2 and 3 the second.
        wheels[i] = new Wheel(&tuning->Wheels[i], &tuning->Tyres[i / 2], &tuning->Brakes, carState);
        if (wheels[i] == nullptr)
        {
            *failedPool = POOL_WHEEL;
            return false;
        }
    }
    return true;
}

// Deleting null does nothing, so this also serves when the mover itself found no slot. It returns
// null for Create to pass on.
MellowMover *MellowMover::Refuse(MellowMover *m, int failedPool)
{
    const SlotPool *pool = GetBehaviourSlotPool(failedPool);
    SysPrintAlert("MellowMover: %s has no free slot; the car stays without physics\n",
                  pool != nullptr ? pool->Name : "a behaviour pool");
    delete m;
    return nullptr;
}

MellowMover *MellowMover::Create(const TuningRecord *tuning, CarDriver *driver, Car *car)
{
    CarState *state = gPhysicsLinks.GetCarState(car);
    if (tuning == nullptr || state == nullptr)
    {
        SysPrintAlert("MellowMover: a car without tuning or body gets no physics\n");
        return nullptr;
    }
    MellowMover *m = new MellowMover("MeloMvr", tuning, driver, car, state);
    if (m == nullptr) return Refuse(nullptr, POOL_MELLOW_MOVER);
    int failed = -1;
    if (!m->Build(!gPhysicsLinks.IsRemote(car), &failed)) return Refuse(m, failed);
    m->built = true;
    m->SyncFromCarState();
    return m;
}

MellowMover::~MellowMover()
{
    // A mover refused by Create may have no rigid body, so only a complete one is touched here.
    // Gravity is put back because a settling frame may have left it at 11.
    if (built)
    {
        gPhysicsLinks.SetCollisionBodyAwake(car, true);
        rigidBody->gravity = RIGID_BODY_GRAVITY;
    }
    Aerodynamics::Destroy(aerodynamics);
    for (int i = 0; i < MELLOW_WHEELS; i++)
        delete wheels[i];
    // The behaviour system deletes the listed behaviours.
}

// Runs at build time and again each frame, as hydraulic heights and speed change. The centre of
// mass comes first because ComputeStaticLoads divides the weight between the axles by it.
// Downforce grows with forward speed and is 0 for a reversing car, whose wheels then carry the
// weight alone.
void MellowMover::SyncTuning()
{
    rigidBody->centreOfMassOffset = bVector3(tuning->CentreOfMass[0], tuning->CentreOfMass[1], tuning->CentreOfMass[2]);
    rigidBody->SetMassProperties();
    for (int i = 0; i < MELLOW_WHEELS; i++)
        mellovator->rideHeightOffset[i] = carState->hydraulicHeight[i];
    const float forceScale = aerodynamics != nullptr ? aerodynamics->forceScale : 1.0f;
    const float downforce = (tuning->Aero.Downforce[0] + tuning->Aero.Downforce[1]) * forceScale *
                            bMax(carState->forwardSpeed, 0.0f);
    mellovator->ComputeStaticLoads(downforce);
}

// The driver's pedals within 0..1.
static float Pedal(float x)
{
    return bClamp(x, 0.0f, 1.0f);
}

void MellowMover::SyncFromCarState()
{
    const CarState *s = carState;
    Mellovator *m = mellovator;
    const CarDriver *d = Driver;
    m->steering = d != nullptr ? d->Steering : 0;
    m->throttle = d != nullptr ? Pedal(d->Gas) : 0.0f;
    // Without a driver the request is 1. The gearbox acts only on -1 and 0, so the car keeps its
    // gear.
    m->gearRequest = d != nullptr ? Driver->GetGearRequest() : GEAR_NEUTRAL_INDEX;
    m->brake = d != nullptr ? Pedal(d->Brake) : 0.0f;
    rigidBody->SetState(s->position, s->matrix, s->velocity, s->angularVelocity);
    m->SetSpins(s->wheelSpinSpeed[0], s->wheelSpinSpeed[1], s->wheelSpinSpeed[2], s->wheelSpinSpeed[3]);
    // A gear the gearbox does not have (from a damaged state) is neutral.
    m->gear = s->gear >= 0 && s->gear <= m->GetTopGear() ? s->gear : GEAR_NEUTRAL_INDEX;
    m->engineRpm = s->rpm;
    UpdateBehaviours();
}

// Damping, gravity, the air's on-ground factor and the body's ground inertia
// for this frame, from the hold of the behaviour and the car's settle state;
// then the performance scale.
void MellowMover::SetupFrame()
{
    gPhysicsLinks.GetRaceSetup(&raceSetup);
    mellovator->tyreLimit = GetMellovatorTyreLimit(raceSetup);
    settleState = gPhysicsLinks.GetSettleState(car);
    RigidBody *b = rigidBody;
    const float surfaceDrag = GetMeanSurfaceDrag(*carState);
    // This is the count in the car state, as last published, not the behaviour's current contacts.
    const int down = carState->wheelsOnGround;
    // A held car keeps the value it had, unless no wheel is down; the other two branches choose it
    // anew.
    int32_t ground = b->onGroundInertia;
    if (mellovator->hold)
    {
        b->restDampingOn = b->angularDampingOn = 0;
        b->gravity = RIGID_BODY_GRAVITY;
        aerodynamics->forceScale = 0.0f;
    }
    else if (settleState == SETTLE_SETTLING)
    {
        b->restDampingOn = b->angularDampingOn = 0;
        b->gravity = kSettlingGravity;
        // Three wheels down give 0.75 of the aerodynamic force, none give 0.
        aerodynamics->forceScale = (float)down / 4.0f;
        aerodynamics->dragScale2 = 1.0f;
        ground = 0;
    }
    else
    {
        b->restDampingOn = b->angularDampingOn = 1;
        b->gravity = RIGID_BODY_GRAVITY;
        aerodynamics->forceScale = 1.0f;
        aerodynamics->dragScale2 = surfaceDrag;
        ground = 1;
    }
    if (down <= 0) ground = 0;
    // Acts only on the change from ground to air inertia: with a scale of 2, a yaw momentum of 10
    // becomes 5. Keeping the old momentum under a different inertia would change the yaw rate at
    // the moment of take-off.
    if (b->onGroundInertia && !ground && tuning->Body.YawInertiaScale != 0.0f)
        b->angularMomentum.z = b->angularMomentum.z / tuning->Body.YawInertiaScale;
    b->onGroundInertia = ground;

    // Must follow the branches above, since the static loads use the forceScale they set.
    SyncTuning();
    ApplyInputs();
    mellovator->steering = Driver != nullptr ? Driver->Steering : 0;

    float p = gPhysicsLinks.GetPerformanceScale(car);
    if (p == 0.0f) p = carState->baseScale;
    aerodynamics->speedScale = p;
    aerodynamics->dragScale = 1.0f - gPhysicsLinks.GetSlipstreamFactor(car);
    b->performanceScale = p;
    // A scale above 1 acts more than once in the wheels. At 1.2 the grip limit rises by 1.2, the
    // limited force is then multiplied by 1 + 2.5 * 0.2 = 1.5, and the drive torque by 1 + 3 * 0.2
    // = 1.6.
    mellovator->grip = mellovator->gripScale = p;
    mellovator->grip *= 1.0f - 0.025f * kGripLoss;
}

void MellowMover::ApplyInputs()
{
    const CarDriver *d = Driver;
    Mellovator *m = mellovator;
    const float gas = d != nullptr ? Pedal(d->Gas) : 0.0f;
    m->throttle = gas;
    m->gearRequest = d != nullptr ? Driver->GetGearRequest() : GEAR_NEUTRAL_INDEX;
    // A full handbrake of 1 counts as a brake of 0.5. That is above the 0.4 that holds a nearly
    // still car on a slope but below the 0.95 that locks a wheel.
    m->brake = d != nullptr ? Pedal(bMax(d->Brake, d->Handbrake * 0.5f)) : 0.0f;
    m->nitrousLevel = carState->GetNitrousLevel();
    aerodynamics->throttle = gas;
    aerodynamics->groundFraction = (float)carState->wheelsOnGround * 0.25f;
    // Cleared once per frame because ApplyBumpStops adds to these in each sub-step, so they end as
    // the frame's totals.
    for (int i = 0; i < MELLOW_WHEELS; i++)
        carState->bumpStopImpulse[i] = 0.0f;
}

void MellowMover::Integrate(float dt)
{
    // If dt times the rate is 2.3, the frame takes 3 steps of dt / 3, so below the cap no step is
    // longer than the rate allows. A dt of 0 still makes one step of no length. The cap is applied
    // before the cast because a huge float does not fit an int.
    const int n = dt > 0.0f ? (int)bMin(dt * MELLOW_SUB_STEPS_PER_SECOND, kMaxSubSteps) + 1 : 1;
    const float h = dt / (float)n;
    for (int i = 0; i < n; i++)
    {
        gPhysicsSubStep = h;
        Step(h);
        // Integration slowly bends the axes out of square, while the wheel code takes them as unit
        // vectors when it projects velocities on them.
        OrthonormalizeMatrix(&rigidBody->orientation);
    }
}

float MellowMover::Update(float dt)
{
    SetupFrame();
    Integrate(dt);
    PublishToCarState(dt);
    return dt;
}

// Contacts, compressions and centres are copied as they are now, so a view goes stale with the
// next suspension update and each user makes its own. Spins and the rest timer go out as
// addresses, through which the helpers can change the mover's own values.
void MellowMover::GetAidView(MoverAidSubject *m, MoverAidWheels *w)
{
    *m = MoverAidSubject{rigidBody, car, carState, Driver, mellovator->gear, hydraulicState, &restTimer};
    for (int i = 0; i < MELLOW_WHEELS; i++)
    {
        w->OnGround[i] = mellovator->contact[i] != 0;
        w->Spin[i] = &mellovator->spin[i];
        w->Compression[i] = mellovator->compression[i];
        w->Centre[i] = mellovator->GetWheelCentre(i);
        w->GroundNormal[i] = mellovator->groundNormal[i];
    }
}

void MellowMover::UpdateBehaviours()
{
    BehaviourSystem::UpdateBehaviours();
    MoverAidSubject m;
    MoverAidWheels w;
    GetAidView(&m, &w);
    const int r = UpdateMoverRest(m, w, restState);
    restState = r;
    // Bump stops push only a moving car; an impulse on a resting one would stir it again.
    const float impulses = r == REST_MOVING ? mellovator->ApplyBumpStops(carState) : 0.0f;
    if (r != REST_MOVING || impulses > 0.0f)
    {
        // The rest test or an impulse may have changed the body, so the behaviours are brought up
        // to date. The sub-step is 0 for this pass because an unchanged compression measured again
        // over a real one would give a speed of 0 and lose the damping force.
        gPhysicsSubStep = 0.0f;
        BehaviourSystem::UpdateBehaviours();
    }
    // Set before the forces are computed, so that the slope hold, which needs a brake above 0.4,
    // already applies. ApplyInputs replaces it with the driver's brake in the next frame.
    if (restState == REST_AT_REST) mellovator->brake = 1.0f;
    ComputeForces();
}

// A car with fewer than two wheels down, not settling and not held, has its
// spin damped.
void MellowMover::ApplyRestDamping()
{
    if (settleState == SETTLE_SETTLING || mellovator->hold || mellovator->CountContacts() >= 2) return;
    RigidBody *b = rigidBody;
    const bVector3 w = b->angularVelocity;
    // The torque opposes the spin and scales with mass: at a rate of 2 and a mass of 1000 its size
    // is 2 * 20 * 1000 = 40000. Up to a rate of 0.1 there is none.
    b->AddTorque(w * (-kRestDamping.GetValue(bLength(w)) * b->mass));
}

void MellowMover::ComputeForces()
{
    // Besides loading the body, this stores each wheel's tyre force, from which GetDerivative
    // works out the spin, so it must run after the contacts are updated.
    mellovator->PrepareForces();
    aerodynamics->Apply(nullptr, raceSetup.DriftRace);
    MoverAidSubject m;
    MoverAidWheels w;
    GetAidView(&m, &w);
    ApplyMoverHydraulics(m, w);
    // The damping stays out of the way as soon as the car has input of either kind.
    if (car == nullptr || (!gPhysicsLinks.HasDriverInput(car) && !gPhysicsLinks.HasAnyInput(car))) ApplyRestDamping();
    gPhysicsLinks.ApplyCarStepHook(car);
}

void MellowMover::PublishToCarState(float dt)
{
    CarState *s = carState;
    const RigidBody *b = rigidBody;
    const Mellovator *m = mellovator;
    s->steeringAngle = FollowShownSteering(s->steeringAngle, m->steering, dt);
    s->position = b->position;
    s->matrix = b->orientation;
    s->UpdateReferencePoint(b->centreOfMassOffset);
    s->previousMatrix = s->matrix;
    s->SetVelocity(b->velocity);
    s->angularVelocity = b->angularVelocity;
    const bVector3 forward = b->GetForward();
    s->heading = (uint16_t)bATan(forward.x, forward.y);
    // Negative when the car rolls backwards. It uses the velocity just stored, so it must follow
    // SetVelocity.
    s->forwardSpeed = bDot(forward, s->velocity);
    s->slipPairA = s->slipPairB = 0.0f;

    float usage = 0.0f;
    for (int i = 0; i < MELLOW_WHEELS; i++)
    {
        // A missing wheel keeps what removing it left: on the ground, at rest.
        if (!s->wheelPresent[i]) continue;
        Wheel *w = wheels[i];
        const bool down = m->contact[i] != 0;
        w->spinSpeed = m->spin[i];
        w->spinAngle = WrapWheelSpinAngle(w->spinAngle + dt * m->spin[i]);
        s->wheelSpinSpeed[i] = w->spinSpeed;
        s->wheelSpinAngle[i] = w->spinAngle;
        // Only the shown wheel is capped; the behaviour keeps the full compression for its spring.
        s->wheelCompression[i] = bMin(m->compression[i], tuning->Suspension[i / 2].VisualCompression);
        s->SetWheelOnGround(i, down);
        s->SetWheelSurface(i, m->surface[i]);
        s->wheelLoad[i] = m->springForce[i];
        s->wheelBumpHeight[i] = 0.0f;
        s->wheelRoughness[i] = 0.0f;
        // Forces are worked out only for wheels in contact, so a wheel in the air still holds the
        // slip and skid flag of its last touch, which must not be shown.
        s->wheelSlip[i][0] = down ? m->groundData[i][0] : 0.0f;
        s->wheelSlip[i][1] = down ? m->groundData[i][1] : 0.0f;
        s->wheelGripUsage[i] = down && m->skid[i] ? 1.0f : 0.0f;
        usage += s->wheelGripUsage[i];
        w->onGround = down ? 1 : 0;
        w->surface = m->surface[i];
        w->contactPoint = m->GetContactPoint(i);
        w->groundNormal = m->groundNormal[i];
        w->load = m->springForce[i];
        w->sliding = m->skid[i];
        w->gripUsage = 0.0f;
    }
    // Two skidding wheels give 0.5. A missing wheel adds nothing but still counts among the four.
    s->meanGripUsage = usage / 4.0f;
    s->UpdateWheelMatrices();

    const int track = raceSetup.TrackNumber;
    const bool marks = !(track >= SKID_TRACKS_FIRST && track <= SKID_TRACKS_LAST) && gPhysicsLinks.LeavesSkidMarks(car);
    for (int i = 0; i < MELLOW_WHEELS; i++)
    {
        // This loop includes missing wheels and comes after the matrices are updated, so each
        // wheel follows the finished car state.
        wheels[i]->FollowCarState(s);
        if (marks) wheels[i]->UpdateSkidMark(dt, car);
    }
    s->rpm = m->engineRpm;
    s->gear = m->gear;
    s->effectiveThrottle = m->throttle;
    // There is no clutch in this model: the rpm follows straight from the driven wheels through
    // the gear.
    s->clutchEngagedFlag = 1;
}

// One path serves writing and reading, so the order of the calls is the layout of the block.
void MellowMover::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("MellowMover");
    rigidBody->DoSnapshot(stream);
    mellovator->DoSnapshot(stream);
    // The aerodynamics puts nothing in the stream. Resetting it on both writing and reading lets
    // the saved run and the restored one go on from the same state.
    if (stream->IsWriting() || stream->IsReading()) aerodynamics->ResetTransients();
    for (int i = 0; i < MELLOW_WHEELS; i++)
    {
        wheels[i]->DoSnapshot(stream);
        stream->Bytes(&hydraulicState[i], 1, 4, true);
        // A value outside the known states becomes idle and fails the stream, so the hydraulics
        // never run on it.
        if (stream->IsReading() && (hydraulicState[i] < HYDRAULIC_IDLE || hydraulicState[i] > HYDRAULIC_FALLING))
        {
            hydraulicState[i] = HYDRAULIC_IDLE;
            stream->Fail();
        }
    }
    stream->EndBlock();
}
