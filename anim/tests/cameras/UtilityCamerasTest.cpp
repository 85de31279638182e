// The debug orbit and free-flying cameras, the mirror, the showcase camera and
// the mover a camera mode makes.
#include "anim/tests/cameras/CameraTestSupport.h"

#include "base/bAngle.h"
#include "input/JoystickEvent.h"

#include <cmath>

using cameratest::CameraRaceTest;

namespace
{
using UtilityCamerasTest = CameraRaceTest;
} // namespace

// While the button is held each Update multiplies the distance by 0.99, starting from 5. After 60
// frames that is about 2.74, and the floor of 1 is reached after about 161, well inside the 1000
// run below.
TEST_F(UtilityCamerasTest, HoldingCloserShrinksTheOrbitButNotBelowOne)
{
    auto *m = new OrbitCarCameraMover(1, Own, 1);
    m->OnEvent(JOY_EVENT_DEBUG_CAMERA_MOVE_CLOSER, 255);
    for (int i = 0; i < 60; i++) m->Update();
    EXPECT_NEAR(m->distance, 5.0f * std::pow(0.99f, 60.0f), 1e-3f);
    EXPECT_NEAR(m->distance, 2.74f, 0.01f);
    EXPECT_NEAR(m->camera->focalDistance, m->distance, 1e-6f);
    for (int i = 0; i < 1000; i++) m->Update();
    EXPECT_EQ(m->distance, 1.0f);
    m->OnEvent(JOY_EVENT_DEBUG_CAMERA_MOVE_CLOSER, 0);
    m->Update();
    // Release takes effect at the next Update: a factor of 1 leaves the distance where it is, so
    // the orbit does not spring back out.
    EXPECT_EQ(m->zoomFactor, 1.0f);
    EXPECT_NEAR(bDistBetween(m->camera->position.Vec3(), *Own->GetPosition()), 1.0f, 1e-3f) << "orbiting the car";
}

TEST_F(UtilityCamerasTest, TheOrbitYawRateRampsTwentyFourAFrame)
{
    auto *m = new OrbitCarCameraMover(1, Own, 1);
    m->OnEvent(JOY_EVENT_DEBUG_CAMERA_ROTATE_LEFT, 255);
    int frames = 0;
    // Comparing for equality works because the rate is clamped: 20 frames give 480, and the 21st
    // stops at 500 instead of 504. The frame bound ends the loop if that value is never hit.
    while (m->yawRate != 500 && frames < 100)
    {
        m->Update();
        frames++;
    }
    EXPECT_EQ(frames, 21);
    m->OnEvent(JOY_EVENT_DEBUG_CAMERA_ROTATE_LEFT, 0);
    m->Update();
    // Letting go ramps down by the same step, 500 - 24, and does not stop the orbit at once.
    EXPECT_EQ(m->yawRate, 476);
}

TEST_F(UtilityCamerasTest, TheDebugCameraCannotLookStraightUpOrDown)
{
    auto *m = new DebugWorldCameraMover(1, bVector3(0, 0, 5), bVector3(10, 0, 5), 1);
    const struct
    {
        int Event;
        int Limit;
    } kCases[] = {{JOY_EVENT_DEBUG_CAMERA_TURN_UP, 16374}, {JOY_EVENT_DEBUG_CAMERA_TURN_DOWN, 49162}};
    // Angles here have 65536 units to a turn, so straight up is 16384 and straight down 49152.
    // Both limits stop 10 units short of vertical, about 0.05 degrees.
    for (const auto &c : kCases)
    {
        // The eye and look point are globals that the previous case leaves tilted, so each case
        // starts level again. Releasing the button after the updates likewise keeps one case's
        // input out of the next.
        gDebugCameraEye = bVector3(0, 0, 5);
        gDebugCameraLook = bVector3(10, 0, 5);
        m->OnEvent(c.Event, 255);
        for (int i = 0; i < 120; i++) m->Update();
        m->OnEvent(c.Event, 0);
        const bVector3 d = gDebugCameraLook - gDebugCameraEye;
        // The mask brings a downward, negative pitch into 0..65535: -16374 becomes 49162, the
        // second limit in the table.
        const int pitch = bATan(std::sqrt(d.x * d.x + d.y * d.y), d.z) & 0xFFFF;
        EXPECT_NEAR(pitch, c.Limit, 3) << c.Limit;
        EXPECT_GT(std::sqrt(d.x * d.x + d.y * d.y), 0.0f) << "never vertical";
    }
}

TEST_F(UtilityCamerasTest, TheMirrorHidesTheOwnCarAndLooksBack)
{
    auto *mirror = new RearViewMirrorCameraMover(3, Own);
    mirror->Update();
    EXPECT_EQ(mirror->camera->hiddenCar, Own);
    EXPECT_LT(mirror->camera->direction.x, -0.9f) << "looking back along the car";
    // Half a metre above the car's position, toward its roof: not down on the road, which a camera at
    // the road's height sees edge on.
    const bVector3 eye = mirror->camera->position.Vec3();
    // Height is measured along the car's own up axis, taken from its body matrix, so the check
    // does not depend on the car standing level.
    const bVector3 up(Own->Body.matrix.v2.x, Own->Body.matrix.v2.y, Own->Body.matrix.v2.z);
    EXPECT_NEAR(bDot(eye - *Own->GetPosition(), up), 0.5f, 1e-3f);
    EXPECT_EQ(mirror->camera->fov, 20000);
    EXPECT_EQ(mirror->camera->farClip, 192.0f);
    // Another view's camera does not hide the car.
    auto *chase = new CubicCameraMover(1, Own, 0, false, false, true);
    chase->Update();
    EXPECT_EQ(chase->camera->hiddenCar, nullptr);
}

// The showcase shows the player's car; this one shows the test's car.
struct ShowcaseOnCar : ShowcaseCameraMover
{
    Car *shown;
    explicit ShowcaseOnCar(Car *car) : ShowcaseCameraMover(1, nullptr), shown(car) {}
    // The base class gets a null car in the constructor, so the car shown comes from this
    // override.
    Car *GetTargetCar() const override { return shown; }
};

TEST_F(UtilityCamerasTest, TheShowcaseKeepsItsElevationAboveThreeDegrees)
{
    auto *s = new ShowcaseOnCar(Own);
    EXPECT_FLOAT_EQ(s->elevation, -1.42f) << "the defaults";
    s->Update();
    EXPECT_EQ(s->elevation, 3.0f) << "raised and kept";
    EXPECT_EQ(s->camera->fov, bDegToAng(45.0f));
    const bVector3 eye = s->camera->position.Vec3();
    const bVector3 look = *Own->GetPosition() + bVector3(0.71f, 0.15f, 1.26f);
    // The expected eye is 4.84 out horizontally and 4.84 * sin(3 degrees), about 0.25, up;
    // 0.05235988 is 3 degrees in radians. The horizontal part is not shortened by the cosine,
    // hence the 1 under the root.
    EXPECT_NEAR(bDistBetween(eye, look), std::sqrt(4.84f * 4.84f * (1.0f + std::pow(std::sin(0.05235988f), 2.0f))),
                0.01f);
}

TEST_F(UtilityCamerasTest, CameraModesMakeTheirMovers)
{
    const struct
    {
        int Mode;
        int Kind;
    } kCases[] = {{1, CAMERA_MOVER_CHASE},  {2, CAMERA_MOVER_DEBUG_WORLD}, {3, CAMERA_MOVER_TRACK_ROUTE_EDITOR},
                  {4, CAMERA_MOVER_ORBIT_CAR}, {14, CAMERA_MOVER_ORBIT_CAR}, {15, CAMERA_MOVER_CHASE},
                  {17, CAMERA_MOVER_AUTO_PILOT}, {19, CAMERA_MOVER_COP_VIEW}, {21, CAMERA_MOVER_DYNO_CAR},
                  {-1, CAMERA_MOVER_REAR_VIEW_MIRROR}};
    for (const auto &c : kCases)
    {
        CameraMoverArgs args = {};
        args.Type = c.Mode;
        args.View = 1;
        args.TargetCar = Own;
        args.OtherCar = Own;
        CameraMover *m = CreateCameraMover(args);
        ASSERT_NE(m, nullptr) << c.Mode;
        EXPECT_EQ(m->kind, c.Kind) << c.Mode;
        // Each mover is made on view 1, so it must go before the next one is made. The check at
        // the end relies on this as well: neither the deleted movers nor the refused modes may
        // leave one on the view.
        delete m;
    }
    for (int mode : {0, 22, 40})
    {
        CameraMoverArgs args = {};
        args.Type = mode;
        args.View = 1;
        EXPECT_EQ(CreateCameraMover(args), nullptr) << mode;
    }
    EXPECT_FALSE(eGetView(1)->HasMover());
}

// The chase camera shows the player's chase view as its camera type (the profile's drive camera
// is turned into a chase view by the front end's database).
TEST_F(UtilityCamerasTest, TheChaseCameraShowsThePlayersChaseView)
{
    for (int view : {0, 1, 2, 3, 4, 5})
    {
        CameraMoverArgs args = {};
        args.Type = 1;
        args.View = 1;
        args.TargetCar = Own;
        args.ChaseView = view;
        // The cast is unchecked and relies on mode 1 making a CubicCameraMover.
        auto *m = static_cast<CubicCameraMover *>(CreateCameraMover(args));
        EXPECT_EQ(m->requestedType, view);
        EXPECT_EQ(m->GetCameraType(), m->requestedType);
        delete m;
    }
}
