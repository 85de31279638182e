// The garage showroom over the demo cars, with the car loader's answers in the test's hands: a car
// of the same type refreshes in place, another type turns the carousel one disc in half a second
// in the scroll's direction, a burst of requests loads only the last, a request during a turn
// waits for its end, an empty slot and then a car turn twice, the two skin slots take turns, the
// display rides are kept per player, the entry points do nothing without a garage, the platforms'
// particles step unless the scene is paused and go with the garage, and the part-animation value
// of the active car is read through the garage.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ChunkLoader.h"
#include "base/files/ResourceFile.h"
#include "carrender/CarPartMotion.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "carrender/ShowroomCars.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/parts/CarPartDatabase.h"
#include "customization/CustomizationLinks.h"
#include "performance/PerformanceLinks.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "fe/garage/tests/PlatformParticles.h"
#include "feng/tests/FEngTestData.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoSceneData.h"
#include "tools/LoadedDemoCars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{

// The fake car loader: every queued ride gets a handle; a handle loads when the test says so.
struct FakeCarLoader
{
    int NextHandle = 1;
    std::vector<int> QueuedTypes;
    std::vector<uint32_t> QueuedWheelSkins;
    std::map<int, bool> Loaded;
    std::vector<int> Released;
};
FakeCarLoader *sLoader;

class GarageShowroomTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        InitFrontEndEngine();
        GarageCarLoader::ResetDeferred();
        sLoader = &Loader;
        gGarageCarLoaderOps.QueueAndStart = [](const RideInfo *ride) {
            sLoader->QueuedTypes.push_back(ride->GetCarType());
            sLoader->QueuedWheelSkins.push_back(ride->GetDummyWheelHash());
            const int handle = sLoader->NextHandle++;
            sLoader->Loaded[handle] = false;
            return handle;
        };
        gGarageCarLoaderOps.IsLoaded = [](int handle) { return sLoader->Loaded[handle]; };
        gGarageCarLoaderOps.Release = [](int handle) { sLoader->Released.push_back(handle); };
        for (int t = 0; t < 46 && Types.size() < 3; t++)
            if (const CarTypeInfo *type = GetCarTypeInfoByIndex(t); type != nullptr && type->Name[0] != '\0' && !type->IsTraffic())
                Types.push_back(t);
        ASSERT_GE(Types.size(), 2u) << "two demo car types";
        RegisterGarageScreens();
        // The display rides outlive the garage: each test starts with none chosen.
        const RideInfo none;
        SetGarageCar(&none, 0, 0);
        SetGarageCar(&none, 0, 1);
    }

    void TearDown() override
    {
        PopGarage();
        gGarageHydraulicsPreview = 0;
        Files.Clear();
        ShutdownFrontEndEngine();
        FEScreenClearRegistrations();
        ResetGarageCarLoaderOps();
        GarageCarLoader::ResetDeferred();
        ResetCustomizationLinks();
        ResetPerformanceLinks();
        EXPECT_FALSE(AnyShowroomCars()) << "the garage's cars go with it";
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
    }

    static RideInfo Ride(int type, int paint = 0)
    {
        RideInfo ride;
        ride.Init(type, 0, 0, 0);
        ride.SetStockParts(paint != 0);
        return ride;
    }

    GarageMainScreen *Open()
    {
        EnsureGarageLoaded();
        GarageMainScreen *garage = FindGarageScreen(0);
        EXPECT_NE(garage, nullptr);
        return garage;
    }

    // Loads every queued ride.
    void LoadAll()
    {
        for (auto &entry : Loader.Loaded) entry.second = true;
    }

    // Steps the garage for a time in 1/60 s frames.
    static void Run(GarageMainScreen *garage, float seconds)
    {
        const int frames = (int)std::lround(seconds * 60.0f);
        for (int i = 0; i < frames; i++) garage->Update(1.0f / 60.0f);
    }

    // Shows a first car and lets its turn end.
    void ShowFirst(GarageMainScreen *garage, int type)
    {
        const RideInfo ride = Ride(type);
        SetGarageCar(&ride, 1, 0);
        LoadAll();
        Run(garage, 1.0f);
        ASSERT_EQ(garage->CarLoader->GetShown().GetCarType(), type);
        ASSERT_NE(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
    }

    LoadedDemoCars Cars;
    FEngTestFiles Files;
    FakeCarLoader Loader;
    std::vector<int> Types;
};

TEST_F(GarageShowroomTest, WithoutAGarageTheEntryPointsDoNothingButTheDisplayRideIsKept)
{
    EXPECT_EQ(FindGarageScreen(0), nullptr);
    EXPECT_EQ(SetGarageTurnDirection(0, FE_PAD_RIGHT), nullptr);
    ShowGarageLockedSlot(FE_PAD_LEFT);
    ShowGarageEmptySlot(FE_PAD_LEFT);
    SetGarageScene(0, bStringHash("SHOWROOM"));
    EXPECT_FALSE(GarageAnimateCarPart(0, true, 1.0f));
    EXPECT_FALSE(SetGarageCarPartState(13, 1.0f, 0));
    EXPECT_FALSE(IsPlayerCarModelReady(Types[0]));
    const RideInfo ride = Ride(Types[1]);
    EXPECT_EQ(SetGarageCar(&ride, 2, 0), 2) << "the display type without a screen";
    EXPECT_EQ(GetGarageDisplayRide(0)->GetCarType(), Types[1]);
    EXPECT_TRUE(Loader.QueuedTypes.empty());
    // A garage opened later shows the kept ride.
    GarageMainScreen *garage = Open();
    ASSERT_NE(garage, nullptr);
    ASSERT_EQ(Loader.QueuedTypes.size(), 1u);
    EXPECT_EQ(Loader.QueuedTypes[0], Types[1]);
}

TEST_F(GarageShowroomTest, PlayerTwosDisplayRideIsItsOwn)
{
    const RideInfo first = Ride(Types[0]), second = Ride(Types[1]);
    SetGarageCar(&first, 1, 0);
    GarageMainScreen *garage = Open();
    const size_t queued = Loader.QueuedTypes.size();
    SetGarageCar(&second, 2, 1);
    EXPECT_EQ(GetGarageDisplayRide(1)->GetCarType(), Types[1]);
    EXPECT_EQ(GetGarageDisplayType(1), 2);
    EXPECT_EQ(GetGarageDisplayRide(0)->GetCarType(), Types[0]) << "player 1's ride untouched";
    EXPECT_EQ(GetGarageDisplayType(0), 1);
    // The one garage screen up serves either player's request.
    EXPECT_EQ(garage->CarLoader->GetLoading().GetCarType(), Types[1]);
    EXPECT_EQ(Loader.QueuedTypes.size(), queued + 1);
}

TEST_F(GarageShowroomTest, TheLinksReachTheGarage)
{
    InstallGarageLinks();
    GarageMainScreen *garage = Open();
    EXPECT_TRUE(Loader.QueuedTypes.empty()) << "no car chosen yet: nothing to load";
    const RideInfo ride = Ride(Types[1]);
    gCustomizationLinks.SetGarageCar(&ride, 1, 0);
    EXPECT_EQ(garage->CarLoader->GetLoading().GetCarType(), Types[1]);
    PopGarage();
    EXPECT_EQ(FindGarageScreen(0), nullptr);
    gCustomizationLinks.EnsureGarageLoaded();
    EXPECT_NE(FindGarageScreen(0), nullptr);
}

TEST_F(GarageShowroomTest, AnotherCarTypeTurnsOneDiscInHalfASecondTheWayOfTheLastScroll)
{
    struct Case
    {
        uint32_t Pad;
        float Angle;   // the carousel angle after the second car's turn
        int Disc;      // the disc then at the front
    };
    // The first car turns disc 0 to 1 (+120); the second goes on by the scroll's direction.
    const Case cases[] = {{FE_PAD_RIGHT, 240.0f, 2}, {FE_PAD_LEFT, 0.0f, 0}};
    for (const Case &c : cases)
    {
        GarageMainScreen *garage = Open();
        gGarageCarouselAngle = 0.0f;
        ShowFirst(garage, Types[0]);
        EXPECT_NEAR(gGarageCarouselAngle, 120.0f, 1e-3f);
        EXPECT_EQ(garage->CurrentDisc, 1);
        ASSERT_EQ(SetGarageTurnDirection(0, c.Pad), garage);
        const RideInfo next = Ride(Types[1]);
        SetGarageCar(&next, 1, 0);
        LoadAll();
        garage->Update(1.0f / 60.0f);
        EXPECT_EQ(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
        Run(garage, 0.25f);
        const float halfway = c.Pad == FE_PAD_RIGHT ? 180.0f : 60.0f;
        EXPECT_NEAR(gGarageCarouselAngle, halfway, 2.5f) << "halfway after a quarter second";
        Run(garage, 0.25f);
        EXPECT_NE(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
        EXPECT_NEAR(std::fmod(gGarageCarouselAngle, 360.0f), c.Angle, 1e-3f);
        EXPECT_EQ(garage->CurrentDisc, c.Disc);
        const DrawableCar *car = garage->GetActiveCar();
        EXPECT_EQ(car->Ride.GetCarType(), Types[1]);
        EXPECT_EQ(car->Visible, 1);
        EXPECT_EQ(garage->Renderers[garage->ActiveRenderer ^ 1].Car->Visible, 0) << "the old car hidden";
        // The shown car stands at the front of the carousel.
        EXPECT_NEAR(car->Position.x, 0.0f, 0.05f);
        EXPECT_NEAR(car->Position.y, 5.4f, 0.05f);
        PopGarage();
    }
}

TEST_F(GarageShowroomTest, TheSameTypeRefreshesInPlaceWithoutATurn)
{
    GarageMainScreen *garage = Open();
    ShowFirst(garage, Types[0]);
    const float angle = gGarageCarouselAngle;
    DrawableCar *before = garage->GetActiveCar();
    const RideInfo repainted = Ride(Types[0], 1);
    SetGarageCar(&repainted, 1, 0);
    LoadAll();
    garage->Update(1.0f / 60.0f);
    EXPECT_NE(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
    Run(garage, 1.0f);
    EXPECT_EQ(gGarageCarouselAngle, angle);
    EXPECT_EQ(garage->GetActiveCar(), before) << "the same renderer";
    EXPECT_EQ(before->Ride.GetPart(CARSLOT_BASE_PAINT), repainted.GetPart(CARSLOT_BASE_PAINT));
    EXPECT_EQ(GarageCarLoader::GetDeferredHandle(), 0) << "the previous handle released at once";
}

TEST_F(GarageShowroomTest, TenRequestsInARowLoadOnlyTheLast)
{
    GarageMainScreen *garage = Open();
    ShowFirst(garage, Types[0]);
    const size_t queued = Loader.QueuedTypes.size();
    const size_t released = Loader.Released.size();
    for (int i = 0; i < 10; i++)
    {
        const RideInfo ride = Ride(Types[(i + 1) % Types.size()]);
        SetGarageCar(&ride, 1, 0);
    }
    EXPECT_EQ(Loader.QueuedTypes.size(), queued + 10);
    EXPECT_EQ(Loader.Released.size(), released + 9) << "each abandoned load is released";
    EXPECT_EQ(garage->CarLoader->GetLoading().GetCarType(), Types[10 % Types.size()]);
    LoadAll();
    Run(garage, 1.0f);
    EXPECT_EQ(garage->GetActiveCar()->Ride.GetCarType(), Types[10 % Types.size()]);
}

TEST_F(GarageShowroomTest, ARequestDuringATurnIsIssuedWhenTheTurnEnds)
{
    GarageMainScreen *garage = Open();
    ShowFirst(garage, Types[0]);
    const RideInfo second = Ride(Types[1]), third = Ride(Types[0], 1);
    SetGarageCar(&second, 1, 0);
    LoadAll();
    garage->Update(1.0f / 60.0f);
    ASSERT_EQ(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
    const int oldHandle = GarageCarLoader::GetDeferredHandle();
    EXPECT_NE(oldHandle, 0) << "the first car's handle waits for the turn";
    const size_t queued = Loader.QueuedTypes.size();
    SetGarageCar(&third, 1, 0);
    EXPECT_EQ(Loader.QueuedTypes.size(), queued) << "parked while the old car is in view";
    EXPECT_TRUE(garage->CarLoader->HasPending());
    for (int released : Loader.Released) EXPECT_NE(released, oldHandle);
    Run(garage, 0.5f);
    EXPECT_EQ(Loader.QueuedTypes.size(), queued + 1) << "issued at the turn's end";
    EXPECT_FALSE(garage->CarLoader->HasPending());
    EXPECT_NE(std::find(Loader.Released.begin(), Loader.Released.end(), oldHandle), Loader.Released.end());
    EXPECT_EQ(Loader.QueuedTypes.back(), Types[0]);
}

TEST_F(GarageShowroomTest, AnEmptySlotThenACarTurnsTwice)
{
    GarageMainScreen *garage = Open();
    ShowFirst(garage, Types[0]);
    const float start = gGarageCarouselAngle;
    ShowGarageEmptySlot(FE_PAD_RIGHT);
    EXPECT_EQ(garage->EmptyRequested, 1);
    Run(garage, 0.6f);
    EXPECT_NEAR(gGarageCarouselAngle, std::fmod(start + 120.0f, 360.0f), 1e-3f) << "a turn to the empty disc";
    EXPECT_EQ(garage->GetActiveCar()->Visible, 0) << "nothing in front";
    const RideInfo same = Ride(Types[0]);
    SetGarageCar(&same, 1, 0);
    LoadAll();
    Run(garage, 0.6f);
    EXPECT_NEAR(gGarageCarouselAngle, std::fmod(start + 240.0f, 360.0f), 1e-3f) << "a second turn to the car";
    EXPECT_EQ(garage->GetActiveCar()->Visible, 1);
    EXPECT_EQ(garage->GetActiveCar()->Ride.GetCarType(), Types[0]);
}

// A car asked for while the carousel turns to an empty disc, and loaded before the turn ends, is
// shown after it (it is not left waiting for another request).
TEST_F(GarageShowroomTest, ACarLoadedDuringAnEmptySlotTurnIsShownAfterIt)
{
    GarageMainScreen *garage = Open();
    ShowFirst(garage, Types[0]);
    const float start = gGarageCarouselAngle;
    ShowGarageEmptySlot(FE_PAD_RIGHT);
    garage->Update(1.0f / 60.0f);
    ASSERT_EQ(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
    const RideInfo next = Ride(Types[1]);
    SetGarageCar(&next, 1, 0);
    LoadAll();
    Run(garage, 1.5f);
    EXPECT_EQ(garage->GetActiveCar()->Ride.GetCarType(), Types[1]);
    EXPECT_EQ(garage->GetActiveCar()->Visible, 1);
    EXPECT_NEAR(gGarageCarouselAngle, std::fmod(start + 240.0f, 360.0f), 1e-3f) << "the empty disc, then the car";
}

TEST_F(GarageShowroomTest, TheSkinSlotsTakeTurnsInViewOne)
{
    GarageMainScreen *garage = Open();
    for (int i = 0; i < 4; i++)
    {
        const RideInfo ride = Ride(Types[i % 2]);
        SetGarageCar(&ride, 1, 0);
        LoadAll();
        Run(garage, 1.0f);
    }
    std::vector<uint32_t> expected;
    for (int n : {1, 2, 1, 2}) expected.push_back(bStringHash(("DUMMY_WHEEL" + std::to_string(n)).c_str()));
    ASSERT_GE(Loader.QueuedWheelSkins.size(), 4u);
    // The garage's first request is the empty display ride; the four cars follow it.
    const std::vector<uint32_t> last(Loader.QueuedWheelSkins.end() - 4, Loader.QueuedWheelSkins.end());
    EXPECT_EQ(last, expected);
}

TEST_F(GarageShowroomTest, APartStateReachesTheShownCarsRenderData)
{
    GarageMainScreen *garage = Open();
    EXPECT_FALSE(SetGarageCarPartState(13, 1.0f, 0)) << "no car drawn yet";
    ShowFirst(garage, Types[0]);
    ASSERT_NE(garage->GetActiveCar()->GetRenderInfo(), nullptr);
    struct Case
    {
        int Part;
        float Strength;
        bool Handed;
    };
    const Case cases[] = {{13, 1.0f, true}, {14, 0.5f, true}, {13, 0.0f, false}, {0, 1.0f, false}, {-1, 1.0f, false},
                          {30, 1.0f, false}};
    for (const Case &c : cases)
        EXPECT_EQ(SetGarageCarPartState(c.Part, c.Strength, 0), c.Handed) << c.Part << " at " << c.Strength;
}

TEST_F(GarageShowroomTest, TheHydraulicsLevelIsTheTopThreeBitsOfTheHydraulicsPart)
{
    GarageMainScreen *garage = Open();
    ShowFirst(garage, Types[0]);
    struct Case
    {
        uint8_t LevelAndKit;
        int Preview;
        int Level;
    };
    const Case cases[] = {{(2 << 5) | 0x1F, 1, 2}, {(1 << 5) | 0x03, 1, 1}, {(2 << 5), 0, 0}, {0x1F, 1, 0}};
    for (const Case &c : cases)
    {
        CarPart part = {};
        part.LevelAndKit = c.LevelAndKit;
        RideInfo ride = Ride(Types[0]);
        ride.SetPart(CARSLOT_HYDRAULICS, &part);
        SetGarageCar(&ride, 1, 0);
        LoadAll();
        gGarageHydraulicsPreview = c.Preview;
        // Long enough for any settle before the level takes over.
        Run(garage, 2.0f);
        EXPECT_EQ(garage->Hydraulics.Level, c.Level) << "kind byte " << (int)c.LevelAndKit;
        if (c.Level == 0)
            for (int w = 0; w < 4; w++) EXPECT_EQ(garage->Hydraulics.Lift[w], 0.0f);
    }
}

// Under a magazine page the garage opens with its car already on the front disc: it waits for
// the load there and then, and no turn follows.
TEST_F(GarageShowroomTest, UnderAMagazinePageTheCarStandsOnTheFrontDiscAtOnce)
{
    static int calls;
    calls = 0;
    gGarageCarLoaderOps.IsLoaded = [](int) { return ++calls >= 3; };
    gCarRenderShowcaseLinks.GetShowcaseKind = [] { return 1; };
    const RideInfo ride = Ride(Types[1]);
    SetGarageCar(&ride, 1, 0);
    gGarageCarouselAngle = 45.0f;
    GarageMainScreen *garage = Open();
    gCarRenderShowcaseLinks.GetShowcaseKind = nullptr;
    ASSERT_NE(garage, nullptr);
    EXPECT_GE(calls, 3) << "waited for the load";
    const DrawableCar *car = garage->GetActiveCar();
    EXPECT_EQ(car->Ride.GetCarType(), Types[1]);
    EXPECT_EQ(car->Visible, 1);
    EXPECT_EQ(garage->Renderers[garage->ActiveRenderer].Disc, garage->CurrentDisc);
    Run(garage, 1.0f);
    EXPECT_EQ(gGarageCarouselAngle, 0.0f) << "no turn";
    EXPECT_NEAR(car->Position.y, 5.4f, 1e-4f) << "disc 0 at the front";
}

// With the demo data's package: the rating bars, their markers and the loading text.
TEST_F(GarageShowroomTest, TheRatingBarsFollowTheLoadingRideWhileItLoads)
{
    // The ratings come from the car types' physics data.
    InstallCarPerformanceLinks();
    ChunkWriter w;
    AddDemoFrontEndPackage(w, GARAGE_PACKAGE);
    Files.Register(w);
    GarageMainScreen *garage = Open();
    ASSERT_NE(garage, nullptr);
    ASSERT_NE(garage->RatingBars[0].Bar, nullptr) << "the bars are bound";
    FEObject *group = FEngFindObject(GARAGE_PACKAGE, GARAGE_OBJ_BAR_GROUP);
    ASSERT_NE(group, nullptr);
    ShowFirst(garage, Types[0]);
    EXPECT_FALSE(FEngIsObjectVisible(group)) << "hidden until a car screen asks for it";
    FEngSendMessageToPackage(GARAGE_MSG_SHOW_BARS, GARAGE_PACKAGE);
    FEngSendMessageToPackage(GARAGE_MSG_SHOW_MARKERS, GARAGE_PACKAGE);
    auto widths = [&](std::vector<float> *out) {
        out->clear();
        for (const GarageRatingBar &bar : garage->RatingBars)
        {
            float width = 0.0f, height = 0.0f;
            FEngGetObjectSize(bar.Bar, &width, &height);
            out->push_back(width);
        }
    };
    auto expected = [&](const RideInfo &ride) {
        RideInfo copy = ride;
        CarPerformance &p = copy.GetPerformance();
        p.Update(false, true, false);
        const float r[3] = {p.GetAccelerationRating(), p.GetTopSpeedRating(), p.GetHandlingRating()};
        std::vector<float> out;
        for (int i = 0; i < 3; i++) out.push_back(r[i] * garage->RatingBars[i].FullWidth);
        return out;
    };
    garage->Update(1.0f / 60.0f);
    EXPECT_TRUE(FEngIsObjectVisible(group));
    std::vector<float> shown;
    widths(&shown);
    const std::vector<float> first = expected(Ride(Types[0]));
    for (int i = 0; i < 3; i++) EXPECT_NEAR(shown[i], first[i], 1e-3f) << "bar " << i;
    // Another car is asked for (a demo car type rated otherwise): the bars show it while it
    // loads, before it is on the disc.
    RideInfo next;
    std::vector<float> second = first;
    for (int t = 0; t < 46 && second == first; t++)
    {
        const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
        if (type == nullptr || type->Name[0] == '\0' || type->IsTraffic()) continue;
        next = Ride(t);
        second = expected(next);
    }
    ASSERT_NE(second, first) << "two car types of different ratings";
    SetGarageCar(&next, 1, 0);
    garage->Update(1.0f / 60.0f);
    EXPECT_EQ(garage->GetActiveCar()->Ride.GetCarType(), Types[0]) << "still loading";
    widths(&shown);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(shown[i], second[i], 1e-3f) << "bar " << i;
    // Each marker stands at the bar's end.
    for (const GarageRatingBar &bar : garage->RatingBars)
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        FEngGetObjectTopLeft(bar.Marker, &x, &y);
        FEngGetObjectSize(bar.Bar, &width, &height);
        EXPECT_NEAR(x, bar.Left + width, 1e-3f);
        EXPECT_TRUE(FEngIsObjectVisible(bar.Marker));
    }
    FEngSendMessageToPackage(GARAGE_MSG_HIDE_BARS, GARAGE_PACKAGE);
    garage->Update(1.0f / 60.0f);
    EXPECT_FALSE(FEngIsObjectVisible(group));
}

// The platforms' particle effects live in the world group: each garage frame steps it unless the
// scene is paused, and the garage releases its particles when it goes.
TEST_F(GarageShowroomTest, TheParticlesStepUnlessTheSceneIsPausedAndGoWithTheGarage)
{
    PlatformParticles particles;
    ASSERT_TRUE(particles.Start());
    GarageMainScreen *garage = Open();
    ASSERT_NE(garage, nullptr);
    garage->NotificationMessage(GARAGE_MSG_PAUSE, nullptr, 1, nullptr);
    Run(garage, 0.5f);
    EXPECT_EQ(PlatformParticles::Count(), 0) << "paused: nothing emitted";
    garage->NotificationMessage(GARAGE_MSG_RESUME, nullptr, 1, nullptr);
    Run(garage, 0.5f);
    const int emitted = PlatformParticles::Count();
    EXPECT_GT(emitted, 5) << "half a second at 30 a second";
    garage->NotificationMessage(GARAGE_MSG_PAUSE, nullptr, 1, nullptr);
    Run(garage, 0.5f);
    EXPECT_EQ(PlatformParticles::Count(), emitted) << "paused again: the particles stand";
    PopGarage();
    ASSERT_EQ(FindGarageScreen(0), nullptr);
    EXPECT_FALSE(PlatformParticles::AnyGroup()) << "released with the garage";
    EXPECT_EQ(PlatformParticles::Count(), 0);
    particles.Stop();
}

// Without a garage the value is -1; a garage whose active car has no render data answers 1
// (closed) whatever the car type's parts do; otherwise the parts scene's state of the part (0 open,
// 1 closed, 2 opening, 3 closing).
TEST_F(GarageShowroomTest, ThePartAnimationValueIsTheActiveCarsOnceItIsDrawn)
{
    const CarTypeInfo *type = GetCarTypeInfoByIndex(Types[0]);
    ASSERT_NE(type, nullptr);
    // The car type's parts scene (a car-part animation record, chunk 0x37100, through the
    // program's chunk loaders), its hood asked to open.
    const std::vector<uint8_t> record = BuildDemoCarPartRecord(type->Key);
    ChunkWriter w;
    w.AlignNextPayload(16);
    w.AddChunk(0x37100u, record.data(), record.size());
    const int size = (int)w.Bytes().Size();
    uint8_t *block = (uint8_t *)bMalloc(size, ALLOC_ALIGN(16));
    std::memcpy(block, w.Bytes().Data(), (size_t)size);
    ASSERT_TRUE(LoadChunks((bChunk *)block, size, "parts scene"));
    ASSERT_NE(RequestCarPartAnimation(type->Key, 0, true, 0, 1.0f, 0), nullptr);

    struct Case
    {
        const char *Name;
        bool Garage, Car;
        int Part;
        int Value;
    };
    const Case cases[] = {
        {"no garage", false, false, 0, -1},
        {"no car drawn", true, false, 0, 1},        // closed
        {"the opening hood", true, true, 0, 2},     // opening
        {"the untouched trunk", true, true, 1, 1},  // closed
    };
    for (const Case &c : cases)
    {
        GarageMainScreen *garage = c.Garage ? Open() : nullptr;
        if (c.Car) ShowFirst(garage, Types[0]);
        if (garage != nullptr)
        {
            ASSERT_EQ(garage->GetActiveCar()->GetRenderInfo() != nullptr, c.Car) << c.Name;
        }
        EXPECT_EQ(GetGarageCarPartAnimation(c.Part), c.Value) << c.Name;
        PopGarage();
    }
    EXPECT_TRUE(UnloadChunks((bChunk *)block, size, "parts scene"));
    bFree(block);
}

// The platform's switch needs a garage to switch: without one nothing is loaded.
TEST_F(GarageShowroomTest, WithoutAGarageNoPlatformIsLoaded)
{
    EXPECT_FALSE(LoadGaragePlatform("SHOWROOM", "CRIB01"));
    EXPECT_EQ(FindResourceFile("FRONTEND\\PLATFORMS\\CRIB01.BIN"), nullptr);
}

} // namespace

// The scene the garage stands in: the showroom outside free roam whatever platform was chosen; in
// free roam the chosen platform's scene (named by its file up to the '.', in upper case), the crib
// when none was chosen.
TEST(GarageSceneTest, TheShowroomOutsideFreeRoamElseTheChosenPlatformsSceneOrTheCrib)
{
    const struct
    {
        bool FreeRoam;
        const char *Platform;
        const char *Scene;
    } cases[] = {
        {false, nullptr, "SHOWROOM"},           {false, "CARLOT01.BIN", "SHOWROOM"},
        {true, nullptr, "CRIB01"},              {true, "", "CRIB01"},
        {true, "CARLOT01.BIN", "CARLOT01"},     {true, "audioshop01.bin", "AUDIOSHOP01"},
        {true, "PaintShop01.BIN", "PAINTSHOP01"}, {true, "MEGALOSHOP01", "MEGALOSHOP01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GarageSceneHash(c.FreeRoam, c.Platform), bStringHash(c.Scene))
            << c.FreeRoam << " " << (c.Platform != nullptr ? c.Platform : "(none)");
}
