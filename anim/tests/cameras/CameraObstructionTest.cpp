// The helpers the movers share: finding a car that blocks the eye, lifting
// the eye over it, re-aiming without dividing by a depth of nothing, and the
// per-frame update that streams the track around the players' cars.
#include "anim/tests/cameras/CameraTestSupport.h"

#include "race/coordinator/Player.h"
#include "render/engine/eMatrices.h"
#include "world/CameraNotices.h"
#include "world/sections/TrackStreamer.h"

#include <cmath>

using cameratest::CameraRaceTest;

namespace
{
class CameraObstructionTest : public CameraRaceTest
{
  protected:
    CubicCameraMover *Chase = nullptr;

    void SetUp() override
    {
        CameraRaceTest::SetUp();
        Chase = new CubicCameraMover(1, Own, 0, false, false, true);
    }

    static float Reach(const Car *car)
    {
        bVector3 mn, mx;
        car->GetLocalBounds(&mn, &mx);
        return bLength((mx - mn) * 0.5f) + 1.0f;
    }
};
} // namespace

TEST_F(CameraObstructionTest, ATrafficOnlySearchIgnoresRacers)
{
    Car *racer = AddCar(2, DRIVER_KIND_RACER, -8.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    Car *traffic = AddCar(3, DRIVER_KIND_TRAFFIC, -8.0f, 30.0f, CONTROLLER_KIND_TRAFFIC);
    ASSERT_NE(racer, nullptr);
    ASSERT_NE(traffic, nullptr);
    GetWorld()->RebuildCarArray();
    const bVector3 atRacer = *racer->GetPosition();
    EXPECT_EQ(FindBlockingCar(Chase, atRacer, true), nullptr);
    const BlockingCar *b = FindBlockingCar(Chase, atRacer, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, atRacer.x);
    EXPECT_NEAR(b->radiusSquared, Reach(racer) * Reach(racer), 1e-4f);
    EXPECT_NE(FindBlockingCar(Chase, *traffic->GetPosition(), true), nullptr);
    EXPECT_EQ(FindBlockingCar(Chase, *Own->GetPosition(), false), nullptr) << "the camera's own car never blocks";
}

TEST_F(CameraObstructionTest, AnEyeAtABlockingCarsCentreRisesOntoItsSphere)
{
    Car *traffic = AddCar(3, DRIVER_KIND_TRAFFIC, -8.0f, 0.0f, CONTROLLER_KIND_TRAFFIC);
    ASSERT_NE(traffic, nullptr);
    GetWorld()->RebuildCarArray();
    const bVector3 centre = *traffic->GetPosition();
    bMatrix4 m;
    eCreateLookAtMatrix(&m, centre, *Own->GetPosition(), bVector3(0, 0, 1));
    ConstrainToCars(Chase, &m, Own, true);
    const bVector3 eye = GetMatrixEye(m);
    const float r = Reach(traffic);
    EXPECT_NEAR(eye.x, centre.x, 1e-3f);
    EXPECT_NEAR(eye.y, centre.y, 1e-3f);
    EXPECT_NEAR(eye.z - centre.z, std::sqrt(r * r + 0.1f), 1e-3f);
    bVector2 screen;
    ASSERT_TRUE(GetViewScreenPosition(m, *Own->GetPosition(), &screen));
    EXPECT_NEAR(screen.x, 0.0f, 1e-3f) << "the car keeps its place on screen";
    EXPECT_NEAR(screen.y, 0.0f, 1e-3f);
}

TEST_F(CameraObstructionTest, ASubjectAtOrBehindTheEyeLeavesTheMatrix)
{
    bMatrix4 m;
    eCreateLookAtMatrix(&m, bVector3(0, 0, 2), bVector3(10, 0, 2), bVector3(0, 0, 1));
    const bMatrix4 before = m;
    bVector2 screen;
    EXPECT_FALSE(GetViewScreenPosition(m, bVector3(0, 0, 2), &screen)) << "depth 0";
    EXPECT_FALSE(GetViewScreenPosition(m, bVector3(-5, 0, 2), &screen)) << "behind";
    KeepScreenPosition(&m, bVector3(0, 0, 2), bVector3(0, 0, 2), bVector2(0.3f, 0.1f));
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
        {
            EXPECT_EQ(m(r, c), before(r, c));
            EXPECT_TRUE(std::isfinite(m(r, c)));
        }
}

TEST_F(CameraObstructionTest, PlayerViewsStreamAroundTheirCars)
{
    Car *second = AddCar(2, DRIVER_KIND_HUMAN, 100.0f, 0.0f, CONTROLLER_KIND_REAL);
    ASSERT_NE(second, nullptr);
    GetWorld()->RebuildCarArray();
    new CubicCameraMover(2, second, 0, false, false, true);
    eGetView(1)->Active = 1;
    eGetView(2)->Active = 1;
    UpdateCameras();
    int ownIndex = -1, secondIndex = -1;
    for (int i = 0; i < GetWorld()->CarCount; i++)
    {
        if (GetWorld()->Cars[i] == Own) ownIndex = i;
        if (GetWorld()->Cars[i] == second) secondIndex = i;
    }
    EXPECT_EQ(TheTrackStreamer.Positions[0].Source, ownIndex);
    EXPECT_EQ(TheTrackStreamer.Positions[1].Source, secondIndex);
    // A view whose mover follows no car streams around its camera.
    delete eGetView(2)->GetFirstMover();
    new OrbitCarCameraMover(2, nullptr, 1);
    UpdateCameras();
    EXPECT_EQ(TheTrackStreamer.Positions[1].Source, -1);
    EXPECT_EQ(TheTrackStreamer.Positions[1].X, eGetView(2)->GetCamera()->position.x);
    eGetView(1)->Active = 0;
    eGetView(2)->Active = 0;
}

// The front end's showroom mover left at the head of view 1 while the race loads and starts (the
// online rooms load the race under the front end) streams around the first player's car, never
// around the showroom camera's place: before any player drives a car the loader's start stands.
TEST_F(CameraObstructionTest, TheShowroomMoverLeftOnTheRaceStreamsAroundThePlayersCar)
{
    delete Chase;
    Chase = nullptr;
    Own->Body.position = bVector3(370.0f, 240.0f, 0.5f);
    GetWorld()->RebuildCarArray();
    int ownIndex = -1;
    for (int i = 0; i < GetWorld()->CarCount; i++)
        if (GetWorld()->Cars[i] == Own) ownIndex = i;
    ASSERT_GE(ownIndex, 0);
    SelectCarCameraMover *showroom = new SelectCarCameraMover(1);
    ASSERT_EQ(eGetView(1)->GetFirstMover(), showroom);
    eGetView(1)->Active = 1;

    // The track loads, its start placed; no player drives a car yet: the start stands.
    TheTrackStreamer.SetStreamingPosition(0, bVector2(366.0f, 233.0f));
    UpdateCameras();
    EXPECT_EQ(TheTrackStreamer.Positions[0].Source, -1);
    EXPECT_EQ(TheTrackStreamer.Positions[0].Valid, 1);
    EXPECT_EQ(TheTrackStreamer.Positions[0].X, 366.0f);
    EXPECT_EQ(TheTrackStreamer.Positions[0].Y, 233.0f);

    // The race's first player drives its car: the streaming follows that car.
    Player *player = new Player(0, 0);
    player->AttachCar(Own);
    UpdateCameras();
    EXPECT_EQ(TheTrackStreamer.Positions[0].Source, ownIndex);
    EXPECT_EQ(eGetView(1)->GetFirstMover(), showroom) << "the mover itself is left as it was";

    // Another mover that follows no car still streams around its camera.
    OrbitCarCameraMover *orbit = new OrbitCarCameraMover(1, nullptr, 1);
    UpdateCameras();
    EXPECT_EQ(TheTrackStreamer.Positions[0].Source, -1);
    EXPECT_EQ(TheTrackStreamer.Positions[0].X, eGetView(1)->GetCamera()->position.x);
    delete orbit;
    delete player;
    eGetView(1)->Active = 0;
}

// The first player's camera, once its mover has run, is handed to the world's near-camera
// objects; a mover on another view alone hands nothing on.
TEST_F(CameraObstructionTest, TheFirstPlayersMovedCameraIsHandedToTheWorld)
{
    ResetCameraNotices();
    delete Chase;
    Chase = nullptr;
    Car *second = AddCar(2, DRIVER_KIND_HUMAN, 100.0f, 0.0f, CONTROLLER_KIND_REAL);
    ASSERT_NE(second, nullptr);
    GetWorld()->RebuildCarArray();
    new CubicCameraMover(2, second, 0, false, false, true);
    UpdateCameras();
    EXPECT_EQ(GetCameraNotices().HasNearCamera, 0) << "view 1 has no mover";

    Own->Body.position.x = 37.0f;
    new CubicCameraMover(1, Own, 0, false, false, true);
    UpdateCameras();
    const CameraNotices &n = GetCameraNotices();
    ASSERT_EQ(n.HasNearCamera, 1);
    const bVector4 &eye = eGetView(1)->GetCamera()->position;
    EXPECT_EQ(n.NearCamera.x, eye.x);
    EXPECT_EQ(n.NearCamera.y, eye.y);
    EXPECT_EQ(n.NearCamera.z, eye.z);
    EXPECT_NEAR(n.NearCamera.x, 37.0f, 12.0f) << "the chase camera behind the moved car, not view 2's";
}
