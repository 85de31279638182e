// The garage's and shops' cars: drawn outside a race, mirrored in the showroom floor on a single
// screen, their spinners turning faster the more cars are drawn.
#include "carrender/ShowroomCars.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "carrender/tests/CarRenderTestData.h"
#include "render/engine/RenderOptions.h"
#include "render/passes/RenderFrame.h"

#include <gtest/gtest.h>

namespace
{
// Fixture for the showroom tests. SetUp builds one ride with a single base part, and the cars made
// from it share that ride, so a car that gets drawn adds at least one model to the view's count.
class ShowroomCarsTest : public CarRenderTest
{
  protected:
    void SetUp() override
    {
        CarRenderTest::SetUp();
        // The game flow must be the front end before a draw, since showroom cars are skipped while
        // racing. Tests that switch to racing set it back themselves.
        sFlowState = RENDER_GAMEFLOW_IN_FRONTEND;
        Build({{CARSLOT_BASE, "COUPE_BASE"}});
        // The spin is a global that grows with the cars drawn, so it starts from zero here and
        // does not carry over from an earlier test.
        ShowroomWheelSpin = 0.0f;
    }
    void TearDown() override
    {
        // One test switches to view mode 3, the split screen; mode 0 is put back here so that it
        // does not reach the next test.
        eSetViewMode(0);
        CarRenderTest::TearDown();
    }

    // Makes a car on the shared ride, 10 units along +z, which is the way the test camera looks.
    // The car joins the showroom list as it is created, and the caller must delete it to take it
    // out again.
    DrawableCar *Make(float x)
    {
        DrawableCar *car = new DrawableCar(Ride.get(), 1);
        car->SetRideInfo(Ride.get());
        car->Position = bVector3(x, 0.0f, 10.0f);
        return car;
    }

    // Draws the showroom into one view and returns the number of cars drawn. The frame memory is
    // reset first so that repeated draws don't use it up, and ModelsDrawn is cleared so that it
    // counts this draw alone.
    static int Draw(eView *view, int mirror)
    {
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        view->ModelsDrawn = 0;
        return RenderShowroomCars(view, mirror);
    }
};

TEST_F(ShowroomCarsTest, CarsJoinTheListInOrderAndLeaveItWhenDestroyed)
{
    EXPECT_FALSE(AnyShowroomCars());
    DrawableCar *a = Make(0.0f), *b = Make(1.0f);
    EXPECT_TRUE(AnyShowroomCars());
    EXPECT_EQ(GetFirstShowroomCar(), a);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(a->Visible, 1);
    EXPECT_EQ(a->Hidden, 0);
    delete a;
    EXPECT_EQ(GetFirstShowroomCar(), b);
    delete b;
    EXPECT_FALSE(AnyShowroomCars());
}

TEST_F(ShowroomCarsTest, NothingIsDrawnWhileRacingNorMirroredOnASplitScreen)
{
    DrawableCar *car = Make(0.0f);
    eView *view = OpenTestView(1), *floor = OpenTestView(4);
    EXPECT_EQ(Draw(view, 0), 1);
    EXPECT_GT(view->ModelsDrawn, 0);
    EXPECT_EQ(Draw(floor, 1), 1);
    EXPECT_EQ(Draw(view, 1), 0) << "only the road reflection's view mirrors";
    // The floor view drew its mirrored car just above, so the 0 that follows comes from the split
    // screen alone.
    eSetViewMode(3);
    EXPECT_EQ(Draw(floor, 1), 0);
    EXPECT_EQ(Draw(view, 0), 1) << "unmirrored cars still show";
    sFlowState = RENDER_GAMEFLOW_RACING;
    EXPECT_EQ(Draw(view, 0), 0);
    EXPECT_EQ(view->ModelsDrawn, 0);
    car->Visible = 0;
    // The flow goes back to the front end so that the next 0 is due to Visible and not to the
    // race.
    sFlowState = RENDER_GAMEFLOW_IN_FRONTEND;
    EXPECT_EQ(Draw(view, 0), 0) << "an invisible car";
    delete car;
}

TEST_F(ShowroomCarsTest, TheFloorMirrorsACarAtHeightZeroToPointThree)
{
    DrawableCar *car = Make(0.0f);
    car->Position = bVector3(0.0f, 0.0f, 0.0f);
    // The x axis is tilted up by 0.5 so that the test can tell a true mirror from a car that was
    // merely moved: mirroring must turn this 0.5 into -0.5.
    car->Matrix.v0 = bVector4(1.0f, 0.0f, 0.5f, 0.0f);
    eView *floor = OpenTestView(4);
    ASSERT_EQ(Draw(floor, 1), 1);
    // The body's matrix: the car's, lifted 0.01 over its mirrored place.
    EXPECT_NEAR(floor->LastMatrix.v3.z, 0.3f + 0.01f, 1e-6f);
    EXPECT_FLOAT_EQ(floor->LastMatrix.v0.z, -0.5f);
    delete car;
}

// The spin advances by one step for each car drawn: ten draws of one car give ten steps, ten draws
// of two cars give twenty, hence twice the value.
TEST_F(ShowroomCarsTest, TwoCarsTurnTheWheelsTwiceAsFastAndAFullArenaSkipsACarAndItsStep)
{
    DrawableCar *a = Make(0.0f);
    eView *view = OpenTestView(1);
    for (int i = 0; i < 10; i++) Draw(view, 0);
    const float one = ShowroomWheelSpin;
    ShowroomWheelSpin = 0.0f;
    DrawableCar *b = Make(1.0f);
    for (int i = 0; i < 10; i++) Draw(view, 0);
    EXPECT_FLOAT_EQ(ShowroomWheelSpin, 2.0f * one);
    EXPECT_GT(one, 0.0f);
    char none[16];
    // With a size of 0 no allocation can succeed; the buffer only supplies an address.
    FrameMallocReset(none, 0);
    const float before = ShowroomWheelSpin;
    // Called directly, because Draw would first reset the frame memory to its full size. Both cars
    // are skipped, and a skipped car must not advance the spin either.
    EXPECT_EQ(RenderShowroomCars(view, 0), 0);
    EXPECT_FLOAT_EQ(ShowroomWheelSpin, before);
    delete a;
    delete b;
}
// A showcase shot is a still picture: the showroom cars' wheels stop turning while it is set up.
TEST_F(ShowroomCarsTest, AShowcaseShotHoldsTheWheelsStill)
{
    DrawableCar *car = Make(0.0f);
    eView *view = OpenTestView(1);
    static int kind = 0;
    // The lambda captures nothing and reads the static above, so changing kind between draws
    // changes the answer without installing the link again.
    gCarRenderShowcaseLinks.GetShowcaseKind = [] { return kind; };
    for (int shot : {1, 2})
    {
        kind = shot;
        const float before = ShowroomWheelSpin;
        for (int i = 0; i < 3; i++) Draw(view, 0);
        EXPECT_FLOAT_EQ(ShowroomWheelSpin, before) << shot;
    }
    kind = 0;
    const float before = ShowroomWheelSpin;
    Draw(view, 0);
    EXPECT_GT(ShowroomWheelSpin, before) << "no shot: the wheels turn";
    // The link is global, so it is cleared before the test ends and later tests draw without a
    // showcase.
    gCarRenderShowcaseLinks.GetShowcaseKind = nullptr;
    delete car;
}

TEST_F(ShowroomCarsTest, GlowsShowOnlyWithTheShowroomLightsInTheCarsViewAndNeonForEveryVisibleCar)
{
    // The ride from SetUp has no light markers. It is rebuilt with two headlight markers on the
    // base part, which give the two flares checked below.
    Clear();
    Build({{CARSLOT_BASE, "COUPE_BASE", 0, {"LEFT_HEADLIGHT", "RIGHT_HEADLIGHT"}}, {CARSLOT_BODY, "COUPE_BODY"}});
    // The options are global; the copy is put back at the end of the test.
    const RenderOptions saved = TheRenderOptions;
    TheRenderOptions.LightGlowEnable = 1;
    InstallShowroomCarLinks();
    DrawableCar *a = Make(0.0f), *hidden = Make(0.5f), *other = Make(-0.5f);
    hidden->Hidden = 1;
    // The draws below use view 1, so this car differs from the first only in the view it belongs
    // to.
    other->ViewIndex = 2;
    eView *view = OpenTestView(1);
    ASSERT_EQ(a->RenderInfo->NumFlares, 2);
    eShowroomCar listed;
    ASSERT_TRUE(gRenderPassLinks.GetShowroomCar(0, &listed));
    EXPECT_FALSE(listed.Headlights);
    FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
    EXPECT_EQ(RenderShowroomLightGlows(view, 0), 0) << "the showroom lights are off";
    ShowroomLightsOn = 1;
    FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
    EXPECT_EQ(RenderShowroomLightGlows(view, 0), 2) << "both headlights of the one car shown in this view";
    ASSERT_TRUE(gRenderPassLinks.GetShowroomCar(0, &listed));
    EXPECT_TRUE(listed.Headlights);
    TheRenderOptions.LightGlowEnable = 0;
    EXPECT_EQ(RenderShowroomLightGlows(view, 0), 0) << "light glows off";
    // Neon is counted with the showroom lights and the light glows both off, which shows that it
    // depends on neither.
    ShowroomLightsOn = 0;
    FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
    EXPECT_EQ(RenderShowroomNeon(view), 3) << "every visible car, hidden or in another view";
    // Visible is the one flag that neon obeys: three cars become two, although the hidden car
    // still counts.
    other->Visible = 0;
    EXPECT_EQ(RenderShowroomNeon(view), 2);
    delete a;
    delete hidden;
    delete other;
    TheRenderOptions = saved;
}
// The race draws a wheel only where its plane test sees it (from its side, its end or below); the
// showroom's cameras look down on the car from all round, and there every wheel is drawn.
TEST_F(ShowroomCarsTest, InTheFrontEndTheWheelsShowFromAboveAsFromBelow)
{
    Clear();
    Build({{CARSLOT_BASE, "COUPE_BASE"},
           {CARSLOT_BODY, "COUPE_BODY"},
           {CARSLOT_FRONT_WHEEL, "COUPE_RIM"},
           {CARSLOT_REAR_WHEEL, "COUPE_RIM_R"}});
    DrawableCar *car = Make(0.0f);
    eView *view = OpenTestView(1);
    // The test camera looks along +z: a car upright in +z is seen from below, one whose up is -z
    // from above.
    auto drawn = [&](int flow, float up) {
        sFlowState = flow;
        bMatrix4 m;
        bIdentity(&m);
        // The y and z axes change sign together, so an up of -1 is a half turn about x and not a
        // mirror image.
        m.v1 = bVector4(0.0f, up, 0.0f, 0.0f);
        m.v2 = bVector4(0.0f, 0.0f, up, 0.0f);
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        view->ModelsDrawn = 0;
        // The car's own Render is called here because RenderShowroomCars draws nothing while
        // racing, and the race is one of the two cases compared.
        car->RenderInfo->Render(view, car->LightMaterial, &car->Position, &m, car->TireMatrices, car->BrakeMatrices,
                                car->TireMatrices, 0, 0, 0, 0, 0);
        return view->ModelsDrawn;
    };
    const int raceBelow = drawn(RENDER_GAMEFLOW_RACING, 1.0f), raceAbove = drawn(RENDER_GAMEFLOW_RACING, -1.0f);
    // The other parts draw alike both ways up, so the difference is the four wheels alone.
    EXPECT_EQ(raceBelow - raceAbove, 4) << "a race hides the four wheels from above";
    EXPECT_EQ(drawn(RENDER_GAMEFLOW_IN_FRONTEND, -1.0f), drawn(RENDER_GAMEFLOW_IN_FRONTEND, 1.0f));
    // Equal counts from above and below could also mean that the wheels are missing both times;
    // matching the race's count from below rules that out.
    EXPECT_EQ(drawn(RENDER_GAMEFLOW_IN_FRONTEND, -1.0f), raceBelow);
    delete car;
}

} // namespace
