// Where the race camera puts the player's car on screen, worked out apart
// from the camera code: from the demo car's near-chase placement (forward,
// height, pitch) and the chase lens, a pinhole camera behind the car on the
// grid shows the car's centre on the screen's middle column, below its middle
// by the angle between the sight line to the car and the pitched view axis.
// The renderer's projection of view 1 must agree to 2 pixels.
#include "anim/tests/cameras/CameraTestSupport.h"

#include "render/engine/eDisplay.h"
#include "tools/CarDataWriter.h"
#include "tools/DemoCameraData.h"
#include "tools/DemoCarBodies.h"
#include "tools/DemoSceneMeshes.h"

#include <cmath>

using cameratest::CameraRaceTest;

namespace
{
using ChaseCameraScreenTest = CameraRaceTest;
const double kPi = 3.14159265358979;
} // namespace

TEST_F(ChaseCameraScreenTest, TheCarOnTheGridSitsWhereTheCameraTableAndLensPutIt)
{
    CarTypeDesc coupe;
    AddDemoCameraTable(&coupe, 0, BuildDemoBodyMesh(*FindDemoBodyShape("COUPE"), 0));
    ASSERT_FALSE(coupe.Cameras.empty());
    const CarTypeDesc::Camera table = coupe.Cameras[0];
    ASSERT_EQ(table.Type, 0);
    SetCameras({{(int16_t)table.Type, (int16_t)table.Pitch, table.Forward, table.Height, table.Side}});

    auto *chase = new CubicCameraMover(1, Own, 0, false, false, true);
    chase->SetCameraType(0);
    chase->Update();
    eView *view = eGetView(1);
    view->SetupMatrices(0.0f, 0.0f);
    bVector3 shown;
    view->GetScreenPosition(&shown, *Own->GetPosition());

    // The pinhole: the eye |forward| behind and height above the car, its axis
    // pitched down by the table's pitch; the near-chase lens is 13020 (of 65536 a
    // turn) across, which view 1 stretches by its aspect and widening.
    const double w = eGetScreenWidth(), h = eGetScreenHeight();
    const double below = std::atan2(table.Height, -table.Forward) - table.Pitch * 2.0 * kPi / 65536.0;
    const double lens = 13020.0 * 2.0 * kPi / 65536.0;
    const double tall = lens * (h / w) * (1.1 / 0.8695652) * 0.5;
    const double expectedY = h * 0.5 + h * 0.5 * std::tan(below) / std::tan(tall);
    EXPECT_NEAR(shown.x, w * 0.5, 2.0);
    EXPECT_NEAR(shown.y, expectedY, 2.0);
    EXPECT_GT(shown.y, h * 0.5) << "the car shows below the middle";
}
