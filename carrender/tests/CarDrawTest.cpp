// One car drawn in one view: its detail by projected size, the cars too small or seen from
// inside, the height fade, the damaged zones and the trunk installation.
#include "race/tests/RaceTestSupport.h"

#include "carrender/CarDraw.h"
#include "carrender/tests/CarRenderTestData.h"
#include "cars/ride/CarPartDamage.h"
#include "render/passes/RenderFrame.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

namespace
{
class CarDrawTest : public racetest::RaceTest, public TestCarData
{
  protected:
    void SetUp() override
    {
        racetest::RaceTest::SetUp();
        TestCarData::SetUp();
    }
    void TearDown() override
    {
        eSetViewMode(0);
        for (int z = 0; z < NUM_DAMAGE_ZONES; z++) SetDamageZoneEnabled(z, 0);
        TestCarData::TearDown();
        racetest::RaceTest::TearDown();
    }

    // A view that holds everything, its camera at the origin looking along +z, 100 pixels a unit.
    static eView *OpenView(int index)
    {
        eView *view = eGetView(index);
        for (int i = 0; i < 6; i++) view->PlatformView->Planes[i] = bVector4(0, 0, 0, 1000);
        bMatrix4 camera;
        bIdentity(&camera);
        view->SetCamera(camera, 0x3000);
        view->ProjectionScale = 100.0f;
        return view;
    }

    static int Draws(CarRenderInfo *info, eView *view, const bVector3 &position)
    {
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        bMatrix4 rotation;
        bIdentity(&rotation);
        view->ModelsDrawn = 0;
        info->Render(view, nullptr, &position, &rotation, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0);
        return view->ModelsDrawn;
    }
};

TEST(CarDetail, LevelsFollowTheProjectedSize)
{
    const struct
    {
        int Size, MinDetail, Level;
    } cases[] = {{40, 0, 0}, {39, 0, 1}, {30, 0, 1}, {29, 0, 2}, {20, 0, 2}, {19, 0, 3}, {4, 0, 3}, {400, 1, 1}, {400, 3, 3}};
    for (const auto &c : cases)
    {
        int wheel = -1;
        EXPECT_EQ(ChooseCarDetailLevel(c.Size, c.MinDetail, 0, false, &wheel), c.Level) << c.Size << " " << c.MinDetail;
        EXPECT_EQ(wheel, c.Level - c.MinDetail);
    }
    int wheel = -1;
    EXPECT_EQ(ChooseCarDetailLevel(5, 2, 1, true, &wheel), 0) << "a showcase draws the finest";
    EXPECT_EQ(wheel, 0);
}

TEST(CarDetail, TheShadowFadesOverThreeUnitsAboveTheGround)
{
    const float cases[][2] = {{1.5f, 0.5f}, {3.0f, 1.0f}, {10.0f, 1.0f}, {0.0f, 0.0f}, {-0.5f, 0.0f}, {0.75f, 0.25f}};
    for (const auto &c : cases) EXPECT_FLOAT_EQ(CarHeightFade(c[0]), c[1]) << c[0];
}

TEST_F(CarDrawTest, AFivePixelCarIsDrawnButNotOnASplitScreen)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_BODY, "COUPE_BODY"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    eView *view = OpenView(12);
    // 3 x 100 / (63 - 3) = 5 pixels.
    ASSERT_FLOAT_EQ(view->GetProjectedSizeAt(bVector3(0, 0, 63), 3.0f), 5.0f);
    EXPECT_EQ(Draws(info, view, bVector3(0, 0, 63)), 2);
    eSetViewMode(3);
    EXPECT_EQ(Draws(info, view, bVector3(0, 0, 63)), 0) << "0.7 x 5 is 3 pixels";
    DestroyCarRenderInfo(info);
}

TEST_F(CarDrawTest, ACameraInsideTheCarOfThePlayerViewDrawsNothing)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_BODY, "COUPE_BODY"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    // The camera at the origin, the car's floor 0.3 below it: the lifted point is inside the box.
    EXPECT_EQ(Draws(info, OpenView(1), bVector3(0, 0, 0.3f)), 0);
    EXPECT_EQ(Draws(info, OpenView(12), bVector3(0, 0, 0.3f)), 2) << "another view draws it";
    EXPECT_EQ(Draws(info, OpenView(1), bVector3(0, 0, 3.9f)), 2) << "the camera outside the box";
    DestroyCarRenderInfo(info);
}

TEST_F(CarDrawTest, DamagedZonesHideTheTrunkAndDoorAndShowTheDoorPanel)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {10, "COUPE_TRUNK"}, {CARSLOT_DOOR_LEFT, "COUPE_DOOR_L"}, {19, "COUPE_PANEL_L"}});
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    CarPartDamage damage(car, 0, bVector3(-2, -1, 0), bVector3(2, 1, 1.4f));
    CarPartDamage *own = car->Damage;
    car->Damage = &damage;
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), car);
    eView *view = OpenView(12);
    const bVector3 at(0, 0, 10);
    EXPECT_EQ(Draws(info, view, at), 3) << "base, trunk and door";
    for (int i = 0; i < 3; i++) damage.AddImpactToZones(bVector3(0, 0, 0.5f), 10.0f);
    EXPECT_EQ(Draws(info, view, at), 3) << "the shipped table enables no zone";
    SetDamageZoneEnabled(3, 1);
    SetDamageZoneEnabled(4, 1);
    EXPECT_EQ(Draws(info, view, at), 2) << "base and the door's panel";
    DestroyCarRenderInfo(info);
    car->Damage = own;
}

TEST_F(CarDrawTest, OnlyTheHumansCarShowsItsTrunkInstallationInARace)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_TRUNK_AUDIO, "AUDIO_BOX", 3, {"MARKER_AUDIO_COMP_0"}}});
    eView *view = OpenView(12);
    for (int kind : {DRIVER_KIND_HUMAN, DRIVER_KIND_RACER})
    {
        Car *car = AddCar(10 + kind, kind, 0, 5.0f * (float)kind, 0);
        ASSERT_NE(car, nullptr);
        CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), car);
        EXPECT_EQ(Draws(info, view, bVector3(0, 0, 10)), kind == DRIVER_KIND_HUMAN ? 2 : 1) << kind;
        DestroyCarRenderInfo(info);
    }
}
} // namespace
