// The race camera of the player's car: the car type's placements, rigid
// mounted types, the heading by speed, look-back, the fall-back of the hood
// camera, and the road shake by race kind and nitrous.
#include "anim/tests/cameras/CameraTestSupport.h"

#include "base/bAngle.h"
#include "race/rules/RaceParameters.h"
#include "world/CameraNotices.h"

#include <cmath>

using cameratest::CameraRaceTest;
using cameratest::kStep;

namespace
{
class ChaseCameraTest : public CameraRaceTest
{
  protected:
    // A chase camera whose first frame snaps onto its placement (the view's
    // camera may still be near where an earlier test left it).
    CubicCameraMover *Make(int type, bool lookBack = false)
    {
        auto *m = new CubicCameraMover(1, Own, type, false, lookBack, true);
        m->SetCameraType(type);
        return m;
    }

    // The car's frame point of the blends' target (the car stands at the origin facing +x).
    static bVector3 EyeTarget(const CubicCameraMover *m)
    {
        float v[3];
        m->eyeBlend.GetTarget(v);
        return bVector3(v[0], v[1], v[2]);
    }
};
} // namespace

TEST_F(ChaseCameraTest, AMissingTypeUsesTheTypeZeroEntry)
{
    SetCameras({{0, 0, -5.0f, 2.0f, 0.0f}, {2, 0, 1.0f, 1.1f, 0.0f}});
    EXPECT_EQ(GetCarCameraEntry(Own, 1)->Forward, -5.0f);
    EXPECT_EQ(GetCarCameraEntry(Own, 2)->Forward, 1.0f);
    CubicCameraMover *m = Make(1);
    m->Update();
    EXPECT_TRUE(m->IsOutsideView());
    const bVector3 eye = Eye(m->camera);
    EXPECT_NEAR(eye.x, -5.0f, 0.05f);
    EXPECT_NEAR(eye.y, 0.0f, 0.05f);
    EXPECT_NEAR(eye.z, Own->GetPosition()->z + 2.0f, 0.05f);
    EXPECT_EQ(m->camera->hiddenCar, nullptr) << "the outside camera shows the car";
}

TEST_F(ChaseCameraTest, MountedTypesAreRigidWhileTheFieldOfViewEases)
{
    SetCameras({{0, 0, -5.0f, 2.0f, 0.0f}, {3, 0, 0.2f, 1.1f, -0.3f}});
    CubicCameraMover *m = Make(3);
    EXPECT_FALSE(m->IsOutsideView());
    m->Update();
    m->fovBlend.Position = 13020.0f;
    m->fovBlend.State = CUBICBLEND_RESTART;
    float previousFov = 13020.0f;
    for (int frame = 0; frame < 20; frame++)
    {
        // The car drives on; the camera stays on its seat frame by frame.
        Own->Body.position.x += 0.5f;
        m->Update();
        const bVector3 eye = Eye(m->camera);
        EXPECT_NEAR(eye.x, Own->GetPosition()->x + 0.2f, 1e-3f) << frame;
        EXPECT_NEAR(eye.y, -0.3f, 1e-3f) << frame;
        EXPECT_NEAR(eye.z, Own->GetPosition()->z + 1.1f, 1e-3f) << frame;
        EXPECT_GE((float)m->camera->fov, previousFov) << frame;
        previousFov = (float)m->camera->fov;
    }
    EXPECT_GT(m->camera->fov, 13100) << "easing towards 16384";
    EXPECT_LT(m->camera->fov, 16384) << "still easing after a third of a second";
    EXPECT_EQ(m->camera->hiddenCar, Own);
    EXPECT_EQ(m->camera->nearClip, 0.4f);
}

TEST_F(ChaseCameraTest, TheHeadingTrailsTheNoseSlowAndTheTravelFast)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}});
    EXPECT_EQ(GetChaseHeadingWeight(8.0f), 0.0f);
    EXPECT_EQ(GetChaseHeadingWeight(13.0f), 1.0f);
    EXPECT_FLOAT_EQ(GetChaseHeadingWeight(10.5f), 0.5f);
    const struct
    {
        bVector3 Velocity;
        bVector3 ExpectedEye;  // the eye's direction from the car, horizontally
    } kCases[] = {
        {bVector3(0, 5, 0), bVector3(-1, 0, 0)},     // slow and sliding: behind the nose
        {bVector3(0, 20, 0), bVector3(0, -1, 0)},    // fast: behind the travel
        {bVector3(-20, 0, 0), bVector3(-1, 0, 0)},   // reversing fast: the travel mirrored forwards
        {bVector3(-3, 20, 0), bVector3(-0.148f, -0.989f, 0)},  // sliding back: mirrored about the nose
    };
    for (const auto &c : kCases)
    {
        SetMotion(Own, c.Velocity);
        CubicCameraMover *m = Make(0);
        m->Update();
        bVector3 d = Eye(m->camera) - *Own->GetPosition();
        d.z = 0.0f;
        bNormalize(&d, d);
        EXPECT_NEAR(d.x, c.ExpectedEye.x, 0.01f) << c.Velocity.x << " " << c.Velocity.y;
        EXPECT_NEAR(d.y, c.ExpectedEye.y, 0.01f) << c.Velocity.x << " " << c.Velocity.y;
        delete m;
    }
}

// The heading's vertical part: whole at the settle time, half a second later
// three quarters, gone two seconds on.
TEST_F(ChaseCameraTest, TheHeadingsVerticalPartFadesOverTwoSecondsFromTheSettleTime)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}});
    SetMotion(Own, bVector3(20, 0, 20));
    CubicCameraMover *m = Make(0);
    const ChaseCameraTuning r = GetChaseCameraTuning(0);
    for (const float seconds : {0.0f, 0.5f, 1.0f, 2.0f, 3.0f})
    {
        m->settleTime = gWorldTime.Ticks4000 - (int)(seconds * 4000.0f);
        m->ComputeTargets(*GetCarCameraEntry(Own, 0), r, true);
        float h[3];
        m->headingBlend.GetTarget(h);
        const float expected = 0.70710677f * std::fmax(0.0f, 1.0f - seconds / 2.0f);
        EXPECT_NEAR(h[2], expected, 1e-4f) << seconds;
    }
}

TEST_F(ChaseCameraTest, LookingBackMirrorsTheCameraWithTheDefaultStyle)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}});
    CubicCameraMover *m = Make(0, true);
    m->Update();
    EXPECT_EQ(m->GetYawOffset(), 0x8000);
    EXPECT_EQ(m->GetCollisionRadius(), 0.7f);
    const bVector3 eye = Eye(m->camera);
    EXPECT_NEAR(eye.x, 6.0f, 0.05f) << "in front of the car";
    EXPECT_LT(m->camera->direction.x, 0.0f) << "looking back along the car";
    m->SetLookBack(false);
    m->SetCameraType(0);
    m->Update();
    EXPECT_NEAR(Eye(m->camera).x, -6.0f, 0.05f);
}

TEST_F(ChaseCameraTest, TheHoodCameraFallsBackNearAnotherCarAndSnapsAtEachSwitch)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}, {4, 0, 1.5f, 0.3f, 0.0f}});
    CubicCameraMover *m = Make(4);
    m->Update();
    EXPECT_EQ(m->activeType, 4);
    EXPECT_EQ(m->camera->hiddenCar, nullptr) << "the hood camera shows its own bonnet";
    // A car whose box reaches to within 0.5 of the hood eye.
    Car *other = AddCar(2, DRIVER_KIND_RACER, 1.5f + 2.6f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(other, nullptr);
    GetWorld()->RebuildCarArray();
    bVector3 mn, mx;
    other->GetLocalBounds(&mn, &mx);
    other->Body.position.x = 1.5f - mn.x + 0.4f;
    m->Update();
    EXPECT_EQ(m->activeType, 0);
    EXPECT_NEAR(Eye(m->camera).x, -6.0f, 0.05f) << "snapped to the chase placement";
    other->Body.position.x = 40.0f;
    m->Update();
    EXPECT_EQ(m->activeType, 4);
    EXPECT_NEAR(Eye(m->camera).x, 1.5f, 0.05f) << "snapped back onto the hood";
}

TEST_F(ChaseCameraTest, DragRacesShakeFiveTimesMoreFromSpeed)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}});
    SetMotion(Own, bVector3(30, 0, 0));
    CubicCameraMover *m = Make(0);
    m->Update();
    const float normal = m->camera->noiseAmplitude1.z;
    EXPECT_GT(normal, 0.0f);
    TheRaceParameters.DragRace = 1;
    m->Update();
    EXPECT_NEAR(m->camera->noiseAmplitude1.z, normal * 5.0f, normal * 1e-4f);
}

TEST_F(ChaseCameraTest, NitrousAddsToTheFirstLayerOnlyWhileMoving)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}});
    CubicCameraMover *m = Make(0);
    bMatrix4 matrix;
    bIdentity(&matrix);
    Own->Body.nitrousStart = 4000;  // a boost running
    ASSERT_TRUE(Own->Body.IsNitrousRunning());
    SetMotion(Own, bVector3(0, 0, 0));
    m->ApplyRoadShake(&matrix, 1.0f, 1.0f);
    EXPECT_EQ(m->camera->noiseAmplitude1.z, 0.0f) << "standing still: no speed shake and no boost";
    SetMotion(Own, bVector3(1, 0, 0));
    m->ApplyRoadShake(&matrix, 1.0f, 1.0f);
    const float withBoost = m->camera->noiseAmplitude1.z;
    Own->Body.nitrousStart = 0;
    m->ApplyRoadShake(&matrix, 1.0f, 1.0f);
    EXPECT_NEAR(withBoost - m->camera->noiseAmplitude1.z, 0.2f * 0.7f, 1e-5f);
}

// The world hears of a cut when looking back starts or ends and when the camera snaps (a new
// type); a frame that only eases, or looking back asked for again, is no cut.
TEST_F(ChaseCameraTest, LookingBackAndSnapsTellTheWorldOfACut)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}, {1, 0, -8.0f, 2.5f, 0.0f}});
    CubicCameraMover *m = Make(0);
    m->Update();
    ResetCameraNotices();
    const struct
    {
        const char *What;
        int Look;  // -1 leaves looking back as it is
        int Type;  // -1 asks for no type
        int Cuts;
    } kSteps[] = {
        {"a plain frame", -1, -1, 0}, {"looking back", 1, -1, 1},    {"still looking back", 1, -1, 1},
        {"looking ahead", 0, -1, 2},  {"another type", -1, 1, 3},    {"easing on", -1, -1, 3},
    };
    for (const auto &s : kSteps)
    {
        if (s.Look >= 0) m->SetLookBack(s.Look != 0);
        if (s.Type >= 0) m->SetCameraType(s.Type);
        Own->Body.position.x += 0.3f;
        m->Update();
        EXPECT_EQ(GetCameraNotices().CutCount, s.Cuts) << s.What;
    }
}

namespace
{
// A driver that asks for the race camera's fixed placement, put in place of the car's own for a test.
class FixedCameraDriver : public CarDriver
{
  public:
    bool Asks = true;
    void Update(float) override {}
    void ReleaseGear() override {}
    void SetSpeedCommand(float, float, float, bool) override {}
    int GetCarId() override { return 0; }
    bool AsksForFixedCamera() override { return Asks; }
};

class DriverSwap
{
  public:
    DriverSwap(Car *car, CarDriver *driver) : Car_(car), Old(car->Driver) { car->Driver = driver; }
    ~DriverSwap() { Car_->Driver = Old; }

  private:
    Car *Car_;
    CarDriver *Old;
};

bVector3 LookTarget(const CubicCameraMover *m)
{
    float v[3];
    m->lookBlend.GetTarget(v);
    return bVector3(v[0], v[1], v[2]);
}
} // namespace

// A quick launch puts the camera high and far behind, a driver that asks for its fixed camera low
// and close behind (and off the bonnet and bumper); a quick launch wins over the driver's ask. The
// look point lies on the car's vertical axis, lowered by the pitch along the placement's distance.
TEST_F(ChaseCameraTest, RaceSituationsTakeTheirFixedPlacements)
{
    SetCameras({{0, 1000, -6.0f, 2.0f, 0.0f}, {2, 0, 0.5f, 0.8f, 0.0f}, {4, 0, 1.5f, 0.3f, 0.0f}});
    FixedCameraDriver driver;
    const struct
    {
        const char *What;
        bool QuickLaunch, DriverAsks;
        int Requested, Active;
        float Forward, Height;
        int Pitch;
    } kCases[] = {
        {"the car type's entry", false, false, 0, 0, -6.0f, 2.0f, 1000},
        {"quick launch", true, false, 0, 0, -10.0f, 5.0f, 3003},
        {"the driver asks", false, true, 0, 0, -5.0f, 1.5f, 910},
        {"both: the quick launch wins", true, true, 0, 0, -10.0f, 5.0f, 3003},
        {"the driver asks off the bonnet", false, true, 4, 0, -5.0f, 1.5f, 910},
        {"the driver asks off the bumper", false, true, 2, 0, -5.0f, 1.5f, 910},
        {"the bonnet, nobody asking", false, false, 4, 4, 1.5f, 0.3f, 0},
    };
    for (const auto &c : kCases)
    {
        TheRaceParameters.QuickLaunchFlag = c.QuickLaunch ? 1 : 0;
        driver.Asks = c.DriverAsks;
        DriverSwap swap(Own, &driver);
        CubicCameraMover *m = Make(c.Requested);
        m->Update();
        EXPECT_EQ(m->activeType, c.Active) << c.What;
        const bVector3 eye = EyeTarget(m), look = LookTarget(m);
        EXPECT_NEAR(eye.x, c.Forward, 1e-4f) << c.What;
        EXPECT_NEAR(eye.y, 0.0f, 1e-4f) << c.What;
        EXPECT_NEAR(eye.z, c.Height, 1e-4f) << c.What;
        if (c.Active == 0)
        {
            EXPECT_NEAR(look.x, 0.0f, 1e-4f) << c.What;
            EXPECT_NEAR(look.z, c.Height + std::tan(c.Pitch * 6.2831853f / 65536.0f) * c.Forward, 1e-3f) << c.What;
            // The frame snapped: the camera stands at the placement behind the car.
            EXPECT_NEAR(Eye(m->camera).x, c.Forward, 0.05f) << c.What;
            EXPECT_NEAR(Eye(m->camera).z, Own->GetPosition()->z + c.Height, 0.05f) << c.What;
        }
        delete m;
    }
}

// When the driver stops asking for its fixed camera the bonnet camera comes back by itself, with a
// snap at each switch.
TEST_F(ChaseCameraTest, TheBonnetCameraReturnsWhenTheDriverStopsAsking)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}, {4, 0, 1.5f, 0.3f, 0.0f}});
    FixedCameraDriver driver;
    driver.Asks = false;
    DriverSwap swap(Own, &driver);
    CubicCameraMover *m = Make(4);
    m->Update();
    ASSERT_EQ(m->activeType, 4);
    const struct
    {
        bool Asks;
        int Active;
        float EyeX;
    } kSteps[] = {{true, 0, -5.0f}, {true, 0, -5.0f}, {false, 4, 1.5f}};
    for (const auto &s : kSteps)
    {
        driver.Asks = s.Asks;
        m->Update();
        EXPECT_EQ(m->activeType, s.Active) << s.Asks;
        EXPECT_NEAR(Eye(m->camera).x, s.EyeX, 0.05f) << "snapped, asking " << s.Asks;
    }
}

// The car's motion sways the eye unless the race is a drift race or a quick launch: then only the
// look point sways. The car accelerates forwards at 4 m/s² for the four samples of the average.
TEST_F(ChaseCameraTest, AQuickLaunchOrADriftRaceTakesNoSwayOfTheEye)
{
    SetCameras({{0, 0, -6.0f, 2.0f, 0.0f}});
    const ChaseCameraTuning r = GetChaseCameraTuning(0);
    const float sway = std::fmin(std::fmax(4.0f * r.eyeGain.x, r.eyeMin.x), r.eyeMax.x);
    ASSERT_LT(sway, -0.1f) << "the tuning sways the eye back";
    const struct
    {
        const char *What;
        bool Drift, QuickLaunch;
        float Forward;  // the placement's
        float EyeSway;
    } kCases[] = {
        {"a plain race", false, false, -6.0f, sway},
        {"a drift race", true, false, -6.0f, 0.0f},
        {"a quick launch", false, true, -10.0f, 0.0f},
    };
    for (const auto &c : kCases)
    {
        TheRaceParameters.DriftTypeRace = c.Drift ? 1 : 0;
        TheRaceParameters.QuickLaunchFlag = c.QuickLaunch ? 1 : 0;
        Own->Body.acceleration = bVector3(0, 0, 0);
        CubicCameraMover *m = Make(0);
        m->Update();
        Own->Body.acceleration = bVector3(4.0f, 0, 0);
        for (int i = 0; i < 4; i++) m->Update();
        EXPECT_NEAR(EyeTarget(m).x, c.Forward + c.EyeSway, 1e-4f) << c.What;
        EXPECT_NEAR(LookTarget(m).x, std::fmin(std::fmax(4.0f * r.lookGain.x, r.lookMin.x), r.lookMax.x), 1e-4f)
            << c.What << ": the look point still sways";
        delete m;
    }
    Own->Body.acceleration = bVector3(0, 0, 0);
}
