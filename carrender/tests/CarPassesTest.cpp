// The car passes: the car budget of a view, the hidden and blinking cars, the road reflection's
// mirror and choice of cars, the least detail from the option.
#include "race/tests/RaceTestSupport.h"

#include "carrender/CarLights.h"
#include "carrender/CarPasses.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/tests/CarRenderTestData.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "render/engine/RenderOptions.h"
#include "render/views/CameraMover.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

namespace
{
// An in-car camera: it reports that it looks from inside the view's car.
struct InCarMover : CameraMover
{
    explicit InCarMover(int view) : CameraMover(view, CAMERA_MOVER_CHASE) {}
    // The view consults its mover on whether it looks from outside, and this answer selects the
    // in-car case.
    bool IsOutsideView() const override { return false; }
};

class CarPassesTest : public racetest::RaceTest, public TestCarData
{
  protected:
    // The render links go in after both bases are set up and before a test adds cars, since it is
    // through them that AddCar gives a car its RenderData.
    void SetUp() override
    {
        racetest::RaceTest::SetUp();
        TestCarData::SetUp();
        InstallCarRenderRaceLinks();
        View = eGetView(1);
        bMatrix4 camera;
        bIdentity(&camera);
        View->SetCamera(camera, 0x3000);
        // The view comes from eGetView and outlives the test, so a hidden car left there by other
        // code must not leak in.
        View->GetCamera()->hiddenCar = nullptr;
    }
    void TearDown() override
    {
        // The camera only points at the hidden car. The pointer is cleared before the race and its
        // cars are torn down, or the view would keep the address of a dead car.
        View->GetCamera()->hiddenCar = nullptr;
        // The race goes first, while the render links are still installed, because releasing a
        // car's render data is one of their entries. The car data go last, since render data are
        // built from them.
        racetest::RaceTest::TearDown();
        ResetRaceLinks();
        TestCarData::TearDown();
    }
    eView *View = nullptr;
};

TEST_F(CarPassesTest, AViewDrawsCarsInListOrderUpToItsBudget)
{
    for (int i = 0; i < WORLD_MAX_CARS; i++) ASSERT_NE(AddCar(100 + i, DRIVER_KIND_RACER, 10.0f * (float)i, 0, 0), nullptr);
    EXPECT_EQ(RenderCarListInView(View, WORLD_MAX_CARS - 1), WORLD_MAX_CARS - 1) << "the last car is left out";
    EXPECT_EQ(RenderCarListInView(View, CAR_VIEW_BUDGET), WORLD_MAX_CARS);
    Car *first = GetWorld()->CarList.GetHead();
    // Bit n of the mask stands for view n, so this clears view 1 alone and leaves the car visible
    // in the other views.
    first->VisibleViewMask = ~(1u << 1);
    EXPECT_EQ(RenderCarListInView(View, CAR_VIEW_BUDGET), WORLD_MAX_CARS - 1) << "not in this view's mask";
}

TEST_F(CarPassesTest, TheCamerasHiddenCarIsNotDrawnButItsLightsFollowIt)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->RenderData, nullptr);
    Player player(0, 0);
    car->PlayerOwner = &player;
    View->GetCamera()->hiddenCar = car;
    InCarMover mover(1);
    // The car moves only after its render data exist, so the headlight can reach 40, 5 only if the
    // pass updates the lights of a car it does not draw. The return value counts drawn cars and
    // stays 0.
    car->Body.position = bVector3(40, 5, 0);
    EXPECT_EQ(RenderCarListInView(View, CAR_VIEW_BUDGET), 0);
    const eLight &headlight = ((CarRenderInfo *)car->RenderData)->Lights.Lights[0].Light;
    EXPECT_FLOAT_EQ(headlight.Position[0], 40.0f);
    EXPECT_FLOAT_EQ(headlight.Position[1], 5.0f);
    // The player is a local and dies before TearDown runs, so the car must not still point at it.
    car->PlayerOwner = nullptr;
}

TEST_F(CarPassesTest, ABlinkingCarSkipsEveryOtherFrameWhileTheWorldMoves)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    car->StartBlink(5.0f);
    gWorldTime.TimeStep = 1.0f / 60.0f;
    // Hidden frames are only counted, 3 out of 6, so the test does not fix whether the odd or the
    // even ones are skipped.
    int hidden = 0;
    for (int f = 0; f < 6; f++)
    {
        gWorldTime.FrameCounter = f;
        hidden += IsCarHiddenInView(car, View);
    }
    EXPECT_EQ(hidden, 3);
    // A time step of 0 means the world stands still. A paused car must stay visible on every
    // frame, or it would flicker or vanish for the length of the pause.
    gWorldTime.TimeStep = 0.0f;
    for (int f = 0; f < 4; f++)
    {
        gWorldTime.FrameCounter = f;
        EXPECT_EQ(IsCarHiddenInView(car, View), 0) << "paused";
    }
    // The mask uses the same numbering as VisibleViewMask, so this bit is view 1. The blink itself
    // is still running and the world moves again.
    car->NeverBlinkViewMask = 1u << 1;
    gWorldTime.TimeStep = 1.0f / 60.0f;
    gWorldTime.FrameCounter = 1;
    EXPECT_EQ(IsCarHiddenInView(car, View), 0) << "a view that never blinks";
}

// While the view's player watches a scripted scene of an offline race, no car is hidden by its
// spawn fade or its blinking; an online race that waits or races keeps hiding them.
TEST_F(CarPassesTest, AScriptedSceneOfAnOfflineRaceHidesNoCar)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    Player player(0, 0);
    // The view finds its player through the global slot 0, so the earlier entry is kept and put
    // back at the end, before the local player goes out of reach.
    Player *const before = gPlayers[0];
    gPlayers[0] = &player;
    car->SpawnFade = 1;
    EXPECT_EQ(IsCarHiddenInView(car, View), 1) << "no scene: the fade hides it";
    // Any non-zero scene camera marks a scripted scene; the fade stays at 1, so the scene alone
    // makes the car visible.
    player.sceneCamera = 7;
    EXPECT_EQ(IsCarHiddenInView(car, View), 0) << "a scene of an offline race";
    car->SpawnFade = 0;
    car->StartBlink(5.0f);
    gWorldTime.TimeStep = 1.0f / 60.0f;
    for (int f = 0; f < 4; f++)
    {
        gWorldTime.FrameCounter = f;
        EXPECT_EQ(IsCarHiddenInView(car, View), 0) << "nor by its blinking, frame " << f;
    }
    const uint8_t online = TheOnlineRaceManager.Online;
    const int32_t state = TheOnlineRaceManager.State;
    TheOnlineRaceManager.Online = 1;
    // The scene is still on for each of these states. Waiting and racing online override it and
    // hide the car, while setup and over behave like an offline race.
    const struct
    {
        int32_t State;
        int Hidden;
    } states[] = {{ONLINE_STATE_WAITING, 1}, {ONLINE_STATE_RACING, 1}, {ONLINE_STATE_SETUP, 0}, {ONLINE_STATE_OVER, 0}};
    // The fade is set again so that the expected 1 does not depend on which half of the blink the
    // last frame number falls in.
    car->SpawnFade = 1;
    for (const auto &s : states)
    {
        TheOnlineRaceManager.State = s.State;
        EXPECT_EQ(IsCarHiddenInView(car, View), s.Hidden) << "online, state " << s.State;
    }
    TheOnlineRaceManager.Online = online;
    TheOnlineRaceManager.State = state;
    car->SpawnFade = 0;
    gPlayers[0] = before;
}

// A car's ride variant, set or restored from a snapshot, refreshes the skins its render data
// draws with (after the ride's skin changed); its models stay.
TEST_F(CarPassesTest, ARestoredRideVariantRefreshesTheCarsSkins)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    GetWorld()->RebuildCarArray();
    CarRenderInfo *info = (CarRenderInfo *)car->RenderData;
    ASSERT_NE(info, nullptr);
    const eModel *model = info->PartModels[CARSLOT_BASE][0][0];
    // The wheel skin's swap names the ride's dummy wheel texture.
    const uint32_t wheel3 = bStringHash("DUMMY_WHEEL3"), wheel4 = bStringHash("DUMMY_WHEEL4");
    // Changing the ride alone does not reach the render data, which hold their own table of
    // texture swaps. SetRideVariant on the car is what rebuilds that table.
    car->Ride->SetDummySkin(3);
    EXPECT_NE(info->BodyReplacements[6].Replacement, wheel3) << "the render data keeps its skins until told";
    car->SetRideVariant(5);
    EXPECT_EQ(car->Ride->GetVariant(), 5);
    EXPECT_EQ(info->BodyReplacements[6].Replacement, wheel3);
    EXPECT_EQ(info->PartModels[CARSLOT_BASE][0][0], model) << "the models stay";

    // Written with variant 5; the skin changes and the variant moves on; the restore brings the
    // variant back and with it the skins.
    static uint8_t image[131072];
    SnapshotStream s;
    s.Init("REPLAY_RACE_SNAPSHOT");
    SnapshotWorld(&s, image, (int)sizeof(image), SNAPSHOT_WRITE);
    ASSERT_FALSE(s.Failed);
    // Both changes go straight to the ride, past the car's SetRideVariant, so the swap still names
    // wheel 3 when the restore begins.
    car->Ride->SetDummySkin(4);
    car->Ride->SetVariant(6);
    SnapshotWorld(&s, image, (int)sizeof(image), SNAPSHOT_READ);
    ASSERT_FALSE(s.Failed);
    EXPECT_EQ(car->Ride->GetVariant(), 5);
    // Wheel 4, not 3: the snapshot brings back the variant but not the dummy skin, so the refresh
    // picks up the skin the ride has at that moment.
    EXPECT_EQ(((CarRenderInfo *)car->RenderData)->BodyReplacements[6].Replacement, wheel4);
}

TEST_F(CarPassesTest, TheLightTrailHistoryTakesOnePlaceAFrameInAThreeEntryRing)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    CarRenderInfo *info = (CarRenderInfo *)car->RenderData;
    ASSERT_EQ(info->TrailNewest, -1);
    const int glow = TheRenderOptions.LightGlowEnable;
    // The test turns the glow option on for itself and restores the player's setting at the end,
    // since the options are global.
    TheRenderOptions.LightGlowEnable = 1;
    // From the empty mark -1 the first record goes to entry 1, not 0; entry 0 is first filled on
    // the third frame, when the ring wraps.
    const int expected[5] = {1, 2, 0, 1, 2};
    for (int f = 0; f < 5; f++)
    {
        gWorldTime.FrameCounter = 100 + f;
        car->Body.position = bVector3((float)f, 0, 0);
        RecordCarLightTrails(View);
        // The second call sees the same FrameCounter and must add nothing. If it did, the newest
        // entry after the first frame would be 2 instead of 1, and several views in one frame
        // would shorten the trail.
        RecordCarLightTrails(View); // once a frame
        EXPECT_EQ(info->TrailNewest, expected[f]) << f;
        EXPECT_EQ(info->TrailPositions[expected[f]][0], (float)f);
    }
    TheRenderOptions.LightGlowEnable = glow;
}

TEST_F(CarPassesTest, TrailsFollowAMovingCarWithABoostTheGetAwaysRivalOrAForcedCar)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    CarRenderInfo *info = (CarRenderInfo *)car->RenderData;
    RacingCar racing{};
    RacingCar *own = car->Racing;
    // A local RacingCar takes the place of the car's own so the rival mark can be set freely; the
    // original pointer is put back before the local goes.
    car->Racing = &racing;
    const int mode = TheRaceParameters.GameMode;
    const bVector3 ahead = car->GetForwardVector();
    const struct
    {
        int Mode, Rival, Forced, Boost;
        float Speed;
        bool Trails;
        float Scale;
    } cases[] = {
        {RACE_MODE_RACE, 0, 0, 0, 10.0f, false, 0.5f},      // a plain car
        {RACE_MODE_GET_AWAY, 1, 0, 0, 10.0f, true, 0.5f},   // the rival
        {RACE_MODE_RACE, 1, 0, 0, 10.0f, false, 0.5f},      // marked, but not a get-away
        {RACE_MODE_GET_AWAY, 1, 0, 0, -10.0f, false, 0.5f}, // the rival reversing
        {RACE_MODE_RACE, 0, 1, 0, 10.0f, true, 0.5f},       // forced
        {RACE_MODE_RACE, 0, 1, 0, 0.0f, false, 0.5f},       // forced but stopped
        {RACE_MODE_RACE, 0, 0, 1, 10.0f, true, 0.25f},      // a boost with half its tank left
        {RACE_MODE_RACE, 0, 0, 1, 0.0f, false, 0.5f},       // a boost while stopped
    };
    for (const auto &c : cases)
    {
        TheRaceParameters.GameMode = c.Mode;
        racing.RivalMark = (int8_t)c.Rival;
        info->ForceTrails = (uint32_t)c.Forced;
        // The speed is laid along the car's forward vector, so a negative value is a car rolling
        // backwards, whatever way it faces.
        car->Body.velocity = bVector3(ahead.x * c.Speed, ahead.y * c.Speed, ahead.z * c.Speed);
        // Half the tank is left, 8000 of 16000, so a boosting car gets 0.5 * 8000 / 16000 = 0.25.
        // Without an active boost, or when stopped, the scale stays at 0.5.
        car->Body.nitrousTank = 4000 * 4;
        car->Body.nitrousRemaining = 4000 * 2;
        // A start of 0 means no boost, so the start is one tick ahead of the clock and the clock
        // then steps onto it. That keeps it non-zero even at clock 0, with no time passed that
        // could use up the tank.
        car->Body.nitrousStart = c.Boost ? gWorldTime.Ticks4000 + 1 : 0;
        if (c.Boost) gWorldTime.Ticks4000 += 1;
        // The scale is written even when the answer is no trails, and -1 would show a call that
        // left it alone.
        float scale = -1.0f;
        EXPECT_EQ(CarDrawsLightTrails(car, info, &scale), c.Trails) << c.Mode << c.Rival << c.Forced << c.Boost << c.Speed;
        EXPECT_FLOAT_EQ(scale, c.Scale) << c.Mode << c.Rival << c.Forced << c.Boost << c.Speed;
        EXPECT_EQ(car->Body.nitrousStart != 0, c.Boost != 0) << "asking leaves the boost alone";
    }
    // The rival with a player aboard trails nothing.
    TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
    racing.RivalMark = 1;
    info->ForceTrails = 0;
    car->Body.nitrousStart = 0;
    car->Body.velocity = bVector3(ahead.x * 10, ahead.y * 10, ahead.z * 10);
    Player player(0, 0);
    car->PlayerOwner = &player;
    float scale = 0.0f;
    EXPECT_FALSE(CarDrawsLightTrails(car, info, &scale));
    car->PlayerOwner = nullptr;
    car->Racing = own;
    TheRaceParameters.GameMode = mode;
}

TEST_F(CarPassesTest, TheReflectionShowsAllCarsToTheOrbitCameraAndNoOwnCarWithoutAPlayer)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_BODY, "COUPE_BODY"}});
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, 0);
    ASSERT_NE(car, nullptr);
    GetWorld()->RebuildCarArray(); // the race's car array, in slot order
    // AddCar already gave the car render data, so these are released before being replaced by ones
    // built from the ride with a base and a body. Those two parts are the two models counted
    // below.
    gRaceCarRenderLinks.ReleaseCarRender(car, car->RenderData);
    car->RenderData = CreateCarRenderInfo(Ride.get(), car);
    // At the camera on the road: the mirror image is the car itself, as large as the view allows.
    car->Body.position = bVector3(0, 0, 0);
    sFlowState = RENDER_GAMEFLOW_RACING;
    eView *reflection = eGetView(4);
    // With a zero normal, the distance to each plane is 1000 for every point, so the view's planes
    // reject nothing and only the choice of cars decides the count.
    for (int i = 0; i < 6; i++) reflection->PlatformView->Planes[i] = bVector4(0, 0, 0, 1000);
    bMatrix4 camera;
    bIdentity(&camera);
    reflection->SetCamera(camera, 0x3000);
    reflection->ProjectionScale = 100.0f;
    reflection->ModelsDrawn = 0;
    RenderMirroredCars(reflection);
    EXPECT_EQ(reflection->ModelsDrawn, 0) << "no player: no own car, nothing drawn";
    {
        struct Orbit : CameraMover
        {
            // The mover belongs to view 1 although the pass draws view 4, so the reflection takes
            // its camera kind from the main view. Constructing the mover is enough for it to be
            // found, and the inner scope ends it again.
            Orbit() : CameraMover(1, CAMERA_MOVER_ORBIT_CAR) {}
        } orbit;
        RenderMirroredCars(reflection);
        EXPECT_EQ(reflection->ModelsDrawn, 2) << "the orbit camera's reflection shows every car";
    }
    // The test created these render data, so it destroys them and clears the pointer; otherwise
    // the race's teardown would release them a second time.
    DestroyCarRenderInfo((CarRenderInfo *)car->RenderData);
    car->RenderData = nullptr;
}

TEST(CarMirror, TheReflectionMirrorsThroughTheRoadOrFlipsAnAirborneCar)
{
    bMatrix4 m;
    bIdentity(&m);
    // The forward row gets a z part because an identity row has z = 0 and would look the same
    // mirrored or not.
    m.v0 = bVector4(0.8f, 0.0f, 0.6f, 0.0f);
    bMatrix4 grounded = m, airborne = m;
    // The second argument is the number of flagged wheels. With 2 the car counts as grounded and z
    // is negated in the forward row too, 0.6 to -0.6, while x is kept; with 3 only the up row
    // turns over.
    MirrorCarMatrix(&grounded, 2);
    EXPECT_FLOAT_EQ(grounded.v0.z, -0.6f);
    EXPECT_FLOAT_EQ(grounded.v2.z, -1.0f);
    EXPECT_FLOAT_EQ(grounded.v0.x, 0.8f);
    MirrorCarMatrix(&airborne, 3);
    EXPECT_FLOAT_EQ(airborne.v0.z, 0.6f) << "three flagged wheels leave the other rows";
    EXPECT_FLOAT_EQ(airborne.v2.z, -1.0f);
}

// The road reflection shows every car to the debug world, orbit and showcase cameras, and while
// the player watches a scripted scene or its camera shows another kind of view, whatever the
// camera; behind the race camera only the player's own car.
TEST(CarMirror, TheReflectionShowsEveryCarDuringASceneOrAnotherViewKind)
{
    struct Mover : CameraMover
    {
        // These movers are handed over directly, so they are tied to no view (-1) and only their
        // kind matters.
        explicit Mover(int kind) : CameraMover(-1, kind) {}
    };
    Mover chase(CAMERA_MOVER_CHASE), orbit(CAMERA_MOVER_ORBIT_CAR), world(CAMERA_MOVER_DEBUG_WORLD),
        showcase(CAMERA_MOVER_SHOWCASE);
    EXPECT_TRUE(MirrorsAllCars(nullptr, &orbit));
    EXPECT_TRUE(MirrorsAllCars(nullptr, &world));
    EXPECT_TRUE(MirrorsAllCars(nullptr, &showcase));
    EXPECT_FALSE(MirrorsAllCars(nullptr, &chase)) << "behind the race camera only the own car";
    EXPECT_FALSE(MirrorsAllCars(nullptr, nullptr));
    Player player(0, 0);
    EXPECT_FALSE(MirrorsAllCars(&player, &chase));
    player.sceneCamera = 3;
    EXPECT_TRUE(MirrorsAllCars(&player, &chase)) << "a scripted scene";
    EXPECT_TRUE(MirrorsAllCars(&player, nullptr)) << "a scripted scene without a camera of the player's";
    // The scene is ended first, so the camera event alone has to bring every car back into the
    // reflection.
    player.sceneCamera = 0;
    player.cameraEvent = CAMERA_EVENT_JUMPVIEW;
    EXPECT_TRUE(MirrorsAllCars(&player, &chase)) << "a view kind other than 0";
}

TEST(CarMirror, TheDetailOptionSetsTheLeastLevels)
{
    SetCarMinDetailFromOption(0);
    EXPECT_EQ(CarMinDetail, 1);
    EXPECT_EQ(CarMinDetailSecondary, 1);
    // The option and the level run opposite ways: 0 gives level 1 and 1 gives level 0. Trying 5
    // while the level is 1 shows that it is not taken as just another non-zero value, which would
    // have set 0.
    SetCarMinDetailFromOption(5);
    EXPECT_EQ(CarMinDetail, 1) << "other values leave them";
    SetCarMinDetailFromOption(1);
    EXPECT_EQ(CarMinDetail, 0);
    EXPECT_EQ(CarMinDetailSecondary, 0);
}
} // namespace
