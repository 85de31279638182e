// The player's track-side camera on a road with walls beside it (the stretch,
// the spot's ground and the car's line of sight to it), the car reset's sight
// of the road and the debug camera cycle.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/cameras/CameraMovers.h"
#include "race/online/OnlineRaceManager.h"
#include "race/tests/PlayerTestSupport.h"
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"
#include "input/JoystickPort.h"
#include "tools/DemoTrack.h"
#include "tools/TrackDataWriter.h"
#include "world/roads/RoadNetwork.h"
#include "world/surfaces/SurfaceType.h"

namespace
{
// One road (id 5) heading +x from the origin, 12 m wide, of segments of the length.
FlatTrackDesc TrackWithRoad(int segments, float length, const std::vector<CollisionPolygonDesc> &walls)
{
    FlatTrackDesc d;
    RoadDesc road = {5, 0, ROAD_ENABLED, "", {}, {}, {{1, 0, 0, 0}, {0, 0, 0, 0}}, {}};
    for (int i = 0; i < segments; i++)
    {
        RoadSegmentDesc segment;
        segment.Position = bVector3(length * i, 0.0f, 0.0f);
        segment.Direction = bVector2(1.0f, 0.0f);
        segment.Length = length;
        segment.LeftHalfWidth = segment.RightHalfWidth = 6.0f;
        segment.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS0_BACKWARD;
        road.Segments.push_back(segment);
    }
    d.Roads.Roads.push_back(road);
    d.Polygons = walls;
    return d;
}

class PlayerCameraTest : public racetest::PlayerRaceTest
{
  protected:
    void TearDown() override
    {
        gDebugCameraSwitch = false;
        PlayerRaceTest::TearDown();
    }

    // The track, then the player's car at (5, 0) facing +x on the road's first segment.
    void Build(int segments, float length, const std::vector<CollisionPolygonDesc> &walls = {})
    {
        LoadTrack(TrackWithRoad(segments, length, walls));
        Car1 = AddCar(1, DRIVER_KIND_HUMAN, 5.0f, 0.0f, CONTROLLER_KIND_REAL);
        ASSERT_NE(Car1, nullptr);
        GetWorld()->RebuildCarArray();
        Car1->Controller->CurrentSegment = SegmentAt(5, 0);
        ASSERT_NE(Car1->Controller->CurrentSegment, nullptr);
        AttachPlayer(Car1);
    }
};

TEST_F(PlayerCameraTest, AStretchOfFourPointsOrFewerGivesNoTrackSideCamera)
{
    Build(4, 25.0f);
    EXPECT_FALSE(P1->ChooseRoadStretch());
    EXPECT_EQ(P1->stretchFirst, -1);
    P1->SetCameraMode(15, false);
    EXPECT_EQ(P1->GetCameraType(), 1) << "the chase camera stands in";
}

// The stretch a road gives offline is refused online, and the track-side
// type then makes a chase camera.
TEST_F(PlayerCameraTest, AnOnlineRaceGivesNoTrackSideCamera)
{
    Build(8, 15.0f);
    ASSERT_TRUE(P1->ChooseRoadStretch());
    P1->ClearRoadStretch();
    TheOnlineRaceManager.Online = true;
    EXPECT_FALSE(P1->ChooseRoadStretch());
    EXPECT_EQ(P1->stretchFirst, -1);
    P1->SetCameraMode(15, false);
    TheOnlineRaceManager.Online = false;
    EXPECT_EQ(P1->GetCameraType(), 1);
}

// 15 m segments: six points make 75 m; the spot stands beside the fourth, 2 m
// beyond the road's 6 m half width, 1 m above the ground, on the side the
// car's side axis faces (its left, y > 0), unless a wall hides it.
TEST_F(PlayerCameraTest, TheTrackSideSpotTakesTheOtherEdgeWhenAWallHidesIt)
{
    const struct
    {
        std::vector<CollisionPolygonDesc> Walls;
        bool Visible;
        float SpotY;
    } cases[] = {
        {{}, true, 8.0f},
        {{MakeWallPolygon(bVector2(60.0f, 3.0f), bVector2(10.0f, 3.0f), SURFACE_SOLID_WALL)}, true, -8.0f},
        {{MakeWallPolygon(bVector2(60.0f, 3.0f), bVector2(10.0f, 3.0f), SURFACE_SOLID_WALL),
          MakeWallPolygon(bVector2(10.0f, -3.0f), bVector2(60.0f, -3.0f), SURFACE_SOLID_WALL)},
         false, 0.0f},
    };
    for (const auto &c : cases)
    {
        Build(8, 15.0f, c.Walls);
        ASSERT_TRUE(P1->ChooseRoadStretch());
        EXPECT_EQ(P1->roadStretchCount, 6);
        P1->SetCameraMode(15, false);
        EXPECT_EQ(P1->trackCamValid != 0, c.Visible) << c.Walls.size();
        if (c.Visible)
        {
            EXPECT_NE(P1->GetCameraType(), 1);
            EXPECT_FLOAT_EQ(P1->trackCamEye[0].x, 45.0f);
            EXPECT_FLOAT_EQ(P1->trackCamEye[0].y, c.SpotY);
            EXPECT_FLOAT_EQ(P1->trackCamEye[0].z, 1.0f);
            EXPECT_FLOAT_EQ(P1->trackCamSide, c.Walls.empty() ? 0.4f : -0.4f);
            // The slow zoom reuses the spot with the side flipped.
            const float side = P1->trackCamSide;
            P1->SetCameraMode(16, false);
            EXPECT_EQ(P1->trackCamSide, -side);
            EXPECT_FLOAT_EQ(P1->trackCamKeys[4 * 31], 20.0f - 0.25f * 31);
        }
        else
            EXPECT_EQ(P1->GetCameraType(), 1) << "the car cannot see either spot";
        delete P1;
        P1 = nullptr;
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
    }
}

// The track-side camera on the demo circuit's course road: made on the bottom straight, its eye
// slides along the verge beside the road from the first spot to the second as the car drives
// from the stretch's start to level with the second spot, on the line between them and never
// over the road, looking at the car with the keys' 20 degrees.
TEST_F(PlayerCameraTest, OnTheDemoCourseTheTrackSideEyeFollowsTheVergeAsTheCarPasses)
{
    eSetupViews();
    FlatTrackDesc d;
    d.Roads = BuildDemoRoadNetwork();
    LoadTrack(d);
    const float startDistance = 20.0f;
    const bVector2 at = GetDemoTrackPoint(startDistance, 0.0f);
    Car1 = AddCar(1, DRIVER_KIND_HUMAN, at.x, at.y, CONTROLLER_KIND_REAL);
    ASSERT_NE(Car1, nullptr);
    GetWorld()->RebuildCarArray();
    Car1->Controller->CurrentSegment = SegmentAt(0, (int)(startDistance / 10.0f));
    ASSERT_NE(Car1->Controller->CurrentSegment, nullptr);
    AttachPlayer(Car1);
    P1->SetCameraMode(15, false);
    ASSERT_EQ(P1->GetCameraType(), 7) << "the road-side mover";
    auto *m = static_cast<TrackCarCameraMover *>(P1->cameraMover);
    ASSERT_NE(m->camera, nullptr);
    const bVector3 first = P1->trackCamEye[0], second = P1->trackCamEye[1];
    const float roadY = at.y, verge = 6.0f + 2.0f;
    ASSERT_GT(second.x - first.x, 10.0f) << "both spots beside the straight, the second further on";
    ASSERT_GE(std::fabs(first.y - roadY), verge - 1e-3f);
    ASSERT_EQ(first.y > roadY, second.y > roadY) << "on one side of the road";

    float lastX = -1e9f;
    for (float s = startDistance; s <= startDistance + 90.0f; s += 2.5f)
    {
        const bVector2 p = GetDemoTrackPoint(s, 0.0f);
        Car1->Body.position.x = p.x;
        Car1->Body.position.y = p.y;
        Car1->Body.UpdateReferencePoint();
        m->Update();
        const bVector3 eye = m->camera->position.Vec3();
        const bVector3 car = Car1->Body.referencePoint;
        if (s == startDistance)
        {
            EXPECT_NEAR(eye.x, first.x, 1e-3f);
            EXPECT_NEAR(eye.y, first.y, 1e-3f);
        }
        if (car.x >= second.x)
        {
            EXPECT_NEAR(eye.x, second.x, 1e-3f) << s;
            EXPECT_NEAR(eye.y, second.y, 1e-3f) << s;
        }
        EXPECT_GE(eye.x, lastX - 1e-3f) << "the eye never goes back, " << s;
        lastX = eye.x;
        // On the straight between the two spots, off the road.
        const bVector3 along = second - first, off = eye - first;
        EXPECT_NEAR(along.x * off.y - along.y * off.x, 0.0f, 1e-2f * bLength(along)) << s;
        EXPECT_GE(std::fabs(eye.y - roadY), verge - 1e-2f) << s;
        bVector3 toCar;
        bNormalize(&toCar, car - eye);
        EXPECT_GT(bDot(toCar, m->camera->direction.Vec3()), 0.99f) << "looking at the car, " << s;
        EXPECT_EQ(m->camera->fov, (int)(20.0f * 182.04445f)) << s;
    }
    EXPECT_NEAR(lastX, second.x, 1e-3f) << "the car has passed the second spot";
}

TEST_F(PlayerCameraTest, TheDebugControlCyclesOrbitFreeEditorAndTheTrackEditor)
{
    Build(8, 15.0f);
    P1->RestoreCamera(false);
    P1->CycleDebugCamera();
    EXPECT_EQ(P1->GetCameraType(), 1) << "the debug switch is off";

    delete P1;
    InitJoysticks();
    gDebugCameraSwitch = true;
    P1 = new Player(0, 0);
    P1->AttachCar(Car1);
    EXPECT_TRUE(HasJoystickEventHandler(1, JOY_EVENT_CHANGE_DEBUG_CAMERA));
    P1->RestoreCamera(false);
    const int expected[] = {4, 2, 3, 1};
    for (int type : expected)
    {
        P1->HandleJoystickEvent(JOY_EVENT_CHANGE_DEBUG_CAMERA, 1);
        EXPECT_EQ(P1->GetCameraType(), type);
    }
    EXPECT_TRUE(gRaceSceneLinks.IsCameraEditorActive());
    P1->CycleDebugCamera();
    EXPECT_FALSE(gRaceSceneLinks.IsCameraEditorActive());
    EXPECT_EQ(P1->GetCameraType(), 1);
    // A scripted scene holds the camera: the control does nothing.
    P1->sceneCamera = 1;
    P1->CycleDebugCamera();
    EXPECT_EQ(P1->GetCameraType(), 1);
    P1->sceneCamera = 0;
    delete P1;
    P1 = nullptr;
    EXPECT_FALSE(HasJoystickEventHandler(1, JOY_EVENT_CHANGE_DEBUG_CAMERA));
    ShutdownJoysticks();
}

// A car reset off the road goes to its segment when it can see the road
// beside it; behind a wall, to the nearest segment it can see.
TEST_F(PlayerCameraTest, AResetTakesASegmentTheCarCanSee)
{
    const struct
    {
        std::vector<CollisionPolygonDesc> Walls;
        float X;
    } cases[] = {
        {{}, 0.0f},
        {{MakeWallPolygon(bVector2(-5.0f, 10.0f), bVector2(12.0f, 10.0f), SURFACE_SOLID_WALL)}, 30.0f},
    };
    for (const auto &c : cases)
    {
        Build(8, 15.0f, c.Walls);
        Car1->Teleport(bVector3(5.0f, 20.0f, 0.0f), 0.0f, 0, false);
        Car1->Controller->CurrentSegment = SegmentAt(5, 0);
        P1->ResetCar();
        EXPECT_NEAR(Car1->Body.position.x, c.X, 0.5f) << c.Walls.size();
        EXPECT_NEAR(Car1->Body.position.y, 0.0f, 0.5f) << c.Walls.size();
        delete P1;
        P1 = nullptr;
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
    }
}

// The road beside the car serves a reset within 150 m; farther away the car
// goes back to the oldest of its safe positions.
TEST_F(PlayerCameraTest, AResetBeyondOneHundredFiftyMetresOfTheRoadTakesTheOldestSafePosition)
{
    const struct
    {
        float Y;
        bool OnRoad;
    } cases[] = {{140.0f, true}, {160.0f, false}};
    for (const auto &c : cases)
    {
        Build(8, 15.0f);
        for (int i = 0; i < 4; i++) P1->safePositions[i] = bVector3(100.0f * i, -50.0f, 0.0f);
        P1->safePositionIndex = 3;  // the oldest is entry 3
        Car1->Teleport(bVector3(5.0f, c.Y, 0.0f), 0.0f, 0, false);
        Car1->Controller->CurrentSegment = SegmentAt(5, 0);
        P1->ResetCar();
        EXPECT_NEAR(Car1->Body.position.x, c.OnRoad ? 0.0f : 300.0f, 0.5f) << c.Y;
        EXPECT_NEAR(Car1->Body.position.y, c.OnRoad ? 0.0f : -50.0f, 0.5f) << c.Y;
        delete P1;
        P1 = nullptr;
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
    }
}

// The turret camera finds the car along its view, then follows it; its
// followers trail the car along the view.
TEST_F(PlayerCameraTest, TheTurretAimFollowsTheCarAlongItsView)
{
    Build(8, 15.0f);
    Car *other = AddCar(2, DRIVER_KIND_RACER, 50.0f, 10.0f, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(other, nullptr);
    Car *aside = AddCar(3, DRIVER_KIND_RACER, 0.0f, 60.0f, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(aside, nullptr);
    GetWorld()->RebuildCarArray();
    P1->BeginTurretAim();
    EXPECT_EQ(P1->lookHeading, Car1->Body.heading);
    P1->UpdateTurretAim(1.0f / 60.0f);
    EXPECT_EQ(P1->aimedCar, other) << "the car within the view's cone, not the one beside";
    for (int i = 0; i < 300; i++) P1->UpdateTurretAim(1.0f / 60.0f);
    EXPECT_EQ(P1->aimedCar, other);
    // 45 m ahead and 10 m to the left of the player's car: about 12.5 degrees.
    const bVector3 to = *other->GetPosition() - *Car1->GetPosition();
    EXPECT_NEAR((int16_t)P1->lookHeading, std::atan2(to.y, to.x) * 10430.378f, 30.0f);
    EXPECT_GT((int16_t)P1->lookHeading, 2000);
    EXPECT_EQ(P1->lookFov, 13020) << "no zoom asked";
    const bVector3 view = P1->lookMatrix.v0.Vec3();
    EXPECT_NEAR(bLength(view), 1.0f, 1e-4f);
    const bVector3 base = *Car1->GetPosition() + Car1->Body.matrix.v2.Vec3() * 2.0f;
    const bVector3 eye(P1->eyeFollower.Position[0], P1->eyeFollower.Position[1], P1->eyeFollower.Position[2]);
    EXPECT_LT(bDistBetween(eye, base - view * 4.0f), 0.05f) << "the eye has settled behind the car";
    // Without a car along the view the aim turns at its rates.
    other->Park();
    P1->UpdateTurretAim(1.0f / 60.0f);
    EXPECT_EQ(P1->aimedCar, nullptr);
    const int heading = P1->lookHeading;
    P1->UpdateTurretAim(0.5f);
    EXPECT_EQ(P1->lookHeading, (uint16_t)(heading + (int)(0.5f * P1->lookHeadingRate)));
}
} // namespace
