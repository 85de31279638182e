/*
 * Checks the full physics mover from creation to destruction: the behaviours it builds from the
 * slot pools, how a frame is cut into sub-steps, how driver input and race settings reach the
 * parts, and what is published back into the car state. A test usually places a car, creates the
 * mover from its state, changes inputs on the shared Driver or the car, runs Update and reads the
 * parts and car.Body. Anything the mover reads at creation has to be set before Make, and inputs
 * for a frame before Update. Movers are deleted by the test that made them, which gives their
 * slots back.
 */
#include "base/SnapshotStream.h"
#include "base/core/PrintChannels.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/vehicle/Engine.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Suspension.h"
#include "physics/vehicle/TwoWheelAckermanSteering.h"
#include "physics/vehicle/Wheel.h"
#include "physics/tests/PhysicsTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace physicstest
{
namespace
{

// A behaviour without state that notes the sub-step length each time the
// integrator asks for derivatives, and as many state floats as asked.
struct SubStepProbe : public Behaviour
{
    // Gets one entry per GetDerivative call, so its size is the number of sub-steps and its values
    // are their lengths.
    std::vector<float> Lengths;
    std::vector<float> State;
    explicit SubStepProbe(int size = 0) : Behaviour("Probe"), State((size_t)size, 0.0f) {}
    int GetStateSize() override { return (int)State.size(); }
    void GetState(float *) override {}
    float *GetStateAddress() override { return State.data(); }
    void SetState(const float *) override {}
    void GetDerivative(float *out) override
    {
        Lengths.push_back(gPhysicsSubStep);
        // Zero derivatives keep the padding floats constant, so the probe takes up room in the
        // state without changing the motion.
        for (size_t i = 0; i < State.size(); i++)
            out[i] = 0.0f;
    }
};

class PhysicsMoverTest : public PhysicsTest
{
  protected:
    TestDriver Driver;

    // The result belongs to the caller, who deletes it. It is null when a pool has too few free
    // slots.
    PhysicsMover *Make(TestCar *car, const TuningRecord *tuning = GetTestTuning())
    {
        return PhysicsMover::Create(tuning, nullptr, &Driver, car->AsCar());
    }
};

TEST_F(PhysicsMoverTest, BuildsItsBehavioursInListOrderFromThePools)
{
    TestCar car(GetTestTuning());
    Place(&car, 5, 6);
    car.Body.gear = 2;
    // A wrong value is planted so that the check for 0 further down proves that creation resets
    // the sub-step length.
    gPhysicsSubStep = 1.0f;
    PhysicsMover *m = Make(&car);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->BehaviourSystem::Name, "PhysMov");
    EXPECT_EQ(m->StateSize, PHYSICS_MOVER_STATE_SIZE);
    std::string names;
    for (bNode *n = m->Behaviours.bList::GetHead(); n != m->Behaviours.bList::EndOfList(); n = n->GetNext())
        names += std::string(Behaviour::FromNode(n)->Name) + " ";
    EXPECT_EQ(names, "Rigid Wheel Suspnsn Wheel Suspnsn Wheel Suspnsn Wheel Suspnsn Engine Drvtrn ")
        << "steering and aerodynamics are not listed: they are never integrated";
    // The counts add up to 13: the 11 listed behaviours plus the steering and the aerodynamics,
    // which take slots without being in the list.
    const int used[NUM_BEHAVIOUR_POOLS] = {1, 1, 4, 1, 1, 1, 4, 0, 0, 0};
    for (int p = 0; p < NUM_BEHAVIOUR_POOLS; p++)
        EXPECT_EQ(SlotsInUse(p), used[p]) << GetBehaviourSlotPool(p)->Name;

    // Partners sit on the same axle, 0 with 1 and 2 with 3. The rear suspensions get no steering.
    EXPECT_EQ(m->suspensions[0]->partner, m->suspensions[1]);
    EXPECT_EQ(m->suspensions[3]->partner, m->suspensions[2]);
    EXPECT_EQ(m->suspensions[1]->steering, m->steering);
    EXPECT_EQ(m->suspensions[2]->steering, nullptr);
    EXPECT_EQ(m->engine->driveTrain, m->driveTrain);
    EXPECT_EQ(m->GetRigidBody(), m->rigidBody);
    EXPECT_TRUE(m->NeedsTrackSection());
    EXPECT_EQ(m->Driver, &Driver);
    // Synchronised with the car state, forces computed.
    EXPECT_EQ(m->rigidBody->position, car.Body.position);
    EXPECT_FLOAT_EQ(m->engine->angularSpeed, 1000.0f * ENGINE_RADIAN_PER_RPM);
    EXPECT_EQ(m->driveTrain->currentGear, 2);
    EXPECT_EQ(m->driveTrain->clutch, 1.0f);
    EXPECT_EQ(m->driveTrain->clutchPhase, CLUTCH_PHASE_DISENGAGING)
        << "engaged from the state, then opened: a car in gear without throttle does not stall";
    EXPECT_EQ(m->restState, REST_MOVING);
    EXPECT_EQ(m->handbrakeEase, 1.0f);
    EXPECT_EQ(gPhysicsSubStep, 0.0f);
    // Gravity alone gives 9.8 x 1.4 = 13.72 downwards, so the forces are ready before the first
    // Update.
    EXPECT_FLOAT_EQ(m->rigidBody->forceAccumulator.z, -9.8f * 1.4f);
    EXPECT_EQ(car.StepHooks, 1) << "the car's own step runs with the forces";

    // Counted just before the delete, so that wakes caused by building the mover do not blur the
    // check.
    const int wakes = car.Wakes;
    delete m;
    for (int p = 0; p < NUM_BEHAVIOUR_POOLS; p++)
        EXPECT_EQ(SlotsInUse(p), 0);
    EXPECT_EQ(car.Wakes, wakes + 1) << "the collision body wakes when the mover goes";
}

TEST_F(PhysicsMoverTest, AGearTheBoxDoesNotHaveSyncsAsNeutral)
{
    TestCar car(GetTestTuning());
    // One value below the gear range and two above it; each has to end in neutral instead of being
    // used as an index into the ratios.
    for (int gear : {-3, 7, 100})
    {
        car.Body.gear = gear;
        PhysicsMover *m = Make(&car);
        EXPECT_EQ(m->driveTrain->currentGear, GEAR_NEUTRAL) << gear;
        delete m;
    }
}

TEST_F(PhysicsMoverTest, FrameCutsIntoSubStepsOfAtMost0044)
{
    const struct
    {
        float dt;
        int steps;
    } cases[] = {{0.0f, 1}, {1.0f / 60.0f, 4}, {0.05f, 12}, {0.0044f, 2}, {0.0043f, 1}};
    // The step counts match dt / 0.0044 rounded down, plus one: 0.05 / 0.0044 is 11.36 and gives
    // 12 steps, exactly 0.0044 gives 2, and a frame of 0 still gets one step.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.dt);
        TestCar car(GetTestTuning());
        Place(&car, 0, 0);
        car.Body.SetVelocity(bVector3(10, 0, 0));
        PhysicsMover *m = Make(&car);
        SubStepProbe *probe = new SubStepProbe;
        // Once Append succeeds the probe is left to the mover; the test does not delete it.
        ASSERT_TRUE(m->Append(probe));
        const bVector3 before = m->rigidBody->position;
        // Creation has already run the hook, so the count is taken as a difference from here.
        const int hooks = car.StepHooks;
        EXPECT_FLOAT_EQ(m->Update(c.dt), c.dt);
        ASSERT_EQ((int)probe->Lengths.size(), c.steps);
        for (float h : probe->Lengths)
            EXPECT_EQ(h, c.dt / (float)c.steps);
        EXPECT_EQ(car.StepHooks - hooks, c.steps) << "forces recomputed after every sub-step";
        if (c.dt == 0.0f)
        {
            EXPECT_EQ(m->rigidBody->position, before) << "a frame of 0 moves nothing";
        }
        else
        {
            EXPECT_GT(m->rigidBody->position.x, before.x);
        }
        delete m;
    }
}

TEST_F(PhysicsMoverTest, MeanForceAndTorqueAreMeansOverTheSubSteps)
{
    TestCar car(GetTestTuning());
    Place(&car, 0, 0);
    PhysicsMover *m = Make(&car);
    m->Update(1.0f / 60.0f);
    // Falling from rest: gravity and a trace of drag, not four times gravity.
    EXPECT_NEAR(m->GetMeanForce()->z, -9.8f * 1.4f, 0.01f);
    EXPECT_NEAR(bLength(*m->GetMeanTorque()), 0.0f, 0.01f);
    delete m;

    // A torque the car adds with every force computation averages to itself
    // over the 12 sub-steps of 0.05 s.
    static RigidBody *sBody;
    // The hook lambda has no capture and can reach the body only through a static. It stays null
    // while Make computes its first forces, before the body's address is known here.
    sBody = nullptr;
    TestCar spun(GetTestTuning());
    Place(&spun, 0, 0);
    gPhysicsLinks.ApplyCarStepHook = [](Car *) {
        if (sBody != nullptr) sBody->AddTorque(bVector3(0, 0, 3));
    };
    m = Make(&spun);
    sBody = m->rigidBody;
    // Make computed its forces without the torque, so they are computed again with it before the
    // frame starts. Should one of the 12 sub-steps miss it, the mean would be 3 x 11 / 12 = 2.75.
    m->SyncFromCarState();
    m->UpdateBehaviours();
    m->Update(0.05f);
    EXPECT_NEAR(m->GetMeanTorque()->z, 3.0f, 1e-4f);
    delete m;
}

TEST_F(PhysicsMoverTest, AStateOver140FloatsIsRefused)
{
    TestCar car(GetTestTuning());
    PhysicsMover *m = Make(&car);
    // One float more than fits beside the mover's own state. The refused probe stays with the
    // caller and is deleted here; the next one fills the state exactly and is then integrated.
    SubStepProbe *tooBig = new SubStepProbe((int)BEHAVIOUR_MAX_STATE - (int)PHYSICS_MOVER_STATE_SIZE + 1);
    EXPECT_FALSE(m->Append(tooBig));
    delete tooBig;
    EXPECT_TRUE(m->Append(new SubStepProbe((int)BEHAVIOUR_MAX_STATE - (int)PHYSICS_MOVER_STATE_SIZE)));
    m->Update(1.0f / 60.0f);
    delete m;
}

TEST_F(PhysicsMoverTest, SteeringFollowsTheDriverAndIsNotIntegrated)
{
    TestCar car(GetTestTuning());
    Place(&car, 0, 0);
    PhysicsMover *m = Make(&car);
    Driver.Steering = 0x0A00;
    m->Update(1.0f / 60.0f);
    // A separate steering set straight to the driver's angle serves as reference. Bit-equal
    // matrices after a single frame show that the wheels get the angle without the rate limit of
    // the shown steering.
    TwoWheelAckermanSteering reference(GetTestTuning());
    reference.SetAngle(0x0A00);
    EXPECT_EQ(memcmp(&m->steering->matrixLeft, &reference.matrixLeft, sizeof(bMatrix4)), 0);
    EXPECT_EQ(memcmp(&m->steering->matrixRight, &reference.matrixRight, sizeof(bMatrix4)), 0);
    delete m;
}

TEST_F(PhysicsMoverTest, PublishesTheBodyIntoTheCarState)
{
    TestCar car(GetTestTuning());
    Place(&car, 0, 0);
    // Sideways motion separates values that would agree on a car driving straight: speed is the
    // length of the velocity, forwardSpeed just its part along the body's axis.
    car.Body.SetVelocity(bVector3(0, 20, 0));
    PhysicsMover *m = Make(&car);
    Driver.SetGas(1.0f);
    for (int i = 0; i < 10; i++)
        m->Update(1.0f / 60.0f);
    const CarState &s = car.Body;
    const RigidBody *b = m->rigidBody;
    EXPECT_EQ(s.position, b->position);
    EXPECT_EQ(memcmp(&s.matrix, &b->orientation, sizeof(bMatrix4)), 0);
    EXPECT_EQ(memcmp(&s.previousMatrix, &s.matrix, sizeof(bMatrix4)), 0);
    EXPECT_EQ(s.velocity, b->velocity);
    EXPECT_FLOAT_EQ(s.speed, bLength(b->velocity));
    EXPECT_EQ(s.heading, 0) << "facing +x while moving along +y";
    EXPECT_EQ(s.forwardSpeed, bDot(b->GetForward(), b->velocity));
    // The reference point lies 0.45 below the centre of mass, which is what position holds.
    EXPECT_NEAR(s.referencePoint.z, b->position.z - 0.45f, 1e-5f);
    EXPECT_EQ(s.wheelsOnGround, 0) << "no ground under the car";
    EXPECT_EQ(s.gear, m->driveTrain->currentGear);
    EXPECT_EQ(s.clutchEngagedFlag, 1);
    EXPECT_FLOAT_EQ(s.effectiveThrottle, 1.0f);
    EXPECT_LT(b->velocity.y, 20.0f) << "drag slows the car";
    EXPECT_LT(b->velocity.z, 0.0f) << "and it falls";
    delete m;
}

TEST_F(PhysicsMoverTest, ShownSteeringTakesOneAndAHalfSecondsFromLeftToRight)
{
    TestCar car(GetTestTuning());
    Place(&car, 0, 0);
    PhysicsMover *m = Make(&car);
    car.Body.steeringAngle = 0xC000;  // -90 degrees
    Driver.Steering = 0x4000;          // +90 degrees
    float previous = -90.0f;
    // The way is 180 degrees at 2 degrees a frame, so 90 frames. Frame 87 should show about -90 +
    // 174 = 84 degrees, and the 95 frames leave room for rounding.
    for (int frame = 1; frame <= 95; frame++)
    {
        m->Update(1.0f / 60.0f);
        float shown = bAngToDeg(car.Body.steeringAngle);
        if (shown >= 180.0f) shown -= 360.0f;
        EXPECT_GE(shown, previous);
        // The margin of 0.006 is just over one angle unit, 360 / 65536 = 0.0055 degrees.
        EXPECT_LE(shown - previous, 2.0f + 0.006f) << "120 degrees a second, to a 16-bit unit";
        previous = shown;
        if (frame == 87)
        {
            EXPECT_LT(shown, 88.0f);
        }
    }
    EXPECT_EQ(car.Body.steeringAngle, 0x4000);
    delete m;
}

TEST_F(PhysicsMoverTest, ShownRevsFallNoFasterThanTheCrankshaftAllows)
{
    const float dt = 1.0f / 60.0f;
    const float inertia = GetTestTuning()->Engine.CrankInertia;
    // The shown revs are 45 percent of the old value and 55 percent of a goal. Rising, the goal is
    // the engine's 1000 rpm: 360 + 550 = 910. Falling, the goal drops no faster than the torque
    // over the crank inertia permits, and a shift raises that torque from 2.5 to 15. A frame of 0
    // skips the limit: 2700 + 550 = 3250.
    const struct
    {
        const char *name;
        float shown;
        float step;
        bool shifting;
        float expected;
    } cases[] = {
        {"falling", 6000.0f, dt, false, 0.45f * 6000.0f + 0.55f * (6000.0f + dt * (-2.5f / inertia))},
        {"falling in a shift", 6000.0f, dt, true, 0.45f * 6000.0f + 0.55f * (6000.0f + dt * (-15.0f / inertia))},
        {"rising", 800.0f, dt, false, 0.45f * 800.0f + 0.55f * 1000.0f},
        {"no time", 6000.0f, 0.0f, false, 0.45f * 6000.0f + 0.55f * 1000.0f},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCar car(GetTestTuning());
        PhysicsMover *m = Make(&car);  // the engine turns at the state's 1000 rpm, in neutral
        m->driveTrain->shiftInProgress = c.shifting ? 1 : 0;
        m->driveTrain->targetGear = c.shifting ? 3 : m->driveTrain->currentGear;
        // Changed after Make on purpose: the mover starts its engine from this field, so an
        // earlier write would turn the engine at the shown revs and leave no gap to close.
        car.Body.rpm = c.shown;
        m->Update(c.step);
        EXPECT_NEAR(car.Body.rpm, c.expected, 0.01f);
        delete m;
    }
}

TEST_F(PhysicsMoverTest, MissingWheelStaysOnTheGroundWithItsMatrix)
{
    TestCar car(GetTestTuning());
    Place(&car, 0, 0);
    PhysicsMover *m = Make(&car);
    // Taken off after the mover was built, so the frame has to deal with a wheel that its
    // suspension still belongs to.
    car.Body.SetWheelPresent(2, false);
    m->Update(1.0f / 60.0f);
    EXPECT_EQ(car.Body.wheelOnGround[2], 1);
    EXPECT_EQ(car.Body.wheelOnGround[1], 0);
    // The car hangs in the air, so the one wheel counted is the missing one.
    EXPECT_EQ(car.Body.wheelsOnGround, 1);
    bMatrix4 identity;
    bIdentity(&identity);
    EXPECT_EQ(memcmp(&car.Body.wheelMatrix[2], &identity, sizeof(bMatrix4)), 0);
    EXPECT_FLOAT_EQ(car.Body.wheelMatrix[1].v3.y, -0.8f) << "present wheels sit at their mounts";
    delete m;
}

TEST_F(PhysicsMoverTest, PerformanceScaleSlipstreamAndDyno)
{
    TestCar car(GetTestTuning());
    Place(&car, 0, 0);
    PhysicsMover *m = Make(&car);
    // The car's own PerformanceScale is still 0 here, which makes the body's 0.9 count. Once it is
    // set to 1.3 below, it wins over the base scale.
    car.Body.baseScale = 0.9f;
    car.Slipstream = 0.25f;
    m->Update(1.0f / 60.0f);
    EXPECT_EQ(m->rigidBody->performanceScale, 0.9f) << "the body's base scale stands in for 0";
    // The slipstream is taken off the full drag: 1 - 0.25 = 0.75.
    EXPECT_EQ(m->aerodynamics->dragScale, 0.75f);
    car.PerformanceScale = 1.3f;
    m->Update(1.0f / 60.0f);
    EXPECT_EQ(m->engine->torqueScale, 1.3f);
    EXPECT_EQ(m->aerodynamics->speedScale, 1.3f);
    EXPECT_EQ(m->wheels[3]->performanceGrip, 1.3f);
    EXPECT_EQ(m->rigidBody->topSpeedLimit, 150.0f);
    EXPECT_EQ(m->rigidBody->yawTorqueLimit, 6.0f) << "grip driving";

    m->SetOnDyno(true);
    // The anchor is taken at the first SetOnDyno(true). A frame runs before the second call, so an
    // anchor taken anew would follow the body.
    const bVector3 anchor = m->dynoAnchorPosition;
    EXPECT_EQ(anchor, m->rigidBody->position);
    EXPECT_EQ(m->dynoVirtualVelocity, bVector3(0, 0, 0));
    m->Update(1.0f / 60.0f);
    m->SetOnDyno(true);
    EXPECT_EQ(m->dynoAnchorPosition, anchor) << "entering twice keeps the anchor";
    EXPECT_EQ(m->rigidBody->topSpeedLimit, 0.0f);
    // On the dyno the yaw limit is tiny but not 0, and the top speed limit is 0.
    EXPECT_EQ(m->rigidBody->yawTorqueLimit, 1e-14f);
    EXPECT_EQ(m->aerodynamics->forceScale, 0.0f);
    m->SetOnDyno(false);
    m->Update(1.0f / 60.0f);
    EXPECT_EQ(m->aerodynamics->forceScale, 1.0f);
    delete m;
}

TEST_F(PhysicsMoverTest, SettlingCarFallsHarderWithoutDampingOrAir)
{
    TestCar car(GetTestTuning());
    Place(&car, 0, 0);
    PhysicsMover *m = Make(&car);
    car.SettleState = 1;
    Driver.SetGas(0.9f);
    m->Update(1.0f / 60.0f);
    EXPECT_EQ(m->rigidBody->gravity, 11.0f);
    EXPECT_EQ(m->rigidBody->restDampingOn, 0);
    EXPECT_EQ(m->rigidBody->angularDampingOn, 0);
    EXPECT_EQ(m->aerodynamics->forceScale, 0.0f);
    // The mover writes the reduced gas back into the driver's own input: 0.9 went in.
    EXPECT_FLOAT_EQ(Driver.Gas, 0.4f);
    car.SettleState = 0;
    m->Update(1.0f / 60.0f);
    EXPECT_EQ(m->rigidBody->gravity, RIGID_BODY_GRAVITY);
    EXPECT_EQ(m->rigidBody->restDampingOn, 1);
    delete m;
}

TEST_F(PhysicsMoverTest, ThrottleShaping)
{
    TestCar car(GetTestTuning());
    PhysicsMover *m = Make(&car);
    // Gas of 0.15 is still treated as none. Just above it, 0.16 in second gear is raised to 0.5 at
    // 2000 rpm but passes unchanged at 3500. Gas of 0.7 passes unchanged even at the low revs.
    const struct
    {
        float gas;
        int gear;
        float rpm;
        float throttle;
    } cases[] = {{0.15f, 2, 2000, 0.0f}, {0.16f, 2, 2000, 0.5f}, {0.16f, 2, 3500, 0.16f}, {0.7f, 2, 2000, 0.7f}};
    for (const auto &c : cases)
    {
        Driver.SetGas(c.gas);
        Driver.SetBrake(0.0f);
        m->driveTrain->currentGear = c.gear;
        m->engine->angularSpeed = c.rpm * ENGINE_RADIAN_PER_RPM;
        // A frame of 0 runs the input handling without moving the engine away from the revs set
        // above.
        m->Update(0.0f);
        EXPECT_FLOAT_EQ(m->engine->throttle, c.throttle) << c.gas << " at " << c.rpm;
        EXPECT_FLOAT_EQ(m->aerodynamics->throttle, c.throttle);
    }
    // Gas over a light brake releases the brake; a heavy brake cancels light gas.
    Driver.SetGas(0.8f);
    Driver.SetBrake(0.3f);
    m->Update(0.0f);
    EXPECT_EQ(Driver.Brake, 0.0f);
    Driver.SetGas(0.3f);
    Driver.SetBrake(0.9f);
    m->Update(0.0f);
    EXPECT_EQ(Driver.Gas, 0.0f);
    delete m;
}

TEST_F(PhysicsMoverTest, DragRaceDrivetrainSettings)
{
    // From index 11 to 16 each entry is minus its own index, so a wrong offset shows up at once:
    // -11 must come from entry 11, -13 from entry 13 and -16 from entry 16. Static, because the
    // hook lambda captures nothing.
    static const float kSkill4[26] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -11, -12, -13, -14, -15, -16};
    gPhysicsLinks.GetAISkillFloats = [](int skill, int first, int count, float *out) {
        // With false returned nothing is written to out, so the caller must cope without skill
        // values.
        if (skill != 4) return false;
        memcpy(out, kSkill4 + first, (size_t)count * 4);
        return true;
    };
    static bool freeRoam;
    gPhysicsLinks.IsFreeRoamMode = [] { return freeRoam; };
    struct Case
    {
        const char *name;
        bool drag;
        bool freeRoam;
        int driverKind, controllerKind, difficulty, skill;
        float shiftWindow, clutchRate, downshiftMin, secondGearMax;
    };
    // Human drivers get a wider shift window, 3.0 at skill 0 and 1.5 at skill 1. Computer racers
    // get a slower clutch instead, 0.4 or 0.8. Free roam puts both scales back to 1 but keeps a
    // racer's shift offsets. Without usable skill values the offsets stay at -100 and 0.
    const Case cases[] = {
        {"not a drag race", false, false, 1, 1, -1, 0, 1.0f, 1.0f, -100.0f, 0.0f},
        {"human, skill 0", true, false, 1, 1, -1, 0, 3.0f, 1.0f, -100.0f, 0.0f},
        {"human, skill 1", true, false, 1, 1, -1, 1, 1.5f, 1.0f, -100.0f, 0.0f},
        {"human in free roam", true, true, 1, 1, -1, 0, 1.0f, 1.0f, -100.0f, 0.0f},
        {"drag racer of difficulty 4", true, false, 2, 2, 4, 0, 1.0f, 0.4f, -11.0f, -16.0f},
        {"race car, skill 1", true, false, 2, 3, 4, 1, 1.0f, 0.8f, -11.0f, -16.0f},
        {"racer in free roam", true, true, 2, 3, 4, 0, 1.0f, 1.0f, -11.0f, -16.0f},
        {"difficulty out of range", true, false, 2, 3, 12, 0, 1.0f, 0.4f, -100.0f, 0.0f},
        {"real controller", true, false, 2, 1, 4, 0, 1.0f, 1.0f, -100.0f, 0.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The race settings and the car's kinds come before Make, because the results are read
        // right after creation, without an Update.
        TestRace().DragRace = c.drag;
        TestRace().AiSkill = c.skill;
        freeRoam = c.freeRoam;
        TestCar car(GetTestTuning());
        car.DriverKind = c.driverKind;
        car.ControllerKind = c.controllerKind;
        car.Difficulty = c.difficulty;
        PhysicsMover *m = Make(&car);
        EXPECT_EQ(m->driveTrain->shiftWindowScale, c.shiftWindow);
        EXPECT_EQ(m->driveTrain->clutchRateScale, c.clutchRate);
        EXPECT_EQ(m->driveTrain->downshiftOffsetMin, c.downshiftMin);
        EXPECT_EQ(m->driveTrain->secondGearOffsetMax, c.secondGearMax);
        // An offset of -11 marks the rows where the skill values were used, so the upshift entry
        // can be checked there as well.
        if (c.downshiftMin == -11.0f)
        {
            EXPECT_EQ(m->driveTrain->upshiftOffsetMin, -13.0f);
        }
        delete m;
    }
}

// What the alert channel printed while the capture was on.
static std::string sAlerts;
static void CaptureAlert(int, const char *text)
{
    sAlerts += text;
}

TEST_F(PhysicsMoverTest, AnEmptyPoolBuildsNothingAndSaysSo)
{
    const int kCapture = 6;
    SysRegisterPrintDevice(kCapture, "print_dev_physics_capture", CaptureAlert);
    SysEnablePrintDevice(kCapture, true);
    sAlerts.clear();
    // Five of the eight wheels of two drivers are taken elsewhere.
    CreateBehaviourSlotPools(2);
    Wheel *taken[5];
    for (Wheel *&w : taken)
        w = new Wheel(nullptr, nullptr, nullptr, nullptr);
    TestCar car(GetTestTuning());
    EXPECT_EQ(Make(&car), nullptr);
    EXPECT_NE(sAlerts.find("WheelSlotPool"), std::string::npos) << sAlerts;
    for (int p = 0; p < NUM_BEHAVIOUR_POOLS; p++)
        EXPECT_EQ(SlotsInUse(p), p == POOL_WHEEL ? 5 : 0) << "every slot taken goes back";
    // No mover was finished, so the collision body must not have been woken.
    EXPECT_EQ(car.Wakes, 0);
    // Frees the fourth slot; the same car must then build without a trace of the failed attempt.
    delete taken[4];
    PhysicsMover *m = Make(&car);
    EXPECT_NE(m, nullptr) << "with four wheels free the mover is built";
    delete m;
    for (Wheel *w : taken)
        if (w != taken[4]) delete w;
    // The capture is switched off and unregistered so that later tests do not print into it.
    SysEnablePrintDevice(kCapture, false);
    SysRegisterPrintDevice(kCapture, nullptr, nullptr);
}

TEST_F(PhysicsMoverTest, DestructionPutsTheCentreOfMassBack)
{
    TestCar car(GetTestTuning());
    Place(&car, 3, 4);
    PhysicsMover *m = Make(&car);
    m->comShifted = 1;
    // Moves the centre of mass away from its usual height by hand, together with the flag that
    // marks it as shifted.
    m->rigidBody->SetCentreOfMassOffset(bVector3(0, 0, 0.8f));
    m->rigidBody->gravity = 0.0f;
    // Read while the mover lives. Destruction must keep this point where it is and move the centre
    // of mass back to 0.45 above it.
    const bVector3 reference = m->rigidBody->GetReferencePoint();
    delete m;
    EXPECT_NEAR(car.Body.position.z, reference.z + 0.45f, 1e-5f);
    EXPECT_NEAR(car.Body.referencePoint.z, reference.z, 1e-5f);
}

// Writes mover and car state, as the car does.
static void Snapshot(SnapshotStream *s, PhysicsMover *m, CarState *state)
{
    m->DoSnapshot(s);
    state->DoSnapshot(s);
}

TEST_F(PhysicsMoverTest, SnapshotReadIntoAFreshMoverGoesOnTheSame)
{
    TestCar a(GetTestTuning()), b(GetTestTuning());
    Place(&a, 0, 0);
    a.Body.SetVelocity(bVector3(15, 3, 2));
    a.Body.angularVelocity = bVector3(0.3f, -0.2f, 1.1f);
    // The second car starts elsewhere and at rest, so agreement later on can only come from the
    // snapshot.
    Place(&b, 50, 50);
    PhysicsMover *ma = Make(&a);
    TestDriver otherDriver;
    PhysicsMover *mb = PhysicsMover::Create(GetTestTuning(), nullptr, &otherDriver, b.AsCar());
    Driver.Steering = 0x0600;
    // The inputs live in the drivers, not in the two objects being saved, so both must be given
    // the same ones for the runs to match.
    otherDriver.Steering = 0x0600;
    Driver.SetGas(0.7f);
    otherDriver.SetGas(0.7f);
    for (int i = 0; i < 20; i++)
        ma->Update(1.0f / 60.0f);
    // Unusual values set after the last frame, so that no Update overwrites them before they are
    // saved.
    ma->hydraulicState[1] = 3;
    ma->restTimer = 1234;

    static uint8_t image[8192];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    Snapshot(&s, ma, &a.Body);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    Snapshot(&s, mb, &b.Body);
    // Reading must use up exactly the bytes that were written; a remainder would mean the two
    // directions differ.
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(mb->hydraulicState[1], 3);
    EXPECT_EQ(mb->restTimer, 1234);

    SnapshotStream ha, hb;
    ha.Start(SNAPSHOT_HASH);
    Snapshot(&ha, ma, &a.Body);
    ha.Finish();
    hb.Start(SNAPSHOT_HASH);
    Snapshot(&hb, mb, &b.Body);
    hb.Finish();
    // The sizes must agree first, since the comparison below takes its length from one of them.
    ASSERT_EQ(ha.Size, hb.Size);
    EXPECT_EQ(memcmp(ha.Data, hb.Data, (size_t)ha.Size), 0);

    // Bits are compared, not nearness: state left out of the snapshot may show only after some
    // frames, once it has worked its way into the motion.
    for (int i = 0; i < 30; i++)
    {
        ma->Update(1.0f / 60.0f);
        mb->Update(1.0f / 60.0f);
        ASSERT_EQ(memcmp(&a.Body.position, &b.Body.position, sizeof(bVector3)), 0) << "frame " << i;
        ASSERT_EQ(memcmp(&a.Body.matrix, &b.Body.matrix, sizeof(bMatrix4)), 0);
        ASSERT_EQ(memcmp(&a.Body.angularVelocity, &b.Body.angularVelocity, sizeof(bVector3)), 0);
        ASSERT_EQ(a.Body.rpm, b.Body.rpm);
        ASSERT_EQ(a.Body.steeringAngle, b.Body.steeringAngle);
    }
    delete ma;
    delete mb;
}

} // namespace
} // namespace physicstest
