// The minimap: its icons registered from the package (no more than the pool holds), the window
// of the track map around player 0's car, icons placed by the map's placement and stuck to the rim
// or gone beyond it, the icon zoom by race kind, the projection for the GPS arrow, and no map in a
// drag race or without a usable track record.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "base/SlotPool.h"
#include "fe/hud/HudRaceLinks.h"
#include "fe/hud/PlayerHudOptions.h"
#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/tests/HudTestRace.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "race/RaceLinks.h"
#include "tools/DemoHudData.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

class MinimapTest : public HudRaceTest
{
  protected:
    TrackInfo Track{};
    GameOptions SavedOptions{};

    void SetUp() override
    {
        HudRaceTest::SetUp();
        CreateMinimapPools();
        std::memset(&Track, 0, sizeof(Track));
        Track.TrackNumber = 1201;
        Track.MapX = -100.0f;    // the map's top-left corner
        Track.MapY = 300.0f;
        Track.MapScale = 400.0f; // 400 units across
        Track.MapZoomReference = 0.6f;  // a window of 0.5 of the map: 200 units
        TrackInfoTable = &Track;
        TrackInfoCount = 1;
        TheRaceParameters.EventId = 1201;
        // The map north up unless a test turns it.
        SavedOptions = TheFEDatabase.Profiles[0].Game;
        TheFEDatabase.Profiles[0].Game.RacingMiniMap = PLAYER_MINIMAP_FIXED;
    }
    void TearDown() override
    {
        TheFEDatabase.Profiles[0].Game = SavedOptions;
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
        gHudServiceLinks = HudServiceLinks{};
        HudRaceTest::TearDown();
    }
    // Where the test expects a world point on screen: the map window's centre plus the point's
    // offset from the player's car in window fractions (north up), times the window's size.
    static void Expected(const Car *player, float x, float y, float *sx, float *sy)
    {
        const float windowUnits = 400.0f * 0.3f / 0.6f;
        *sx = kDemoMinimapCentreX + (x - player->GetPosition()->x) / windowUnits * kDemoMinimapSize;
        *sy = kDemoMinimapCentreY - (y - player->GetPosition()->y) / windowUnits * kDemoMinimapSize;
    }
    static void Centre(const FEObject *o, float *x, float *y) { FEngGetObjectCenter(o, x, y); }
};

TEST_F(MinimapTest, TheWindowFollowsPlayerZeroAndIconsSitWhereTheMapPutsThem)
{
    // The HUD comes with the player, before the race makes its racers.
    FEngHUD hud(HudTestPackage::kName, 0);
    Car *other = AddCar(2, DRIVER_KIND_RACER, 30.0f, 40.0f, CONTROLLER_KIND_NULL);
    // A racer three windows away, which a race's map leaves out rather than sticking it to the rim.
    AddCar(3, DRIVER_KIND_RACER, 30.0f, 640.0f, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    TheRace->Start(RACE_STAGE_NONE);
    ASSERT_NE(hud.Minimap, nullptr);
    ASSERT_NE(gMinimap, nullptr);
    hud.SetFeatures(P1, 1u, 0);
    hud.Update(P1, Car1);
    FEObject *map = gMinimap->Map;
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(FEngIsObjectVisible(map));
    EXPECT_EQ(FEngGetTextureHash(map), FEHashUpper("TRACKMAP1201"));
    const float *ul = map->PropFloats(FE_PROP_UPPER_LEFT, 2), *lr = map->PropFloats(FE_PROP_LOWER_RIGHT, 2);
    const float u = (Car1->GetPosition()->x + 100.0f) / 400.0f, v = (300.0f - Car1->GetPosition()->y) / 400.0f;
    EXPECT_NEAR(ul[0], u - 0.25f, 1e-4f);
    EXPECT_NEAR(ul[1], v - 0.25f, 1e-4f);
    EXPECT_NEAR(lr[0], u + 0.25f, 1e-4f);
    EXPECT_NEAR(lr[1], v + 0.25f, 1e-4f);

    // The near racer's icon where the map puts it; the far one's off screen.
    const MinimapElement *racer = nullptr, *far = nullptr;
    for (MinimapElement *e = gMinimap->Elements.GetHead(); e != gMinimap->Elements.EndOfList(); e = e->GetNext())
        if (e->Type == MINIMAP_RACER) (GetWorld()->GetCar((int)e->Reference) == other ? racer : far) = e;
    ASSERT_NE(racer, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(far->Icon, nullptr);
    float fx = 0, fy = 0;
    Centre(far->Icon->Image, &fx, &fy);
    EXPECT_EQ(fy, 512.0f) << "a racer beyond the window is not drawn in a race";
    ASSERT_NE(racer->Icon, nullptr);
    float sx, sy, x, y;
    Expected(Car1, other->GetPosition()->x, other->GetPosition()->y, &sx, &sy);
    Centre(racer->Icon->Image, &x, &y);
    EXPECT_NEAR(x, sx, 0.01f);
    EXPECT_NEAR(y, sy, 0.01f);

    // GPS arrows ask for points: inside, on the rim beyond 0.55 of the window, and beyond the
    // window on the rim while no marker is active (ten windows), gone while one is (one window).
    const float window = 200.0f;
    const struct
    {
        float Dx, Dy;
        bool Marker, Inside;
        float Offset;   // expected distance from the map centre, in window sizes
    } points[] = {{20.0f, 0.0f, true, true, 0.1f},
                  {0.0f, -150.0f, true, true, 0.55f},
                  {0.0f, 210.0f, false, true, 0.55f},
                  {0.0f, 210.0f, true, false, 0.0f}};
    for (const auto &p : points)
    {
        gHudServiceLinks.MarkerActive = p.Marker ? +[]() { return true; } : nullptr;
        float ox = 0, oy = 0;
        ASSERT_TRUE(MinimapWorldToScreen(Car1->GetPosition()->x + p.Dx, Car1->GetPosition()->y + p.Dy, &ox, &oy));
        if (!p.Inside)
        {
            EXPECT_EQ(ox, 512.0f);
            continue;
        }
        const float d = std::hypot(ox - kDemoMinimapCentreX, oy - kDemoMinimapCentreY) / kDemoMinimapSize;
        EXPECT_NEAR(d, p.Offset, 1e-3f) << p.Dx << " " << p.Dy << " of a window of " << window;
    }
}

TEST_F(MinimapTest, ThePackagesIconsBeyondThePoolAreNotRegistered)
{
    // The demo package has eight icons of each of the 17 kinds: 136, more than the pool's 102.
    FEngHUD hud(HudTestPackage::kName, 0);
    ASSERT_NE(gMinimap, nullptr);
    EXPECT_EQ(MinimapFreeIconCount() + MinimapIconsInUse(), MINIMAP_POOL_SLOTS);
    // Every free icon is a real image of the package.
    DestroyMinimap();
    EXPECT_EQ(MinimapRegisterIcons(HudTestPackage::kName), 0) << "the pool is full";
}

// The race's end gives both pools back with the minimap that used them; the next race's
// preparation makes them again and the package's icons register as on the first race.
TEST_F(MinimapTest, TheRacesEndDeletesBothPoolsAndTheNextRaceMakesThemAgain)
{
    const RaceHudLinks saved = gRaceHudLinks;
    InstallHudRaceLinks();
    for (int race = 0; race < 2; race++)
    {
        SCOPED_TRACE(race);
        gRaceHudLinks.PrepareServices();
        ASSERT_NE(bFindSlotPool("MinimapEntity"), nullptr);
        ASSERT_NE(bFindSlotPool("MinimapElements"), nullptr);
        {
            FEngHUD hud(HudTestPackage::kName, 0);
            ASSERT_NE(gMinimap, nullptr);
            EXPECT_EQ(MinimapFreeIconCount() + MinimapIconsInUse(), MINIMAP_POOL_SLOTS);
            EXPECT_GT(bFindSlotPool("MinimapElements")->CountAllocated(), 0) << "the players' elements";
            gRaceHudLinks.ReleaseServices(); // the HUD outlives the end of the race here
            EXPECT_EQ(gMinimap, nullptr);
            EXPECT_EQ(bFindSlotPool("MinimapEntity"), nullptr);
            EXPECT_EQ(bFindSlotPool("MinimapElements"), nullptr);
            EXPECT_EQ(MinimapFreeIconCount() + MinimapIconsInUse(), 0);
        }
    }
    gRaceHudLinks = saved;
    CreateMinimapPools();
}

TEST_F(MinimapTest, NoMapInADragRaceOrWithoutAUsableTrackRecord)
{
    TheRaceParameters.DragRace = 1;
    {
        FEngHUD hud(HudTestPackage::kName, 0);
        EXPECT_EQ(gMinimap, nullptr);
        EXPECT_EQ(MinimapFreeIconCount(), 0);
        float x = 0, y = 0;
        EXPECT_FALSE(MinimapWorldToScreen(0, 0, &x, &y));
    }
    TheRaceParameters.DragRace = 0;
    const struct
    {
        float Size, Zoom;
        bool Record;
    } tracks[] = {{0.0f, 0.6f, true}, {400.0f, 0.0f, true}, {400.0f, 0.6f, false}};
    for (const auto &t : tracks)
    {
        Track.MapScale = t.Size;
        Track.MapZoomReference = t.Zoom;
        TrackInfoCount = t.Record ? 1 : 0;
        FEngHUD hud(HudTestPackage::kName, 0);
        hud.SetFeatures(P1, 1u, 0);
        hud.Update(P1, Car1);
        for (MinimapElement *e = gMinimap->Elements.GetHead(); e != gMinimap->Elements.EndOfList(); e = e->GetNext())
        {
            if (e->Icon == nullptr) continue;
            float x, y;
            Centre(e->Icon->Image, &x, &y);
            EXPECT_EQ(y, 512.0f) << "off screen: size " << t.Size << " zoom " << t.Zoom;
        }
        float x = 0, y = 0;
        EXPECT_TRUE(MinimapWorldToScreen(0, 0, &x, &y));
        EXPECT_EQ(x, 512.0f);
    }
}

TEST_F(MinimapTest, IconZoomByRaceKind)
{
    const struct
    {
        uint8_t Drift, Special, Tuning;
        int Event;
        float Zoom;
    } cases[] = {{1, 0, 0, 1201, 3.3f}, {1, 0, 0, 4175, 5.0f}, {0, 1, 0, 1201, 6.6f},
                 {0, 0, 1, 1201, 6.6f}, {0, 0, 0, 1201, 5.0f}};
    for (const auto &c : cases)
    {
        TheRaceParameters.DriftTypeRace = c.Drift;
        TheRaceParameters.RaceKindFlags[2] = c.Special;
        TheRaceParameters.PerformanceTuning = c.Tuning;
        TheRaceParameters.EventId = c.Event;
        EXPECT_EQ(MinimapIconZoomForRace(), c.Zoom) << c.Event;
    }
}

TEST_F(MinimapTest, FoundPlaysTheFoundSoundOnce)
{
    AudioManager audio{};
    TheAudioManager = &audio;
    static int gps = 0;
    gHudServiceLinks.GpsAvailability = [] { return gps; };
    TheRaceParameters.GameMode = 0;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u, 0);
    const int before = GetFrontEndSoundCount();
    for (int g : {1, 3, 3, 3}) { gps = g; hud.Update(P1, Car1); }
    EXPECT_EQ(GetFrontEndSoundCount(), before + 1);
    EXPECT_EQ(GetLastFrontEndSound(), 18);
    TheAudioManager = nullptr;
}

// In free roam while the GPS searches and a marker is pending, the arrow, the search group and its
// message and the marker-ahead mark show while the map is on; switched off (a screen over the
// race) they all go with the map instead of staying over that screen.
TEST_F(MinimapTest, TheGpsObjectsGoWhenTheMapIsSwitchedOff)
{
    static int gps = 1;
    gHudServiceLinks.GpsAvailability = [] { return gps; };
    gHudServiceLinks.MarkerPending = [] { return true; };
    TheRaceParameters.GameMode = 0;
    FEngHUD hud(HudTestPackage::kName, 0);
    const char *package = HudTestPackage::kName;
    const FEObject *const gpsObjects[4] = {FEngFindObject(package, 0x697D2BCAu), FEngFindObject(package, 0xD80C97E1u),
                                           FEngFindObject(package, FEHashUpper("GPS_Search_Group")),
                                           FEngFindObject(package, FEHashUpper("GPS_SEARCH_ERROR"))};
    for (const FEObject *o : gpsObjects) ASSERT_NE(o, nullptr);
    hud.SetFeatures(P1, 1u, 0);
    hud.Update(P1, Car1);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(FEngIsObjectVisible(gpsObjects[i])) << "object " << i << " while on";
    hud.SetFeatures(P1, 0, 0);
    hud.Update(P1, Car1);
    for (int i = 0; i < 4; i++) EXPECT_FALSE(FEngIsObjectVisible(gpsObjects[i])) << "object " << i << " while off";
}

// Without a career's answer the map turns with the car as player 1's profile asks: the racing
// option in races, the exploring option in free roam, 2 turning the map, 1 keeping north up.
TEST_F(MinimapTest, TheMapTurnsWithTheCarAsTheProfilesOptionForTheRaceOrFreeRoamAsks)
{
    const struct
    {
        int GameMode;
        uint8_t Racing, Exploring;
        bool Turns;
    } cases[] = {{RACE_MODE_RACE, 2, 1, true}, {RACE_MODE_RACE, 1, 2, false}, {0, 1, 2, true}, {0, 2, 1, false}};
    GameOptions &options = TheFEDatabase.Profiles[0].Game;
    FEngHUD hud(HudTestPackage::kName, 0);
    TheRace->Start(RACE_STAGE_NONE);
    ASSERT_NE(gMinimap, nullptr);
    // The player's car turned 30 degrees off the map's axes.
    Car1->Teleport(*Car1->GetPosition(), 0.0f, 0x1555, false);
    hud.SetFeatures(P1, 1u, 0);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "game mode " << c.GameMode << " racing " << (int)c.Racing
                                        << " exploring " << (int)c.Exploring);
        TheRaceParameters.GameMode = c.GameMode;
        options.RacingMiniMap = c.Racing;
        options.ExploringMiniMap = c.Exploring;
        EXPECT_EQ(GetMinimapOption(c.GameMode == 0), c.Turns ? 2 : 1);
        hud.Update(P1, Car1);
        const float map = HudRotationDegrees(gMinimap->Map), mask = HudRotationDegrees(gMinimap->Mask);
        if (c.Turns)
        {
            EXPECT_GT(std::fabs(map), 1.0f);
            EXPECT_NEAR(map, mask, 0.01f) << "the mask turns with the map";
        }
        else
        {
            EXPECT_EQ(map, 0.0f);
            EXPECT_EQ(mask, 0.0f);
        }
    }
}

} // namespace

// The demo package's minimap as a player sees it: with racers all round the player, near and beyond
// the rim, and the map standing still or turning with the car, every image the minimap draws (the
// map and its mask turned, the north mark, the icons stuck to the rim) lies inside its frame, the
// target ring's square behind them.
TEST_F(MinimapTest, EverythingTheMinimapDrawsLiesInsideItsFrame)
{
    FEngHUD hud(HudTestPackage::kName, 0);
    const float window = 400.0f * 0.3f / 0.6f; // world units across the map's window
    // Five racers: one inside the rim, four beyond it within the drawing radius, all round.
    for (int i = 0; i < 5; i++)
    {
        const float a = (float)i * 1.2566371f + 0.2f, d = (i == 0 ? 0.3f : 0.8f) * window;
        AddCar(2 + i, DRIVER_KIND_RACER, d * std::cos(a), d * std::sin(a), CONTROLLER_KIND_NULL);
    }
    GetWorld()->RebuildCarArray();
    TheRace->Start(RACE_STAGE_NONE);
    ASSERT_NE(hud.Minimap, nullptr);
    // The player's car turned 30 degrees off the map's axes.
    Car1->Teleport(*Car1->GetPosition(), 0.0f, 0x1555, false);
    hud.SetFeatures(P1, 1u, 0);
    FEObject *ring = hud.Minimap->Ring;
    ASSERT_NE(ring, nullptr);
    float left, top, right, bottom;
    ASSERT_TRUE(FEngGetObjectRect(ring, &left, &top, &right, &bottom));
    for (int rotation : {0, 2})
    {
        SCOPED_TRACE(rotation == 2 ? "the map turns with the car" : "north up");
        static int sRotation;
        sRotation = rotation;
        gHudServiceLinks.MinimapRotation = [] { return sRotation; };
        hud.Update(P1, Car1);
        int drawn = 0, onRim = 0;
        for (bPNode *n = hud.Minimap->Objects.GetHead(); n != hud.Minimap->Objects.EndOfList(); n = n->GetNext())
        {
            const FEObject *o = (const FEObject *)n->GetObject();
            float cx, cy, w, h;
            FEngGetObjectCenter(o, &cx, &cy);
            if (o == ring || o->Type != 1 || !FEngIsObjectVisible(o) || (FEngGetObjectARGB(o) >> 24) == 0 || cy == 512.0f)
                continue;
            FEngGetObjectSize(o, &w, &h);
            const float a = HudRotationDegrees(o) / 57.29578f, c = std::cos(a), s = std::sin(a);
            for (int k = 0; k < 4; k++)
            {
                const float x = (k & 1 ? 0.5f : -0.5f) * w, y = (k & 2 ? 0.5f : -0.5f) * h;
                const float px = cx + x * c - y * s, py = cy + x * s + y * c;
                EXPECT_GE(px, left - 0.01f) << o->GUID;
                EXPECT_LE(px, right + 0.01f) << o->GUID;
                EXPECT_GE(py, top - 0.01f) << o->GUID;
                EXPECT_LE(py, bottom + 0.01f) << o->GUID;
            }
            drawn++;
            if (std::hypot(cx - kDemoMinimapCentreX, cy - kDemoMinimapCentreY) > 0.54f * kDemoMinimapSize) onRim++;
        }
        EXPECT_GE(drawn, 8) << "the map, the north mark and the icons";
        EXPECT_GE(onRim, 4) << "icons stuck to the rim";
    }
}
