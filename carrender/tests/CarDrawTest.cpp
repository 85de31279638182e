// One car drawn in one view: its detail by projected size, the cars too small or seen from
// inside, the height fade, the damaged zones and the trunk installation.
#include "race/tests/RaceTestSupport.h"

#include "base/StringHash.h"
#include "carrender/CarDraw.h"
#include "carrender/CarShadow.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "base/WorldTime.h"
#include "render/engine/RenderOptions.h"
#include "carrender/tests/CarRenderTestData.h"
#include "cars/ride/CarPartDamage.h"
#include "race/world/Car.h"
#include "render/passes/RenderFrame.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"
#include "render/engine/ePoly.h"
#include "render/lighting/eLightContext.h"
#include "race/coordinator/Player.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/MeshRender.h"
#include "render/views/Camera.h"
#include "render/views/CameraMover.h"
#include "render/views/eEffect.h"

#include <cmath>
#include <cstring>
#include <vector>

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

    static eView *OpenView(int index) { return OpenTestView(index); }

    static int Draws(CarRenderInfo *info, eView *view, const bVector3 &position)
    {
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        bMatrix4 rotation;
        bIdentity(&rotation);
        view->ModelsDrawn = 0;
        info->Render(view, nullptr, &position, &rotation, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0);
        return view->ModelsDrawn;
    }

    // A draw with the wheel, brake and spinner matrices (all at the car's origin).
    static int DrawsWithWheels(CarRenderInfo *info, eView *view, const bVector3 &position, const bMatrix4 &rotation,
                               int minDetail = 0, int reflection = 0)
    {
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        bMatrix4 wheels1[4], brakes[4], wheels3[4];
        for (int i = 0; i < 4; i++)
        {
            bIdentity(&wheels1[i]);
            bIdentity(&brakes[i]);
            bIdentity(&wheels3[i]);
        }
        view->ModelsDrawn = 0;
        info->Render(view, nullptr, &position, &rotation, wheels1, brakes, wheels3, 0, 0, reflection, minDetail, minDetail);
        return view->ModelsDrawn;
    }

    // A racer on its four wheels with a bumper and wheels, and its render data.
    CarRenderInfo *FarCarOnItsWheels(Car **out)
    {
        Build({{CARSLOT_BASE, "COUPE_BASE"}, {1, "COUPE_BUMPER"}, {CARSLOT_FRONT_WHEEL, "COUPE_WHEEL"},
               {CARSLOT_REAR_WHEEL, "COUPE_REAR_WHEEL"}});
        Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
        *out = car;
        if (car == nullptr) return nullptr;
        for (int w = 0; w < 4; w++) car->Body.wheelOnGround[w] = 1;
        return CreateCarRenderInfo(Ride.get(), car);
    }
    // The car upright, and turned over (its top to a camera below it).
    static void UprightAndTurnedOver(bMatrix4 *upright, bMatrix4 *over)
    {
        bIdentity(upright);
        bIdentity(over);
        over->v0 = bVector4(-1, 0, 0, 0);
        over->v2 = bVector4(0, 0, -1, 0);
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

TEST(CarWheels, WheelSpinnerAndBrakeSitAtTheirOffsetsFromTheHub)
{
    // A 0.368 radius is twice the generic wheel's; a radius of 0 keeps its size with no lift.
    const struct
    {
        float Radius, Hub, Spin, Brake;
        CarWheelAdjust Expected;
    } cases[] = {
        {0.368f, -0.8f, 0.02f, 0.0f, {2.0f, -0.184f, 0.616f, 0.636f, 0.616f}},
        {0.368f, 0.8f, 0.02f, 0.1f, {2.0f, -0.184f, -0.616f, -0.636f, -0.6f}},
        {0.0f, 0.7f, 0.0f, 0.05f, {1.0f, 0.0f, -0.7f, -0.7f, -0.65f}},
    };
    for (const auto &c : cases)
    {
        const CarWheelAdjust a = ComputeCarWheelAdjust(c.Radius, c.Hub, c.Spin, c.Brake);
        EXPECT_FLOAT_EQ(a.Scale, c.Expected.Scale) << c.Hub;
        EXPECT_FLOAT_EQ(a.Lift, c.Expected.Lift) << c.Hub;
        EXPECT_NEAR(a.WheelOffset, c.Expected.WheelOffset, 1e-6f) << c.Hub;
        EXPECT_NEAR(a.SpinnerOffset, c.Expected.SpinnerOffset, 1e-6f) << "the spinner sits outside the wheel " << c.Hub;
        EXPECT_NEAR(a.BrakeOffset, c.Expected.BrakeOffset, 1e-6f) << c.Hub;
    }
}

TEST(CarLightContexts, APartInsideTheBodyIsDimmedAndLitByItsNeon)
{
    eLightContext context;
    memset(&context, 0, sizeof(context));
    for (bVector4 &c : context.KeyColours) c = bVector4(1, 1, 1, 0);
    for (bVector4 &c : context.Harmonic) c = bVector4(0.5f, 0.5f, 0.5f, 0.5f);
    eLightContext dark = context;
    // A closed trunk: everything dark, an unlit tube adds nothing.
    DimCarLightContext(&dark, 0.0f, 0u, 1.5f);
    EXPECT_EQ(dark.KeyColours[0].x, 0.0f);
    EXPECT_EQ(dark.Harmonic[9].w, 0.0f);
    // Half open: colours halved; a red tube at alpha 0x80 adds 0.5 x 0.5 x 0.6 to the first red only.
    DimCarLightContext(&context, 0.5f, 0x80u | 0x80u << 24, 0.6f);
    EXPECT_FLOAT_EQ(context.KeyColours[0].x, 0.5f + 0.5f * 0.5f * 0.6f);
    EXPECT_FLOAT_EQ(context.KeyColours[0].y, 0.5f);
    EXPECT_FLOAT_EQ(context.KeyColours[0].z, 0.5f);
    EXPECT_FLOAT_EQ(context.KeyColours[1].x, 0.5f) << "only the first light takes the neon";
    EXPECT_FLOAT_EQ(context.Harmonic[9].w, 0.25f);
}

TEST_F(CarDrawTest, TheTireMaskIsASquareAboutTheRimTurnedInTheWheelPlane)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    ePoly poly;
    const float size = BuildTireMaskPoly(info, &poly);
    EXPECT_FLOAT_EQ(size, 17.0f * 0.0127f * 1.25f) << "a 17 inch rim without a wheel part";
    for (int k = 0; k < 4; k++)
    {
        EXPECT_FLOAT_EQ(poly.Corners[k][1], -0.122f);
        EXPECT_NEAR(std::hypot(poly.Corners[k][0], poly.Corners[k][2]), size * std::sqrt(2.0f), 1e-5f);
        EXPECT_EQ(poly.GetDeviceColour(k), 0x80808080u);
    }
    // The first corner, (-size, -size) at 225 degrees in x-z, turned 36 degrees.
    const float angle = std::atan2(poly.Corners[0][2], poly.Corners[0][0]) * 57.29578f;
    EXPECT_NEAR(std::fabs(std::remainder(angle - 225.0f, 360.0f)), 36.0f, 0.05f);
    EXPECT_EQ(poly.UVs[2][0], 1.0f);
    EXPECT_EQ(poly.UVs[2][1], 1.0f);
    DestroyCarRenderInfo(info);
}

TEST_F(CarDrawTest, WheelsCarrySpinnersAndBrakesByDetailAndVisibility)
{
    TestCarPart front(CARSLOT_FRONT_WHEEL, "COUPE_WHEEL"), rear(CARSLOT_REAR_WHEEL, "COUPE_REAR_WHEEL"),
        brake(CARSLOT_FRONT_BRAKE, "COUPE_BRAKE");
    front.WithSet1 = rear.WithSet1 = brake.WithSet1 = true;
    Build({{CARSLOT_BASE, "COUPE_BASE"}, front, rear, brake});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    ASSERT_NE(info->PartModels[CARSLOT_FRONT_WHEEL][1][0], nullptr);
    eView *view = OpenView(12);
    bMatrix4 rotation;
    bIdentity(&rotation);
    eModel *caliper = info->PartModels[CARSLOT_FRONT_BRAKE][1][1];
    ASSERT_NE(caliper, nullptr);
    const eReplacementTexture *ownTable = caliper->ReplacementTable;
    const uint32_t ownCount = caliper->ReplacementCount;
    // Seen from below: body and the four wheels with their spinners; no brake shows its face.
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, 0, 10), rotation), 1 + 8);
    // The camera 10 to the side of wheel 0: the two wheels of that side with their spinners and
    // their two brakes.
    const float left = info->EffectPoints[0].Position[1] > 0.0f ? 1.0f : -1.0f;
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, -10 * left, 0), rotation), 1 + 4 + 2);
    // This car numbers its rear wheels the other way round: wheel 2 sits on the +y (left) side with
    // wheel 0. The draw mirrors the brakes of the left wheels, found by their hub offsets.
    EXPECT_LT(view->LastMatrix.v1.y, 0.0f) << "the last brake is wheel 2's, a left one, mirrored";
    EXPECT_EQ(caliper->ReplacementTable, ownTable) << "the brake's side swap is undone after its draw";
    EXPECT_EQ(caliper->ReplacementCount, ownCount);
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, 10 * left, 0), rotation), 1 + 4 + 2) << "the other side's";
    EXPECT_GT(view->LastMatrix.v1.y, 0.0f) << "the last brake is wheel 3's, a right one, not mirrored";
    // At level 2 (25 pixels: 3 x 100 / 12) the brakes are gone; hidden wheels take their spinners.
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, -15 * left, 0), rotation), 1 + 4);
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, 0, 35), rotation), 1) << "no wheels at level 3";
    DestroyCarRenderInfo(info);
}

// A far world car on its wheels keeps the finer of the two coarsest levels (bumpers and wheels
// drawn) only while the camera saw its middle from below at the last draw; seen from above it
// draws the coarsest.
TEST_F(CarDrawTest, AFarCarSeenFromAboveDrawsItsCoarsestLevel)
{
    Car *car = nullptr;
    CarRenderInfo *info = FarCarOnItsWheels(&car);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(car->GetFlaggedWheelCount(), 0);
    eView *view = OpenView(12);
    const bVector3 at(0, 0, 35); // 9 pixels: level 3 by size
    bMatrix4 below, above; // the car's top turned to the camera
    UprightAndTurnedOver(&below, &above);
    DrawsWithWheels(info, view, at, above);
    EXPECT_EQ(info->EffectPoints[10].Visible, 0);
    EXPECT_EQ(DrawsWithWheels(info, view, at, above), 1) << "level 3: the base only";
    EXPECT_EQ(DrawsWithWheels(info, view, at, below), 1) << "the level follows the last draw's look";
    EXPECT_EQ(info->EffectPoints[10].Visible, 1);
    EXPECT_EQ(DrawsWithWheels(info, view, at, below), 1 + 1 + 4) << "level 2: base, bumper and four wheels";
    for (int w = 0; w < 2; w++) car->Body.wheelOnGround[w] = 0;
    EXPECT_EQ(DrawsWithWheels(info, view, at, below), 1) << "a car off the ground keeps level 3";
    DestroyCarRenderInfo(info);
}

// The mirrored draw of a road reflection sees the car's middle from below the road; it leaves the
// points the view's own draw saw, so the view's next draw of the far car is still its coarsest.
TEST_F(CarDrawTest, AMirroredDrawLeavesTheViewsLookAtTheCar)
{
    Car *car = nullptr;
    CarRenderInfo *info = FarCarOnItsWheels(&car);
    ASSERT_NE(info, nullptr);
    eView *view = OpenView(12);
    const bVector3 at(0, 0, 35);
    bMatrix4 below, above;
    UprightAndTurnedOver(&below, &above);
    DrawsWithWheels(info, view, at, above);
    ASSERT_EQ(info->EffectPoints[10].Visible, 0);
    // Mirrored below the road (the car's place and up axis turned over), the camera looks at the
    // car's underside; the view's own draw of the upright car seen from below does change the look.
    DrawsWithWheels(info, view, at, above, 0, 1);
    EXPECT_EQ(info->EffectPoints[10].Visible, 0) << "the mirrored draw";
    DrawsWithWheels(info, view, at, below);
    EXPECT_EQ(info->EffectPoints[10].Visible, 1) << "the view's own draw";
    DestroyCarRenderInfo(info);
}

// The underbody neon pulses with the world clock, except in a showcase shot (a still picture),
// where it holds the colour of one second.
TEST_F(CarDrawTest, TheNeonPulsesWithTheClockButNotInAShowcaseShot)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"},
           {CARSLOT_NEON, "COUPE_NEON", 1, {}, {{"RED", 0}, {"RED2", 100}, {"ALPHA", 100}, {"ALPHA2", 100}}, false}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    const RenderOptions saved = TheRenderOptions;
    TheRenderOptions.CarShadowEnable = 1;
    eView *view = OpenView(12);
    const int32_t clock = gWorldTime.Ticks4000;
    static int kind = 0;
    gCarRenderShowcaseLinks.GetShowcaseKind = [] { return kind; };
    auto redAt = [&](int32_t ticks) {
        gWorldTime.Ticks4000 = ticks;
        Draws(info, view, bVector3(0, 0, 10));
        return (int)(info->Neon[CAR_NEON_BODY].Tube & 0xFF);
    };
    // |sin (4.7 t)| of a quarter and three quarters of a second: 0.92 and 0.37 of the red's 100.
    EXPECT_EQ(redAt(1000), 92);
    EXPECT_EQ(redAt(3000), 37);
    kind = 1;
    EXPECT_EQ(redAt(1000), 99) << "|sin 4.7| of the red's 100";
    EXPECT_EQ(redAt(3000), 99);
    kind = 0;
    gCarRenderShowcaseLinks.GetShowcaseKind = nullptr;
    gWorldTime.Ticks4000 = clock;
    TheRenderOptions = saved;
    DestroyCarRenderInfo(info);
}

TEST_F(CarDrawTest, OnlyWheelsTurnedToTheCameraGetTireMasks)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_FRONT_WHEEL, "COUPE_WHEEL"}, {CARSLOT_REAR_WHEEL, "COUPE_REAR_WHEEL"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    eView *view = OpenView(12);
    const bVector4 d = view->GetCamera()->direction;
    ASSERT_NEAR(std::fabs(d.z), 1.0f, 1e-5f);
    bMatrix4 rotation;
    bIdentity(&rotation);
    EXPECT_FLOAT_EQ(LightFacing(rotation, view), 0.0f);
    const int before = gCarTireMaskDraws;
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, 0, 10), rotation), 5);
    EXPECT_EQ(gCarTireMaskDraws, before) << "wheels side-on to the camera";
    // The car's y axis against the camera: the camera sees the two wheels of the car's +y side
    // (0 and 2 of this car), both turned a half turn as left wheels, from outside: no masks.
    rotation.v1 = bVector4(0, 0, -d.z, 0);
    rotation.v2 = bVector4(0, d.z, 0, 0);
    EXPECT_FLOAT_EQ(LightFacing(rotation, view), -1.0f);
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, 0, 10), rotation), 3);
    EXPECT_EQ(gCarTireMaskDraws, before);
    // The car seen from below rolled 30 degrees with its +y side away from the camera: all four
    // wheels show, and the two left ones turn their insides to the camera.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    rotation.v1 = bVector4(0, c, s * d.z, 0);
    rotation.v2 = bVector4(0, -s * d.z, c, 0);
    EXPECT_EQ(DrawsWithWheels(info, view, bVector3(0, 0, 10), rotation), 5);
    EXPECT_EQ(gCarTireMaskDraws, before + 2);
    DestroyCarRenderInfo(info);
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
// The light material a model's solid binds to a material name, null when it has no such binding.
static const void *BoundMaterial(const eModel *model, uint32_t hash)
{
    const eLightBinding *b = model->Solid->Lights.Get();
    for (int i = 0; i < model->Solid->LightCount; i++)
        if (b[i].Hash == hash) return b[i].Light.Get();
    return nullptr;
}

TEST_F(CarDrawTest, TheDrawBindsPaintCarbonWindowAndRimMaterials)
{
    const uint32_t skin = bStringHash("CARSKIN"), window = bStringHash("WINDSHIELD"),
                   skinCarbon = bStringHash("CARSKIN_CARBONFIBRE"), rimHash = 0xFD102A92u;
    TestCarPart base(CARSLOT_BASE, "COUPE_BASE"), hood(CARSLOT_HOOD, "COUPE_HOOD"), wheel(CARSLOT_FRONT_WHEEL, "COUPE_WHEEL");
    base.Materials = {skin, window, skinCarbon};
    hood.Materials = {skin};
    wheel.Materials = {rimHash};
    Build({base, hood, wheel});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    eLightMaterial *m = (eLightMaterial *)bMalloc(5 * sizeof(eLightMaterial), 0);
    info->PaintMaterial = &m[0];
    info->CarbonMaterial = &m[1];
    info->WindowMaterial = &m[2];
    info->RimMaterial = &m[3];
    info->CarbonFlags[3] = 1; // a carbon hood
    eView *view = OpenView(12);
    bMatrix4 rotation;
    bIdentity(&rotation);
    ASSERT_GT(DrawsWithWheels(info, view, bVector3(0, 0, 5), rotation), 2);
    const eModel *body = info->PartModels[CARSLOT_BASE][0][0];
    EXPECT_EQ(BoundMaterial(body, skin), &m[0]);
    EXPECT_EQ(BoundMaterial(body, window), &m[2]);
    EXPECT_EQ(BoundMaterial(body, skinCarbon), &m[0]) << "no carbon body kit";
    EXPECT_EQ(BoundMaterial(info->PartModels[CARSLOT_HOOD][0][0], skin), &m[1]) << "the hood's own carbon";
    EXPECT_EQ(BoundMaterial(info->PartModels[CARSLOT_FRONT_WHEEL][0][0], rimHash), &m[3]);
    // A carbon body kit turns the carbon areas; a missing window material leaves the last binding.
    info->CarbonFlags[2] = 1;
    info->WindowMaterial = nullptr;
    DrawsWithWheels(info, view, bVector3(0, 0, 5), rotation);
    EXPECT_EQ(BoundMaterial(body, skinCarbon), &m[1]);
    EXPECT_EQ(BoundMaterial(body, window), &m[2]);
    // The traffic draw binds both paint names to the car's paint, carbon or not.
    info->PaintMaterial = &m[4];
    FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
    const bVector3 at(0, 0, 5);
    TrafficCarRender(info, view, nullptr, &at, &rotation, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(BoundMaterial(body, skin), &m[4]);
    EXPECT_EQ(BoundMaterial(body, skinCarbon), &m[4]);
    DestroyCarRenderInfo(info);
    bFree(m);
}

TEST(TrafficDetail, TrafficReachesCoarserLevelsSooner)
{
    const struct
    {
        int Pixels, MinDetail, Level;
    } cases[] = {{40, 0, 0}, {39, 0, 1}, {20, 0, 1}, {19, 0, 2}, {15, 0, 2}, {10, 0, 2}, {9, 0, 3}, {400, 1, 1}, {5, 1, 3}};
    for (const auto &c : cases)
    {
        int wheel = -1;
        EXPECT_EQ(ChooseTrafficDetailLevel(c.Pixels, c.MinDetail, c.MinDetail, &wheel), c.Level) << c.Pixels;
        EXPECT_EQ(wheel, c.Level) << c.Pixels;
    }
    EXPECT_EQ(TrafficRenderFlags(0x4, 17), 0x4u | 0x800u | 0x8000u | 0x1u) << "a small car";
    EXPECT_EQ(TrafficRenderFlags(0x4, 18), 0x4u | 0x800u | 0x8000u);
}

// A traffic car's draws with its wheels (at the car's origin); the body drawn only when the chosen
// level is the one kept.
static int TrafficDraws(CarRenderInfo *info, eView *view, float z, int keepBodyLevel = -1)
{
    alignas(16) static char memory[1 << 16];
    FrameMallocReset(memory, (int)sizeof(memory));
    eModel *saved[CAR_MODEL_LEVELS];
    for (int l = 0; l < CAR_MODEL_LEVELS; l++)
    {
        saved[l] = info->PartModels[CARSLOT_BODY][0][l];
        if (keepBodyLevel >= 0 && l != keepBodyLevel) info->PartModels[CARSLOT_BODY][0][l] = nullptr;
    }
    bMatrix4 rotation, wheels[4];
    bIdentity(&rotation);
    for (bMatrix4 &w : wheels) bIdentity(&w);
    // The car's y axis against the camera: the two wheels of the camera's side are seen, one of
    // them turned away from it (a full draw masks it).
    rotation.v1 = bVector4(0, 0, -1, 0);
    rotation.v2 = bVector4(0, 1, 0, 0);
    const bVector3 at(0, 0, z);
    view->ModelsDrawn = 0;
    TrafficCarRender(info, view, nullptr, &at, &rotation, wheels, wheels, wheels, 0, 0, 0, 0, 0);
    for (int l = 0; l < CAR_MODEL_LEVELS; l++) info->PartModels[CARSLOT_BODY][0][l] = saved[l];
    return view->ModelsDrawn;
}

TEST_F(CarDrawTest, TrafficDrawsNoPlateBrakesOrMasksAndNeverItsFinestLevelOnASplitScreen)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_BODY, "COUPE_BODY"}, {CARSLOT_FRONT_WHEEL, "COUPE_WHEEL"},
           {CARSLOT_REAR_WHEEL, "COUPE_REAR_WHEEL"}, {CARSLOT_FRONT_BRAKE, "COUPE_BRAKE"}, {33, "COUPE_PLATE"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    eView *view = OpenView(12);
    ASSERT_FLOAT_EQ(view->GetProjectedSizeAt(bVector3(0, 0, 23), 3.0f), 15.0f);
    const int masks = gCarTireMaskDraws;
    // Near (60 pixels): base, body, the brake slot's model as a body part, the two wheels seen; no
    // plate and no callipers behind the wheels (a full draw adds two).
    EXPECT_EQ(TrafficDraws(info, view, 8.0f), 5);
    EXPECT_EQ(gCarTireMaskDraws, masks) << "no tire masks";
    // 15 pixels: level 2, wheels still drawn.
    EXPECT_EQ(TrafficDraws(info, view, 23.0f, 2), 5);
    EXPECT_EQ(TrafficDraws(info, view, 23.0f, 1), 4) << "not level 1";
    // 3 pixels: nothing.
    EXPECT_EQ(TrafficDraws(info, view, 103.0f), 0);
    // Split screen: even very near, level 1 at the finest.
    EXPECT_EQ(TrafficDraws(info, view, 4.0f, 0), 5);
    eSetViewMode(3);
    EXPECT_EQ(TrafficDraws(info, view, 4.0f, 0), 4);
    EXPECT_EQ(TrafficDraws(info, view, 4.0f, 1), 5);
    DestroyCarRenderInfo(info);
}

// A parked traffic car waits at the parking spot far below the world. The traffic draw's size rule
// keeps it out even with the camera looking straight down at it; the same car near is drawn whole.
TEST_F(CarDrawTest, AParkedTrafficCarIsNotDrawnEvenRightBelowTheCamera)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_BODY, "COUPE_BODY"}, {CARSLOT_FRONT_WHEEL, "COUPE_WHEEL"},
           {CARSLOT_REAR_WHEEL, "COUPE_REAR_WHEEL"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    eView *view = OpenView(12);
    bMatrix4 lookingDown;
    bIdentity(&lookingDown);
    lookingDown.v1.y = -1.0f;
    lookingDown.v2.z = -1.0f;
    view->SetCamera(lookingDown, 0x3000);
    ASSERT_LT(view->GetCamera()->direction.z, -0.99f);
    EXPECT_EQ(TrafficDraws(info, view, -8.0f), 4) << "base, body and the two wheels of the side seen";
    EXPECT_EQ(TrafficDraws(info, view, CAR_PARKED_Z), 0);
    DestroyCarRenderInfo(info);
}
} // namespace

namespace
{
// The matrix a queued strip of a texture was handed, or null when none was queued.
const bMatrix4 *QueuedStripMatrix(const TextureInfo *texture)
{
    const TextureBucket *b = eGetFirstBucket(texture->DrawGroup, texture->DrawLayer, EFFECT_WORLD_NODEPTH);
    return b != nullptr && b->Texture == texture && !b->Entries.IsEmpty() ? b->Entries.GetHead()->Matrix : nullptr;
}
} // namespace

// The shadows are drawn with a matrix that scales the world about the camera by (d - 0.104) / d,
// d the camera's distance to the car (0.023 while player 1 looks through another camera than the
// race camera): the car's place comes 0.104 nearer the camera and the shadow's screen position
// does not move.
TEST_F(CarDrawTest, TheShadowIsDrawnPulledTowardTheCamera)
{
    Car *car = nullptr;
    CarRenderInfo *info = FarCarOnItsWheels(&car);
    ASSERT_NE(info, nullptr);
    eInitMeshRender();
    // A shadow texture in pool memory (its references are 32-bit).
    uint32_t *texels = (uint32_t *)bMalloc(16, 0);
    TextureInfo *shadow = (TextureInfo *)bMalloc(sizeof(TextureInfo), 0);
    for (int i = 0; i < 4; i++) texels[i] = 0x80000000u;
    shadow->Init("TEST_SHADOW", texels, 2, 2, 32, nullptr, 0, 0, 0);
    info->ShadowTexture = shadow;
    const int option = TheRenderOptions.CarShadowEnable;
    TheRenderOptions.CarShadowEnable = 1;
    // The test world has no ground: the front end's flat grid is drawn whole.
    sFlowState = RENDER_GAMEFLOW_IN_FRONTEND;
    eView *view = OpenView(1);
    const bVector3 at(0, 0, 20);
    bMatrix4 upright, turned;
    UprightAndTurnedOver(&upright, &turned);
    const bVector3 eye = view->GetCamera()->position.Vec3();
    const float d = std::sqrt(bDot(at - eye, at - eye));
    Player player(0, 0);
    Player *const before = gPlayers[0];
    gPlayers[0] = &player;
    struct Mover : CameraMover
    {
        explicit Mover(int kind) : CameraMover(-1, kind) {}
    } chase(CAMERA_MOVER_CHASE), orbit(CAMERA_MOVER_ORBIT_CAR);
    const struct
    {
        CameraMover *Mover;
        float Pull;
    } cases[] = {{nullptr, 0.104f}, {&chase, 0.104f}, {&orbit, 0.023f}};
    for (const auto &c : cases)
    {
        player.cameraMover = c.Mover;
        DrawsWithWheels(info, view, at, upright);
        const bMatrix4 *m = QueuedStripMatrix(shadow);
        ASSERT_NE(m, nullptr) << "the ground grid was queued";
        const float s = (d - c.Pull) / d;
        bVector3 moved, far;
        bMulMatrixVector3(&moved, *m, at);
        EXPECT_NEAR(moved.z, eye.z + s * (at.z - eye.z), 1e-4f) << c.Pull;
        EXPECT_NEAR(std::sqrt(bDot(moved - eye, moved - eye)), d - c.Pull, 1e-4f) << c.Pull;
        bMulMatrixVector3(&far, *m, bVector3(3, 4, 30));
        EXPECT_NEAR(far.x, 3.0f * s, 1e-4f) << "every point scales about the camera";
        eFlushBuckets();
    }
    player.cameraMover = nullptr;
    gPlayers[0] = before;
    sFlowState = RENDER_GAMEFLOW_RACING;
    TheRenderOptions.CarShadowEnable = option;
    info->ShadowTexture = nullptr;
    bFree(shadow);
    bFree(texels);
    eShutdownMeshRender();
    DestroyCarRenderInfo(info);
}

// One view's pass queues the shadows of every car it draws before the queue is drawn: six racers'
// projected shadows (an outline of 12 points: its fan and rim) with their ground grids, and the
// ground grids of twenty traffic cars, all kept, none dropped.
TEST_F(CarDrawTest, OneViewQueuesTheShadowsOfSixRacersAndTheTrafficWhole)
{
    eInitMeshRender();
    uint32_t *texels = (uint32_t *)bMalloc(16, 0);
    TextureInfo *shadow = (TextureInfo *)bMalloc(sizeof(TextureInfo), 0);
    for (int i = 0; i < 4; i++) texels[i] = 0x80000000u;
    shadow->Init("TEST_SHADOW", texels, 2, 2, 32, nullptr, 0, 0, 0);
    bVector3 outline[12], chamfered[36];
    for (int i = 0; i < 12; i++)
    {
        const float a = (float)i * 6.2831853f / 12.0f;
        outline[i] = bVector3(2.3f * std::cos(a), 1.0f * std::sin(a), 0.06f);
    }
    const int points = ShadowChamfer(outline, 12, chamfered);
    std::vector<ShadowStrip> strips(SHADOW_MAX_STRIPS);
    const int projected = BuildShadowStrips(chamfered, points, 1.4f, strips.data());
    ASSERT_GT(projected, 0);
    auto queue = [&](int count) {
        for (int s = 0; s < count; s++)
        {
            eBeginStrip(shadow, nullptr);
            for (int v = 0; v < 4; v++) eStripPosition((float)v, 0, 0);
            eEndStrip();
        }
    };
    eClearRenderStats();
    const int kGridStrips = 3;
    for (int racer = 0; racer < 6; racer++) queue(projected + kGridStrips);
    for (int traffic = 0; traffic < 20; traffic++) queue(kGridStrips);
    EXPECT_EQ(gRenderStats.DroppedDraws, 0);
    EXPECT_EQ(eCountQueuedEntries(), 6 * (projected + kGridStrips) + 20 * kGridStrips);
    eFlushBuckets();
    bFree(shadow);
    bFree(texels);
    eShutdownMeshRender();
}
