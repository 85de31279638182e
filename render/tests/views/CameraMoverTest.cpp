// The mover base: attach and detach on a view, the hidden-car pair moving
// between camera and mover, which mover of a view runs, and the live count of
// free-flying debug cameras.
#include "render/views/CameraMover.h"

#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"

#include <gtest/gtest.h>

namespace
{

// Counts its Update calls, so a test can tell which of two movers sharing a view was run. The base
// constructor attaches the mover to the numbered view, so the tests start with it already
// attached.
class CountingMover : public CameraMover
{
  public:
    int updates = 0;
    CountingMover(int view, int kind) : CameraMover(view, kind) {}
    void Update() override { updates++; }
};

class CameraMoverTest : public ::testing::Test
{
  protected:
    void SetUp() override { eSetupViews(); }
};

} // namespace

TEST_F(CameraMoverTest, OnlyTheLastAttachedMoverRunsAndDetachingItRevivesTheOther)
{
    CountingMover first(1, CAMERA_MOVER_CHASE);
    CountingMover second(1, CAMERA_MOVER_ORBIT_CAR);
    eView *view = eGetView(1);
    ASSERT_EQ(view->GetFirstMover(), &second);
    view->GetFirstMover()->Update();
    EXPECT_EQ(second.updates, 1);
    EXPECT_EQ(first.updates, 0);
    second.Detach();
    EXPECT_EQ(second.attached, 0);
    ASSERT_EQ(view->GetFirstMover(), &first);
    // Attaching again puts the mover back in front, so the order of the latest Attach decides, not
    // the order of construction.
    second.Attach();
    EXPECT_EQ(view->GetFirstMover(), &second);
}

TEST_F(CameraMoverTest, TheHiddenCarPairTravelsWithTheMover)
{
    Camera *camera = eGetView(3)->GetCamera();
    ASSERT_NE(camera, nullptr);
    // A value no mover would set, so the 10000 below can only have been written while the mover
    // was being constructed.
    camera->farClip = 5.0f;
    CountingMover m(3, CAMERA_MOVER_REAR_VIEW_MIRROR);
    EXPECT_EQ(camera->farClip, 10000.0f);
    EXPECT_EQ(camera->nearClip, 0.5f);
    Car *car = reinterpret_cast<Car *>(&m);  // only compared, never used
    camera->hiddenCar = car;
    m.Detach();
    EXPECT_EQ(m.savedHiddenCar, car);
    // Cleared first, so the pointer found after Attach must have come from savedHiddenCar.
    camera->hiddenCar = nullptr;
    m.Attach();
    EXPECT_EQ(camera->hiddenCar, car) << "attaching hides the mover's car again";
    // The pointer aliases m, so it is taken off the view's camera before m goes out of scope.
    camera->hiddenCar = nullptr;
}

TEST_F(CameraMoverTest, WithoutAViewNothingIsAttached)
{
    // View number -1 yields no view, and the queries must still answer without a camera to read.
    CountingMover m(-1, CAMERA_MOVER_SELECT_CAR);
    EXPECT_EQ(m.view, nullptr);
    EXPECT_EQ(m.camera, nullptr);
    EXPECT_EQ(m.attached, 0);
    EXPECT_EQ(m.GetTargetCar(), nullptr);
    EXPECT_TRUE(m.IsOutsideView());
    EXPECT_EQ(m.GetCollisionRadius(), 0.7f);
}

TEST_F(CameraMoverTest, OnlyDebugWorldMoversCountThemselves)
{
    // The count is global, so the checks are relative to its value on entry.
    const int before = gDebugWorldCameraMovers;
    {
        // The inner scope ends both lifetimes, so the checks after it see what the destructors
        // did.
        CountingMover debug(2, CAMERA_MOVER_DEBUG_WORLD);
        EXPECT_EQ(gDebugWorldCameraMovers, before + 1);
        CountingMover other(2, CAMERA_MOVER_ORBIT_CAR);
        EXPECT_EQ(gDebugWorldCameraMovers, before + 1);
    }
    EXPECT_EQ(gDebugWorldCameraMovers, before);
    EXPECT_FALSE(eGetView(2)->HasMover()) << "destroyed movers leave the view";
}
