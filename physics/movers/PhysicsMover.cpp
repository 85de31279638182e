/*
 * Simulates a car in small steps and mirrors the result into its CarState. Create builds and links
 * the behaviours, loads them from the car state and computes the first forces. Each frame, Update
 * prepares the inputs and aids once, runs the sub-steps and then publishes. Within
 * UpdateBehaviours the forces come last, because they read the springs, wheels and drivetrain just
 * updated. The rigid body's force accumulator is the shared meeting point: the tyre solver reads
 * what is already in it before the tyres' own forces are added.
 */
#include "physics/movers/PhysicsMover.h"

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/core/PrintChannels.h"
#include "cars/parts/CarTypeInfo.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/vehicle/Engine.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Suspension.h"
#include "physics/vehicle/TwoWheelAckermanSteering.h"
#include "physics/vehicle/Wheel.h"
#include "performance/CarPerformance.h"
#include "performance/CarPhysicsData.h"
#include "performance/TuningRecord.h"
#include "physics/vehicle/SurfaceFactors.h"

// The pull that limits how fast the shown revs may fall, by shift and
// drivetrain upgrade level.
static const float kRevFallTorque[8] = {2.5f, 2.5f, 2.5f, 2.5f, 15.0f, 15.0f, 15.0f, 15.0f};
// Drag-race scales by the race's AI skill.
static const float kShiftWindowScale[3] = {3.0f, 1.5f, 1.0f};
// Indexed, like the table above, by an AI skill that SetupDragRace first clamps to 0..2.
static const float kClutchRateScale[3] = {0.4f, 0.8f, 1.0f};
// The AI skill record's drivetrain offset limits: fields 11 to 16.
static const int kAIOffsetFirstField = 11;
static const int kAIOffsetFields = 6;

// Driver kinds of the race that the mover asks about.
enum
{
    DRIVER_KIND_HUMAN_PLAYER = 1,
    DRIVER_KIND_COMPUTER = 2,
};

// Builds no behaviour; it only leaves every pointer null and built false, so that Create can
// delete a mover whose construction stopped halfway.
PhysicsMover::PhysicsMover(const TuningRecord *t, CarDriver *driver, Car *c, CarState *state)
    : BehaviourSystem("PhysMov"), rigidBody(nullptr), steering(nullptr), engine(nullptr), driveTrain(nullptr),
      aerodynamics(nullptr), tuning(t), carState(state), car(c), restState(REST_MOVING), comShifted(0), restTimer(0),
      gripFactor(1.0f), handbrakeEase(1.0f), onDyno(0), built(false)
{
    Driver = driver;
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        suspensions[i] = nullptr;
        wheels[i] = nullptr;
        hydraulicState[i] = 0;
    }
    dynoAnchorPosition = dynoVirtualPosition = dynoVirtualVelocity = bVector3(0, 0, 0);
    bIdentity(&dynoAnchorMatrix);
    meanForce = meanTorque = bVector3(0, 0, 0);
    gPhysicsLinks.GetRaceSetup(&raceSetup);
}

// Names the pool that had no slot; false.
static bool Refuse(int *failedPool, int pool)
{
    *failedPool = pool;
    return false;
}

// The order of the Append calls fixes the list order, and with it the layout of the state floats.
// Each behaviour is appended as soon as it exists, so after a failure the behaviour system frees
// it. Steering and aerodynamics are not in the list and are released by the destructor.
bool PhysicsMover::BuildBehaviours(const CarTypeInfo *carType, int *failedPool)
{
    const int8_t bonus = carType != nullptr ? carType->TopSpeedBonus : 0;
    rigidBody = new RigidBody(&tuning->Body);
    if (rigidBody == nullptr) return Refuse(failedPool, POOL_RIGID_BODY);
    Append(rigidBody);
    rigidBody->topSpeedLimit = tuning->TopSpeedLimit;
    rigidBody->topSpeedBonus = bonus;
    rigidBody->centreOfMassOffset = bVector3(tuning->CentreOfMass[0], tuning->CentreOfMass[1], tuning->CentreOfMass[2]);

    steering = new TwoWheelAckermanSteering(tuning);
    if (steering == nullptr) return Refuse(failedPool, POOL_STEERING);

    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        // Tyre and suspension records are per axle: i / 2 gives 0 for wheels 0 and 1, and 1 for
        // wheels 2 and 3. The brakes are one record for all four.
        wheels[i] = new Wheel(&tuning->Wheels[i], &tuning->Tyres[i / 2], &tuning->Brakes, carState);
        if (wheels[i] == nullptr) return Refuse(failedPool, POOL_WHEEL);
        Append(wheels[i]);
        // The suspension is tied to the wheel just made, so the wheel must come first. Only wheels
        // 0 and 1 receive the steering; the rear ones get null.
        suspensions[i] = new Suspension(i, rigidBody, wheels[i], i < 2 ? steering : nullptr, &tuning->Suspension[i / 2]);
        if (suspensions[i] == nullptr) return Refuse(failedPool, POOL_SUSPENSION);
        Append(suspensions[i]);
    }
    // Partners are the two wheels of one axle, linked both ways once all four suspensions exist.
    suspensions[0]->partner = suspensions[1];
    suspensions[1]->partner = suspensions[0];
    suspensions[2]->partner = suspensions[3];
    suspensions[3]->partner = suspensions[2];

    engine = new Engine(&tuning->Engine, carState);
    if (engine == nullptr) return Refuse(failedPool, POOL_ENGINE);
    Append(engine);
    engine->torqueBonus = bonus;

    const float *driveType = GetDriveTypeRecord(GetDriveTypeRow(tuning->Drivetrain.RearDriveShare));
    driveTrain = new DriveTrain(&tuning->Drivetrain, driveType, engine, wheels, carState);
    if (driveTrain == nullptr) return Refuse(failedPool, POOL_DRIVETRAIN);
    Append(driveTrain);

    aerodynamics = Aerodynamics::Create(&tuning->Aero, rigidBody);
    if (aerodynamics == nullptr) return Refuse(failedPool, POOL_AERODYNAMICS);
    return true;
}

// A stale performance model is brought up to date for the race kind; the
// drivetrain takes its class and the engine its drivetrain.
void PhysicsMover::SetupPerformanceClass()
{
    CarPerformance *performance = gPhysicsLinks.GetPerformance(car);
    if (performance != nullptr)
    {
        if (performance->IsStale() && performance->GetCarType() != -1)
        {
            const PhysicsRaceSetup &r = raceSetup;
            int mode = PERFORMANCE_MODE_NONE;
            // The order settles races with several flags: drift counts only without drag, and
            // short track wins over drag. Drift and drag together give the drag mode; short track
            // and drag together give the short-track mode.
            if (r.DriftRace && !r.DragRace)
                mode = PERFORMANCE_MODE_DRIFT;
            else if (r.ShortTrackRace)
                mode = PERFORMANCE_MODE_SHORT_TRACK;
            else if (r.DragRace)
                mode = PERFORMANCE_MODE_DRAG;
            performance->Compute(mode, true, true);
        }
        // Read after any Compute above, so the drivetrain gets the class of the refreshed model.
        // Without a performance model its class is left as constructed.
        driveTrain->performanceClass = (int8_t)performance->GetClass();
    }
    // The engine is built before the drivetrain, so this back link can only be set once both
    // exist.
    engine->driveTrain = driveTrain;
}

// The drivetrain's drag-race settings: a human's shift window and a
// computer racer's clutch rate by the race's AI skill, and the racer's shift
// offset limits from the AI tuning of its difficulty.
void PhysicsMover::SetupDragRace()
{
    if (!raceSetup.DragRace) return;
    // Clamped because it indexes three-entry tables: -1 becomes 0 and 5 becomes 2.
    const int skill = raceSetup.AiSkill < 0 ? 0 : (raceSetup.AiSkill > 2 ? 2 : raceSetup.AiSkill);
    const bool freeRoam = gPhysicsLinks.IsFreeRoamMode();
    const int driverKind = gPhysicsLinks.GetDriverKind(car);
    if (driverKind == DRIVER_KIND_HUMAN_PLAYER)
    {
        if (!freeRoam) driveTrain->shiftWindowScale = kShiftWindowScale[skill];
        return;
    }
    const int controllerKind = gPhysicsLinks.GetControllerKind(car);
    if (driverKind != DRIVER_KIND_COMPUTER || controllerKind < CONTROLLER_KIND_DRAG ||
        controllerKind > CONTROLLER_KIND_TRAFFIC)
        return;
    if (!freeRoam) driveTrain->clutchRateScale = kClutchRateScale[skill];
    const int difficulty = gPhysicsLinks.GetControllerDifficulty(car);
    float f[kAIOffsetFields];
    // The short-circuit keeps the lookup to difficulties 0..9. When it fails, f was not filled and
    // the drivetrain keeps its own offset limits.
    if (difficulty < 0 || difficulty > 9 ||
        !gPhysicsLinks.GetAISkillFloats(difficulty, kAIOffsetFirstField, kAIOffsetFields, f))
        return;
    driveTrain->downshiftOffsetMin = f[0];
    driveTrain->downshiftOffsetMax = f[1];
    driveTrain->upshiftOffsetMin = f[2];
    driveTrain->upshiftOffsetMax = f[3];
    driveTrain->secondGearOffsetMin = f[4];
    driveTrain->secondGearOffsetMax = f[5];
}

PhysicsMover *PhysicsMover::Create(const TuningRecord *tuning, const CarTypeInfo *carType, CarDriver *driver, Car *car)
{
    CarState *state = gPhysicsLinks.GetCarState(car);
    if (tuning == nullptr || state == nullptr)
    {
        SysPrintAlert("PhysicsMover: a car without tuning or body gets no physics\n");
        return nullptr;
    }
    PhysicsMover *m = new PhysicsMover(tuning, driver, car, state);
    int failed = -1;
    if (!m->BuildBehaviours(carType, &failed))
    {
        // Nothing is left half-built: the slots taken so far go back.
        const SlotPool *pool = GetBehaviourSlotPool(failed);
        SysPrintAlert("PhysicsMover: %s has no free slot; the car stays without physics\n",
                      pool != nullptr ? pool->Name : "a behaviour pool");
        // built is still false here, so the destructor skips the steps that need a rigid body.
        delete m;
        return nullptr;
    }
    m->built = true;
    m->SetupPerformanceClass();
    m->SetupDragRace();
    // The first UpdateBehaviours below runs outside a frame, so the shared sub-step is cleared for
    // it; Update sets it before each Step.
    gPhysicsSubStep = 0.0f;
    m->handbrakeEase = 1.0f;
    m->restState = REST_MOVING;
    m->comShifted = 0;
    m->SetupAxleLoads();
    // The car state must be loaded before UpdateBehaviours, or the first forces would be computed
    // from the behaviours' initial values.
    m->SyncFromCarState();
    m->UpdateBehaviours();
    return m;
}

PhysicsMover::~PhysicsMover()
{
    if (built)
    {
        gPhysicsLinks.SetCollisionBodyAwake(car, true);
        rigidBody->gravity = RIGID_BODY_GRAVITY;
        // A shifted centre of mass goes back to the tuning's offset. The car state's position is
        // that of the rigid body, so it is copied again and the reference point is derived from
        // the restored offset; otherwise the next mover would start from the shifted one.
        if (comShifted)
        {
            rigidBody->SetCentreOfMassOffset(
                bVector3(tuning->CentreOfMass[0], tuning->CentreOfMass[1], tuning->CentreOfMass[2]));
            carState->position = rigidBody->position;
            carState->UpdateReferencePoint(rigidBody->centreOfMassOffset);
        }
    }
    delete steering;
    Aerodynamics::Destroy(aerodynamics);
    // The behaviour system deletes the listed behaviours.
}

// Loads the body, wheel spins, revs and gear from the car state. What the car state is not asked
// for starts at rest: the springs have no compression or speed, and the clutch is fully engaged
// with no remembered slip.
void PhysicsMover::SyncFromCarState()
{
    CarState *s = carState;
    rigidBody->SetState(s->position, s->matrix, s->velocity, s->angularVelocity);
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        suspensions[i]->compression = suspensions[i]->compressionSpeed = 0.0f;
        wheels[i]->spinAngle = s->wheelSpinAngle[i];
        wheels[i]->spinSpeed = s->wheelSpinSpeed[i];
    }
    engine->angularSpeed = s->rpm * ENGINE_RADIAN_PER_RPM;
    driveTrain->clutch = 1.0f;
    driveTrain->clutchPhase = CLUTCH_PHASE_ENGAGED;
    // A gear the gearbox does not have (from a damaged state) is neutral.
    const int gear = s->gear >= GEAR_REVERSE && s->gear <= driveTrain->GetTopGear() ? s->gear : GEAR_NEUTRAL;
    driveTrain->targetGear = driveTrain->currentGear = gear;
    driveTrain->lastSlipRpm = 0.0f;
}

void PhysicsMover::SetPerformanceScale(float scale)
{
    engine->torqueScale = scale;
    rigidBody->performanceScale = scale;
    aerodynamics->speedScale = scale;
    for (int i = 0; i < PHYSICS_WHEELS; i++)
        wheels[i]->performanceGrip = scale;
    // The slipstream lowers drag apart from the scale: a factor of 0.2 leaves a dragScale of 0.8.
    // It is sampled only when this method is called.
    aerodynamics->dragScale = 1.0f - gPhysicsLinks.GetSlipstreamFactor(car);
}

void PhysicsMover::SetOnDyno(bool on)
{
    // Only the change from off to on takes the anchor. Repeated calls with true keep the first
    // one, so the car cannot creep away from it.
    if (on && !onDyno)
    {
        dynoAnchorPosition = rigidBody->position;
        dynoAnchorMatrix = rigidBody->orientation;
        dynoVirtualPosition = dynoAnchorPosition;
        dynoVirtualVelocity = bVector3(0, 0, 0);
    }
    onDyno = on ? 1 : 0;
}

float PhysicsMover::Update(float dt)
{
    // Read once, so every sub-step of the frame works with the same race settings.
    gPhysicsLinks.GetRaceSetup(&raceSetup);
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        // Cleared per frame, not per sub-step, so that values set during the sub-steps are still
        // there after the frame.
        carState->hydraulicJump[i] = 0;
        carState->bumpStopImpulse[i] = 0.0f;
    }
    SetupAxleLoads();
    SetupFrame();
    ApplyInputs();
    SetupWheels(dt);
    ApplyTractionAids(dt);

    meanForce = meanTorque = bVector3(0, 0, 0);
    // Truncating and adding 1 keeps h at or below the limit. For dt = 1/60, 0.01667 / 0.0044 is
    // 3.79, so n is 4 and h is about 0.00417. A dt of zero still makes one step, of length 0, so
    // the forces' mean has a valid divisor.
    const int n = dt > 0.0f ? (int)(dt / PHYSICS_MAX_SUB_STEP) + 1 : 1;
    const float h = dt / (float)n;
    for (int i = 0; i < n; i++)
    {
        gPhysicsSubStep = h;
        Step(h);
        meanForce += rigidBody->lastForce;
        meanTorque += rigidBody->lastTorque;
        // Euler steps slowly stretch and skew the matrix. Its rows serve as unit axes in dot
        // products, so it is repaired after every sub-step rather than once a frame.
        OrthonormalizeMatrix(&rigidBody->orientation);
    }
    const float count = (float)n;
    meanForce = bVector3(meanForce.x / count, meanForce.y / count, meanForce.z / count);
    meanTorque = bVector3(meanTorque.x / count, meanTorque.y / count, meanTorque.z / count);

    Publish(dt);
    UpdateSkidMarks(dt);
    return dt;
}

void PhysicsMover::UpdateBehaviours()
{
    BehaviourSystem::UpdateBehaviours();
    UpdateRestAndBumpStops();
    ComputeForces();
}

// Order matters: the springs' forces become the wheels' loads, the loads go into the tyre forces,
// and those are added to the body. The dyno hold comes last, when the other forces are in.
void PhysicsMover::ComputeForces()
{
    if (onDyno && gPhysicsLinks.GetRacingDriverKind(car) == DRIVER_KIND_COMPUTER) engine->throttleScale = 1.5f;
    rigidBody->PrepareForces();
    aerodynamics->Apply(nullptr, raceSetup.DriftRace);
    for (int i = 0; i < PHYSICS_WHEELS; i++)
        wheels[i]->SetLoad(suspensions[i]->contact, suspensions[i]->springForce);
    ComputeTyreForces();
    // A wheel in the air adds nothing. The arm runs from the body's position to the contact point,
    // so a tyre force also turns and pitches the body.
    for (int i = 0; i < PHYSICS_WHEELS; i++)
        if (suspensions[i]->contact)
            rigidBody->AddForceAtPoint(wheels[i]->tyreForce, wheels[i]->contactPoint - rigidBody->position);
    ApplySpinDamping();
    gPhysicsLinks.ApplyCarStepHook(car);
    if (raceSetup.DriftRace && !raceSetup.DragRace)
        driveTrain->ApplySlideAssist(rigidBody, raceSetup.AiSkill,
                                     gPhysicsLinks.GetDriverKind(car) == DRIVER_KIND_COMPUTER);
    ApplyHydraulics();
    if (onDyno) ApplyDynoHold();
}

// The body frame's view of a world vector.
static bVector3 ToBodyFrame(const bMatrix4 &m, const bVector3 &v)
{
    // A rotation only, with no translation, and right only while the rows are unit length. With
    // forward (0, 1, 0), a world vector (0, 5, 0) becomes x = 5.
    return bVector3(bDot(v, m.v0.Vec3()), bDot(v, m.v1.Vec3()), bDot(v, m.v2.Vec3()));
}

// Finds longitudinal forces that agree with the wheels' torques and the body's acceleration. Each
// depends on the others, so they are approached by repeated passes from the tyres' first estimate,
// and the grip limit is applied afterwards.
void PhysicsMover::ComputeTyreForces()
{
    const float engineTorque = driveTrain->GetEngineTorque();
    driveTrain->ApplyClutchTorque(engineTorque);
    const bool inCollision = gPhysicsLinks.GetCollisionCount(car) != 0;
    for (int i = 0; i < PHYSICS_WHEELS; i++)
        wheels[i]->ComputeTyreForces(inCollision);

    // Each gripping tyre's force is relaxed towards what its torque gives
    // once the wheel turns with the body's acceleration at its mount.
    RigidBody *b = rigidBody;
    // Taken before ComputeForces adds the tyre forces, so the passes can add their own current
    // tyre sum without counting it twice.
    const bVector3 applied = ToBodyFrame(b->orientation, b->forceAccumulator);
    const float yawInverse = (b->onGroundInertia ? b->inverseInertiaGround : b->inverseInertia)(2, 2);
    // The passes change the tyres' forces, the wheels' torques and the
    // engine's load, and nothing the engaged coupling reads.
    DriveTrain::EngagedPasses engaged;
    const bool isEngaged = driveTrain->PrepareEngagedPasses(&engaged);
    // What the passes read of the wheels and mounts, read once: only the
    // tyres' longitudinal forces and the wheels' drive torques move.
    struct PassWheel
    {
        bVector3 AxisX, AxisY, Mount;
        float Radius, Inertia;
        bool Relaxed;
    } pw[PHYSICS_WHEELS];
    const float inverseMass = b->inverseMass;
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        const Wheel *w = wheels[i];
        pw[i].AxisX = w->localMatrix.v0.Vec3();
        pw[i].AxisY = w->localMatrix.v1.Vec3();
        pw[i].Mount = suspensions[i]->mountOffset;
        pw[i].Radius = w->GetRadius();
        pw[i].Inertia = w->inertia;
        // Sliding and locked wheels keep their first estimate but still count in the sums. The
        // radius test also guards the division by it in the passes.
        pw[i].Relaxed = !(w->sliding || w->locked) && pw[i].Radius > 0.0f;
    }
    for (int pass = 0; pass < 5; pass++)
    {
        bVector3 sum = applied;
        float yaw = 0.0f;
        for (int i = 0; i < PHYSICS_WHEELS; i++)
        {
            // The wheel's force in the car frame.
            const bVector3 f = pw[i].AxisX * wheels[i]->forceX + pw[i].AxisY * wheels[i]->forceY;
            const bVector3 &m = pw[i].Mount;
            sum += f;
            // The up component of mount × force: 1000 forward at m.y = 0.8 gives a yaw torque of
            // -800.
            yaw += f.y * m.x - f.x * m.y;
        }
        const float ax = sum.x * inverseMass, ay = sum.y * inverseMass;
        const float z = yaw * yawInverse;
        // A second loop, so all four wheels are corrected from the same body acceleration and
        // their order has no influence.
        for (int i = 0; i < PHYSICS_WHEELS; i++)
        {
            if (!pw[i].Relaxed) continue;
            Wheel *w = wheels[i];
            const bVector3 &m = pw[i].Mount;
            const float p = (z * m.x + ay) * pw[i].AxisY.x + (ax - z * m.y) * pw[i].AxisX.x;
            const float radius = pw[i].Radius;
            // Settles where radius * forceX equals the drive torque less the share that spins the
            // wheel up. With p = 0, a steady torque of 300, radius 0.33 and a start at 0, the
            // force goes 300, 501, 636 towards 300 / 0.33 = 909. Each pass leaves 67% of the gap,
            // so five passes leave about 13%.
            w->forceX += (w->driveTorque - radius * w->forceX) - pw[i].Inertia * p / radius;
        }
        // With the coupling engaged, the new tyre forces change the wheels' drive torques, which
        // the next pass then reads.
        if (isEngaged) driveTrain->SolveEngaged(engineTorque, engaged);
    }
    // The passes themselves put no bound on forceX, so the friction circle must follow them and
    // come before ComputeForces reads tyreForce.
    for (int i = 0; i < PHYSICS_WHEELS; i++)
        wheels[i]->ApplyFrictionCircle();
    driveTrain->LockToWheels(engineTorque);
}

void PhysicsMover::Publish(float dt)
{
    CarState *s = carState;
    const RigidBody *b = rigidBody;
    s->position = b->position;
    s->matrix = b->orientation;
    // Derived from the position and matrix, so both must be copied first.
    s->UpdateReferencePoint(b->centreOfMassOffset);
    s->previousMatrix = s->matrix;
    s->SetVelocity(b->velocity);
    s->angularVelocity = b->angularVelocity;

    const bVector3 forward = b->GetForward();
    s->heading = (uint16_t)bATan(forward.x, forward.y);
    s->forwardSpeed = bDot(forward, s->velocity);
    // The shown angle follows the driver's steering over time from its previous value; without a
    // driver it follows 0.
    s->steeringAngle = FollowShownSteering(s->steeringAngle, Driver != nullptr ? Driver->Steering : 0, dt);

    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        // A missing wheel keeps what removing it left: on the ground, at rest.
        if (!s->wheelPresent[i]) continue;
        const Wheel *w = wheels[i];
        s->wheelSpinSpeed[i] = w->spinSpeed;
        s->wheelSpinAngle[i] = w->spinAngle;
        // The hydraulic height is taken out of the visual compression, so the two stay separate in
        // the car state.
        s->wheelCompression[i] = suspensions[i]->GetVisualCompression() - s->hydraulicHeight[i];
        s->SetWheelOnGround(i, w->onGround != 0);
        s->SetWheelSurface(i, w->surface);
        // On the dyno, grip usage and slip are published as 0, which also makes the mean grip
        // usage below 0 when all wheels are present.
        s->wheelGripUsage[i] = onDyno ? 0.0f : w->gripUsage;
        s->wheelSlip[i][0] = onDyno ? 0.0f : w->slipOut[0];
        s->wheelSlip[i][1] = onDyno ? 0.0f : w->slipOut[1];
        s->wheelLoad[i] = w->load;
        s->wheelBumpHeight[i] = w->onGround ? w->bumpHeight : 0.0f;
        s->wheelRoughness[i] = w->onGround ? GetSurfaceRoughness(w->surface) : 0.0f;
    }

    s->effectiveThrottle = engine->GetEffectiveThrottle();
    s->gear = driveTrain->currentGear;
    s->clutchEngagedFlag = driveTrain->clutchPhase == CLUTCH_PHASE_ENGAGED ? 1 : 0;
    s->transmittedTorque = driveTrain->transmittedTorque;

    // The shown revs follow the engine, but fall no faster than the crankshaft
    // could be pulled down.
    float revs = engine->GetRpm();
    const float inertia = tuning->Engine.CrankInertia;
    if (dt > 0.0f && inertia > 0.0f)
    {
        const int shifting = driveTrain->shiftInProgress && driveTrain->targetGear > 2 ? 1 : 0;
        const CarPerformance *performance = gPhysicsLinks.GetPerformance(car);
        int level = performance != nullptr ? performance->GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_DRIVETRAIN) : 0;
        // Keeps the table index inside its eight entries. Level 2 during a shift to a target gear
        // above 2 reads entry 4 + 2 = 6, which is 15; otherwise it reads entry 2, which is 2.5.
        level = bClamp(level, 0, 3);
        const float fall = -kRevFallTorque[4 * shifting + level] / inertia;
        // Only falling revs are limited. With a fall of -250 per second and dt = 0.02, shown revs
        // of 6000 cannot aim below 5995 this frame.
        if ((revs - s->rpm) / dt < fall) revs = bMax(revs, s->rpm + dt * fall);
    }
    // Smoothing with fixed weights per frame, whatever dt is: 3000 shown and 4000 wanted give
    // 3550. The fall limit above compares with this smoothed value, not with the engine's own.
    s->rpm = 0.45f * s->rpm + 0.55f * revs;

    // Each pair joins a front and a rear wheel and takes the larger slip. A slip of 3 gives 0.5,
    // and 6 or more gives 1.
    s->slipPairA = bMin(1.0f, bMax(bAbs(wheels[0]->longitudinalSlip), bAbs(wheels[3]->longitudinalSlip)) / 6.0f);
    s->slipPairB = bMin(1.0f, bMax(bAbs(wheels[1]->longitudinalSlip), bAbs(wheels[2]->longitudinalSlip)) / 6.0f);
    s->meanGripUsage = (s->wheelGripUsage[0] + s->wheelGripUsage[1] + s->wheelGripUsage[2] + s->wheelGripUsage[3]) / 4.0f;
    // Comes last, once the steering angle and the wheels' spin and compression are published.
    s->UpdateWheelMatrices();
}

void PhysicsMover::UpdateSkidMarks(float dt)
{
    const int track = raceSetup.TrackNumber;
    // No marks on tracks 4400 to 4499, on the dyno, or for cars that leave none.
    if ((track >= 4400 && track <= 4499) || onDyno || !gPhysicsLinks.LeavesSkidMarks(car)) return;
    for (int i = 0; i < PHYSICS_WHEELS; i++)
        wheels[i]->UpdateSkidMark(dt, car);
}

// The order of the calls is the block's format, so a field added or moved here changes how
// existing snapshots are read.
void PhysicsMover::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("PhysicsMover");
    stream->Value32(&gripFactor);
    stream->Value8(&comShifted);
    rigidBody->DoSnapshot(stream);
    steering->DoSnapshot(stream);
    for (int i = 0; i < PHYSICS_WHEELS; i++)
    {
        wheels[i]->DoSnapshot(stream);
        suspensions[i]->DoSnapshot(stream);
        stream->Bytes(&hydraulicState[i], 1, 4, true);
    }
    engine->DoSnapshot(stream);
    driveTrain->DoSnapshot(stream);
    // Reset on saving as well as on loading, so the run that wrote the snapshot and the one that
    // restores it continue from the same aerodynamic state.
    if (stream->IsWriting() || stream->IsReading()) aerodynamics->ResetTransients();
    stream->Value32(&handbrakeEase);
    stream->Value32(&restTimer);
    stream->EndBlock();
}
