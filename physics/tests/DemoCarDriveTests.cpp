// Each demo car driven from rest at full throttle on flat road under the
// automatic box, as the game drives it: gears, clutch, shift points, top
// speed against the performance model, the standing start against its launch
// simulation, attitude, braking to rest, and determinism across runs and
// across a snapshot.
#include "physics/tests/DriveRig.h"

#include "base/bAngle.h"
#include "performance/CarPerformance.h"
#include "tools/DemoPerformanceData.h"
#include "tools/PerformanceDataWriter.h"

#include <vector>

namespace physicstest
{
namespace
{

// A behaviour without state, listed after the drivetrain, that notes each new
// clutch phase the drivetrain's update leaves, so phases that last less than
// a sub-step are seen too.
struct PhaseProbe : public Behaviour
{
    const DriveTrain *Watched;
    std::vector<int> Phases;
    explicit PhaseProbe(const DriveTrain *d) : Behaviour("Probe"), Watched(d) { Phases.push_back(d->clutchPhase); }
    int GetStateSize() override { return 0; }
    void GetState(float *) override {}
    float *GetStateAddress() override { return nullptr; }
    void SetState(const float *) override {}
    void GetDerivative(float *) override {}
    void Update() override
    {
        if (Phases.back() != Watched->clutchPhase) Phases.push_back(Watched->clutchPhase);
    }
};

// One upshift as the automatic box asked for it.
struct Upshift
{
    int From;
    int PhaseBefore;
    float Rpm;        // the shown revs the request was taken at
    float Threshold;  // the upshift point with its offset
    bool WheelsDown;
    float MaxSlip;
};

struct DriveResult
{
    float TimeTo60 = 0.0f;  // seconds, 0 when never reached
    float SpeedAt110 = 0.0f;
    float SpeedAt120 = 0.0f;
    float MaxEngineRpm = 0.0f;
    float MaxShownRpm = 0.0f;
    float MinUpZ = 1.0f;
    float MaxHeadingDegrees = 0.0f;
    int FramesNotAllDown = 0;  // after the first second
    bool GearEverFell = false;
    bool GearJumped = false;
    int GearAfterFirstFrame = 0;  // the gear the box chose in the first frame
    std::vector<Upshift> Upshifts;
    std::vector<int> Phases;
};

// The seconds of a run and of each check.
static const float kRunSeconds = 120.0f;
static const float kSettleSeconds = 10.0f;

class DemoCarDriveTest : public DriveTest
{
  protected:
    PerformanceTables Tables;

    void SetUp() override
    {
        DriveTest::SetUp();
        FillDemoPerformanceTables(Tables);
    }

    // A demo car with every category at one level (0: as it comes), outside
    // any race kind.
    static void MakeDemoCar(CarPerformance *performance, int carType, int level)
    {
        performance->SetCarType(carType);
        if (level > 0) performance->GetUpgrades().InstallPackage(level, -1);
        performance->Update(true, true, false);
    }

    // From rest at full throttle at 60 frames a second.
    DriveResult DriveFlatOut(float seconds)
    {
        DriveResult r;
        DriveTrain *d = Mover->driveTrain;
        PhaseProbe *probe = new PhaseProbe(d);
        EXPECT_TRUE(Mover->Append(probe));
        Driver.SetGas(1.0f);
        const int frames = (int)(seconds * 60.0f + 0.5f);
        for (int f = 0; f < frames; f++)
        {
            const int gearBefore = d->currentGear, targetBefore = d->targetGear, phaseBefore = d->clutchPhase;
            const float shownBefore = Body().rpm;
            bool wheelsDown = true;
            float maxSlip = 0.0f;
            for (int i = 0; i < PHYSICS_WHEELS; i++)
            {
                wheelsDown = wheelsDown && Mover->wheels[i]->onGround;
                maxSlip = bMax(maxSlip, bAbs(Mover->wheels[i]->longitudinalSlip));
            }
            Frame();
            if (f == 0) r.GearAfterFirstFrame = d->targetGear;
            if (d->targetGear > targetBefore && targetBefore >= GEAR_FIRST)
                r.Upshifts.push_back({targetBefore, phaseBefore, shownBefore, d->GetUpshiftRpm(targetBefore, false),
                                      wheelsDown, maxSlip});
            r.GearEverFell = r.GearEverFell || d->currentGear < gearBefore;
            r.GearJumped = r.GearJumped || d->currentGear > gearBefore + 1;
            const CarState &s = Body();
            r.MaxEngineRpm = bMax(r.MaxEngineRpm, Mover->engine->GetRpm());
            r.MaxShownRpm = bMax(r.MaxShownRpm, s.rpm);
            r.MinUpZ = bMin(r.MinUpZ, s.matrix.v2.z);
            float heading = bAngToDeg(s.heading);
            if (heading > 180.0f) heading -= 360.0f;
            r.MaxHeadingDegrees = bMax(r.MaxHeadingDegrees, bAbs(heading));
            if (f >= 60 && s.wheelsOnGround != 4) r.FramesNotAllDown++;
            if (r.TimeTo60 == 0.0f && s.speed * 2.237f >= 60.0f) r.TimeTo60 = (float)(f + 1) / 60.0f;
            if (f + 1 == frames - (int)(kSettleSeconds * 60.0f)) r.SpeedAt110 = s.speed;
        }
        r.SpeedAt120 = Body().speed;
        r.Phases.assign(probe->Phases.begin(), probe->Phases.begin() + bMin(5, (int)probe->Phases.size()));
        probe->Remove();
        delete probe;
        return r;
    }

    // Full brakes until the car stops, then every pedal released: the frames
    // it took to reach rest state 2, or -1.
    int BrakeToRest()
    {
        Driver.SetGas(0.0f);
        Driver.SetBrake(1.0f);
        for (int f = 0; f < 60 * 30 && Body().speed > 0.05f; f++)
            Frame();
        EXPECT_LT(Body().speed, 0.05f) << "the brakes stop the car";
        Driver.SetBrake(0.0f);
        for (int f = 0; f < 60 * 5; f++)
        {
            Frame();
            if (Mover->GetRestState() == REST_AT_REST) return f + 1;
        }
        return -1;
    }
};

// Where the performance model puts a car's top speed. Without a governor the
// speed settles where the drive force per tonne falls to v² × drag / mass:
// GetTopSpeed finds the first 3-mph grid point past it, so the crossing lies
// within one step below. The model's curve takes the engine past its limiter
// to the top gear's shift point and knows nothing of rolling, tyre slip or the
// body pitching under drive and downforce, all of which keep the physics a
// little lower: it must land within 5 % and one grid step. Under a speed
// limit below that, the governor holds the car at the limit + 1.9 mph (3 %
// more for a car with the top-speed bonus), give or take the slope factor of
// the body's slight pitch.
static void ExpectTopSpeed(CarPerformance &performance, const TuningRecord &tuning, int bonus, float speed)
{
    const float modelled = performance.GetTopSpeed();
    if (tuning.TopSpeedLimit > 0.0f)
    {
        float governed = (tuning.TopSpeedLimit + 1.9f) * 0.44702727f;
        if (bonus) governed *= 1.03f;
        EXPECT_NEAR(modelled, tuning.TopSpeedLimit * 0.44702727f, 0.001f) << "the demo cars are governed as they come";
        EXPECT_NEAR(speed, governed, 0.01f * governed) << "held by the governor";
    }
    else
    {
        EXPECT_LE(speed, modelled + PERFORMANCE_SPEED_STEP) << "never past the model's grid point";
        EXPECT_GE(speed, 0.95f * modelled - PERFORMANCE_SPEED_STEP);
    }
}

TEST_F(DemoCarDriveTest, EachDemoCarDrivesFromRestToItsTopSpeedAndBackToRest)
{
    // Each demo car as it comes, then with every category at level 3 (whose
    // engine parts lift the speed limiter).
    for (int run = 0; run < 2 * GetDemoPerformanceCarCount(); run++)
    {
        const int type = run / 2, level = run % 2 == 0 ? 0 : 3;
        SCOPED_TRACE(testing::Message() << "car type " << type << " level " << level);
        CarPerformance performance;
        MakeDemoCar(&performance, type, level);
        const TuningRecord &tuning = performance.GetTuning(true);
        const int bonus = GetDemoTopSpeedBonus(type);
        ASSERT_NE(Build(&tuning, &performance, 0.0f, 0.0f, bonus), nullptr);
        const DriveResult r = DriveFlatOut(kRunSeconds);
        const float redline = tuning.Engine.RedlineRpm;

        // The first frame takes neutral to first gear: the clutch opens, the gear
        // goes in, the clutch closes again.
        EXPECT_EQ(r.GearAfterFirstFrame, GEAR_FIRST);
        EXPECT_EQ(r.Phases, (std::vector<int>{3, 0, 1, 2, 3}));

        // One gear at a time up to the top, never down while accelerating.
        EXPECT_EQ((int)r.Upshifts.size(), tuning.Drivetrain.GearCount - 1);
        EXPECT_EQ(Mover->driveTrain->currentGear, tuning.Drivetrain.GearCount + 1);
        EXPECT_FALSE(r.GearJumped);
        EXPECT_FALSE(r.GearEverFell);
        for (const Upshift &u : r.Upshifts)
        {
            SCOPED_TRACE(u.From);
            EXPECT_EQ(u.PhaseBefore, CLUTCH_PHASE_ENGAGED);
            EXPECT_TRUE(u.WheelsDown);
            EXPECT_LT(u.MaxSlip, 4.0f);
            EXPECT_GE(u.Threshold, redline - 200.0f);
            EXPECT_LE(u.Threshold, redline - 100.0f);
            EXPECT_GE(u.Rpm, u.Threshold);
            // A car as it comes grips when its revs reach the shift point, so
            // it shifts within the frame's rise; a fully upgraded hatch spins
            // its front tyres in first gear, and its shift waits for them.
            if (level == 0)
            {
                EXPECT_LT(u.Rpm, redline);
            }
        }
        EXPECT_LE(r.MaxEngineRpm, tuning.Engine.MaxRpm);
        EXPECT_LE(r.MaxShownRpm, tuning.Engine.MaxRpm);

        // Settled, at the speed the model implies.
        EXPECT_NEAR(r.SpeedAt120, r.SpeedAt110, 0.3f) << "settled over the last ten seconds";
        ExpectTopSpeed(performance, tuning, bonus, r.SpeedAt120);

        // The standing start against the launch simulation. The simulation
        // has no tyre grip limit and spends half of each of its one-second
        // shifts without drive, while the physics launches through a slipping
        // clutch up to the tyres' grip, carries the engine's inertia and
        // shifts in half a second; the model's time also carries the car
        // type's factor (1.02 to 1.164 for these cars). The two stay within
        // a quarter of each other.
        ASSERT_GT(r.TimeTo60, 0.0f);
        EXPECT_GT(r.TimeTo60, 0.8f * performance.GetTimeTo60());
        EXPECT_LT(r.TimeTo60, 1.25f * performance.GetTimeTo60());

        // Upright, on its wheels and on course all the way.
        EXPECT_GT(r.MinUpZ, 0.99f);
        EXPECT_EQ(r.FramesNotAllDown, 0);
        EXPECT_LT(r.MaxHeadingDegrees, 1.0f);

        const int frames = BrakeToRest();
        EXPECT_GT(frames, 0) << "braked and released, the car comes to rest";
        EXPECT_EQ(Body().velocity, bVector3(0, 0, 0));
    }
}

// A frame's fingerprint: the state of every behaviour and what the car state
// publishes of it.
static uint32_t HashFrame(PhysicsMover *m, const CarState &s)
{
    float state[BEHAVIOUR_MAX_STATE];
    int offset = 0;
    for (bNode *n = m->Behaviours.bList::GetHead(); n != m->Behaviours.bList::EndOfList(); n = n->GetNext())
    {
        Behaviour *b = Behaviour::FromNode(n);
        b->GetState(state + offset);
        offset += b->GetStateSize();
    }
    uint32_t h = SnapshotStream::Hash(state, offset * (int)sizeof(float));
    h ^= SnapshotStream::Hash(&s.rpm, sizeof(s.rpm)) * 31u;
    h ^= SnapshotStream::Hash(&s.gear, sizeof(s.gear)) * 131u;
    h ^= SnapshotStream::Hash(s.wheelCompression, sizeof(s.wheelCompression)) * 7u;
    return h;
}

class DemoCarDeterminismTest : public DemoCarDriveTest
{
  protected:
    // The stream of the car's body, mover and driver.
    void Snapshot(SnapshotStream *s, SnapshotMode mode)
    {
        s->Start(mode);
        Body().DoSnapshot(s);
        Mover->DoSnapshot(s);
        Driver.DoSnapshot(s);
        if (mode != SNAPSHOT_READ) s->Finish();
    }

    // Full throttle with the steering swept, so every part of the car works.
    void Drive(int from, int to, std::vector<uint32_t> *hashes)
    {
        for (int f = from; f < to; f++)
        {
            Driver.SetGas(1.0f);
            Driver.Steering = (uint16_t)(f % 240 < 120 ? 0x0300 : 0xFD00);
            Frame();
            hashes->push_back(HashFrame(Mover, Body()));
        }
    }
};

TEST_F(DemoCarDeterminismTest, TwoRunsAndARestoredSnapshotGoOnIdentically)
{
    const int frames = 900, split = 450;
    CarPerformance performance;
    MakeDemoCar(&performance, 0, 0);
    const TuningRecord &tuning = performance.GetTuning(true);

    std::vector<uint32_t> first, second;
    for (int run = 0; run < 2; run++)
    {
        gWorldTime.Reset();
        ASSERT_NE(Build(&tuning, &performance, 0.0f, 0.0f), nullptr);
        Drive(0, frames, run == 0 ? &first : &second);
    }
    EXPECT_EQ(first, second) << "the same inputs give the same bits";
    EXPECT_NE(first[100], first[101]);

    // Half-way, the car is saved; the original goes on, and a fresh car built
    // elsewhere and read from the image goes on the same way.
    gWorldTime.Reset();
    ASSERT_NE(Build(&tuning, &performance, 0.0f, 0.0f), nullptr);
    std::vector<uint32_t> before, original, restored;
    Drive(0, split, &before);
    static uint8_t image[8192];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    s.Init("DRIVE_SNAPSHOT");
    Snapshot(&s, SNAPSHOT_WRITE);
    ASSERT_FALSE(s.IsOverflowed());
    const WorldTime clock = gWorldTime;
    const uint32_t seed = TheCar->Seed;
    Drive(split, frames, &original);

    ASSERT_NE(Build(&tuning, &performance, 300.0f, 40.0f), nullptr);
    Driver.SetGearRequest(5);
    Snapshot(&s, SNAPSHOT_READ);
    ASSERT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, s.Size);
    gWorldTime = clock;
    TheCar->Seed = seed;
    Drive(split, frames, &restored);
    EXPECT_EQ(restored, original);
    EXPECT_GT(Body().speed, 30.0f);
}

} // namespace
} // namespace physicstest
