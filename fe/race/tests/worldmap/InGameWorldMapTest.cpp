// The in-game world map: legend rows per category of the shown markers, the filter that hides a
// category's indicators and dims its row, the zoom views by career stage, the placement of
// indicators (border, size, rotation), the marker selection with and without a navigation target,
// and the destination dialog's answers.
#include "base/StringHash.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/NavigationTarget.h"
#include "fe/race/worldmap/InGameWorldMapScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoHudData.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Drives the in-game world map on a demo package, with career markers placed by hand, and checks
// its legend, filter, zoom, selection and destination dialog. Markers fills the career save data,
// and a screen built afterwards turns them into legend rows and map indicators. From then on the
// tests talk to the screen through pad, button and tick messages and read the result from its
// fields and from the package's objects. The filter flags and the navigation target are global
// state shared by the screen and the tests, so the fixture resets them around each test.
const char *const kPackage = "UI_InGame_WorldMap.fng";

// Race kinds giving the icon types 4 (sprint, category 4), 1 (drag, category 1) and 0 (circuit).
struct MarkerSpec
{
    // Decides, together with the event's class, which category the marker falls into.
    int Kind;        // CAREER_RACE_*
    float X, Y;      // world position of the zone's centre
    uint8_t Sponsor; // a sponsor race
};

// Owns the events and zones that the career markers point to, so they live as long as any screen
// of a test. Markers and a target have to be set before the screen is built.
class InGameWorldMap : public ::testing::Test
{
  protected:
    FEngTestFiles Files;
    FEScreenCreateData Data{kPackage, nullptr, 0, 0, nullptr};
    TrackInfo Track{};
    TrackInfo *SavedTrack = nullptr;
    CareerEventRecord Events[16]{};
    TrackPathZone Zones[16]{};

    void SetUp() override
    {
        InitFrontEndEngine();
        Files.Add(DemoInGameWorldMapPackage(kPackage));
        ASSERT_TRUE(FEngPushPackage(kPackage, nullptr, 0, nullptr));
        TheCareerSaveData = CareerSaveData{};
        // A flag of 1 shows its kind of marker, so every test starts with nothing filtered out.
        std::memset(TheCareerSaveData.StageFlags, 1, sizeof(TheCareerSaveData.StageFlags));
        // Late enough in the career for all six zoom views.
        TheCareerSaveData.CurrentStage = 6;
        TheNavigationTarget = NavigationTarget{};
        TheFEDatabase.GetRaceOptions().SetRaceType(FE_SUB_STATE_CAREER_RACE);
        // The map covers world (0, 0) .. (1000, 1000), y growing upwards.
        Track.MapX = 0.0f;
        Track.MapY = 1000.0f;
        Track.MapScale = 1000.0f;
        Track.TrackNumber = 2000;
        // Kept so that TearDown can put it back; Track is a member and must not stay reachable
        // through the global after the fixture is gone.
        SavedTrack = CurrentTrackInfo;
        CurrentTrackInfo = &Track;
    }
    void TearDown() override
    {
        CurrentTrackInfo = SavedTrack;
        TheNavigationTarget = NavigationTarget{};
        // Drops the state function that a test may have put in.
        gNavigationPlannerLinks = NavigationPlannerLinks{};
        TheFEDatabase.GetRaceOptions().SetRaceType(0);
        // The markers hold pointers into this fixture's arrays, so they have to go before the
        // arrays do.
        TheCareerSaveData = CareerSaveData{};
        ShutdownFrontEndEngine();
    }
    // Writes the specs to the first places of the save data in the given order, so spec i becomes
    // marker i. There is room for 16, and a second call overwrites from the start.
    void Markers(std::initializer_list<MarkerSpec> specs)
    {
        int i = 0;
        for (const MarkerSpec &s : specs)
        {
            Events[i].RaceKind = (uint8_t)s.Kind;
            // A key of its own for each event, 0x1000, 0x1001 and so on, so a target can be traced
            // back to one marker.
            Events[i].Key = 0x1000u + (uint32_t)i;
            Events[i].EventClass = s.Sponsor ? CAREER_EVENT_SPONSOR : CAREER_EVENT_REGULAR;
            // The zone is a box of 10 by 10 units around the point, so its centre is the position
            // asked for.
            Zones[i].BoxMin[0] = s.X - 5.0f;
            Zones[i].BoxMax[0] = s.X + 5.0f;
            Zones[i].BoxMin[1] = s.Y - 5.0f;
            Zones[i].BoxMax[1] = s.Y + 5.0f;
            TheCareerSaveData.Markers[i] = WorldMapMarker{&Zones[i], &Events[i], nullptr, nullptr, nullptr, 1};
            i++;
        }
    }
    // A navigation target that the planner is routing to.
    void SetTarget(const WorldMapMarker &marker)
    {
        // Set before the target, because the check below needs a planner that reports a running
        // route.
        gNavigationPlannerLinks.GetState = [] { return 1; };
        TheNavigationTarget.SetTo(marker);
        // A failed assertion in a helper only leaves the helper; the test itself would run on.
        ASSERT_NE(TheNavigationTarget.GetStatus(), NAV_STATUS_INACTIVE);
    }
    // Puts the number into the name and looks the object up by the hash of the upper-case name.
    // The name has to fit 40 characters with its end, or it is cut and no longer matches.
    static FEObject *Named(const char *format, int n)
    {
        char name[40];
        std::snprintf(name, sizeof(name), format, n);
        return FEngFindObject(kPackage, FEHashUpper(name));
    }
    // Gives the legend rows in list order, which is not the order of their numbers. The pointers
    // belong to the screen and end with it.
    static std::vector<const FilterToggler *> RowsOf(const InGameWorldMapScreen &s)
    {
        std::vector<const FilterToggler *> out;
        for (const bNode *n = s.Rows.GetHead(); n != s.Rows.EndOfList(); n = n->GetNext())
            out.push_back(static_cast<const FilterToggler *>(n));
        return out;
    }
    // Gives the marker node at a position in the map's list, counted from 0. The walk does not
    // look for the list's end, so the index must be below the number of markers on the map.
    static WorldMapMarkerNode *Node(const InGameWorldMapScreen &s, int index)
    {
        bNode *n = s.Map->Markers.GetHead();
        for (int i = 0; i < index; i++) n = n->GetNext();
        return static_cast<WorldMapMarkerNode *>(n);
    }
};

TEST_F(InGameWorldMap, IconTypesMapToTheirLegendCategories)
{
    // The position in the array is the icon type. Types 6, 8 and 15 all land in category 13, and
    // type 16, like -1, belongs to no category.
    const int groups[17] = {0, 1, 2, 3, 4, 5, 13, 6, 13, 7, 8, 11, 9, 10, 12, 13, -1};
    for (int type = 0; type <= 16; type++) EXPECT_EQ(WorldMapLegendGroup(type), groups[type]) << type;
    EXPECT_EQ(WorldMapLegendGroup(-1), -1);
    EXPECT_STREQ(WorldMapGroupPrefix(13), "SHOWCASEINDICATOR_");
    // A category without indicators of its own has no prefix, so callers have to expect null.
    EXPECT_EQ(WorldMapGroupPrefix(15), nullptr);
    EXPECT_EQ(WorldMapLegendLabel(8), 0x2E37E28Bu);
    EXPECT_EQ(WorldMapLegendLabel(16), FEHashUpper("ERROR"));
}

TEST_F(InGameWorldMap, ShownMarkersGetOneRowPerCategoryNewestFirstWithRowOneCurrent)
{
    // The first drag race opens row 1 and the sprint row 2, while the second drag race joins row
    // 1. New rows go in at the head of the list, so it reads row 2, then row 1.
    Markers({{CAREER_RACE_DRAG, 500, 500, 1}, {CAREER_RACE_SPRINT, 400, 400, 0}, {CAREER_RACE_DRAG, 600, 600, 0}});
    InGameWorldMapScreen screen(&Data);
    const std::vector<const FilterToggler *> rows = RowsOf(screen);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Row, 2);
    EXPECT_EQ(rows[0]->Category, 4) << "sprint";
    EXPECT_EQ(rows[1]->Row, 1);
    EXPECT_EQ(rows[1]->Category, 1) << "drag";
    // The current row is the one numbered 1, although it stands last in the list.
    EXPECT_EQ(screen.CurrentRow, rows[1]);
    EXPECT_TRUE(FEngIsObjectVisible(Named("DATA_A_%d", 1)));
    EXPECT_TRUE(FEngIsObjectVisible(Named("DATA_D_%d", 1))) << "the sponsor race's row";
    EXPECT_FALSE(FEngIsObjectVisible(Named("DATA_D_%d", 2)));
    EXPECT_FALSE(FEngIsObjectVisible(Named("DATA_A_%d", 3)));
    EXPECT_EQ(Named("DATA_C_%d", 2)->LabelHash, 0xBA613729u);
    // Two drag indicators numbered from 1, the sponsor race's with the sponsor texture.
    EXPECT_EQ(Node(screen, 0)->Element->Object, Named("DRAGEVENTINDICATOR_%d", 1));
    // Numbers run within a category: the sprint in between is node 1 and does not use up a drag
    // number.
    EXPECT_EQ(Node(screen, 2)->Element->Object, Named("DRAGEVENTINDICATOR_%d", 2));
    EXPECT_EQ(FEngGetTextureHash(Named("DRAGEVENTINDICATOR_%d", 1)), WORLD_MAP_SPONSOR_TEXTURE);
    EXPECT_EQ(screen.Map->Selected, Node(screen, 0)) << "no target: the first marker";
}

// League races stand on the map as "URLEVENTINDICATOR_" objects while their legend row takes the
// texture and colour of the group icon "HRLEVENTINDICATOR_1"; the other groups' icon is their
// first indicator.
TEST_F(InGameWorldMap, LeagueRacesUseTheirIndicatorsOnTheMapAndTheirGroupIconInTheLegend)
{
    Markers({{CAREER_RACE_CIRCUIT, 500, 500, 0}, {CAREER_RACE_DRAG, 400, 400, 0}});
    // Markers has just written the regular class, so this has to come after it and before the
    // screen reads the event.
    Events[0].EventClass = CAREER_EVENT_ZEZ;
    FEObject *groupIcon = Named("HRLEVENTINDICATOR_%d", 1);
    ASSERT_NE(groupIcon, nullptr);
    ASSERT_NE(Named("URLEVENTINDICATOR_%d", 1), nullptr);
    // Two different colours show which object each legend row copied its icon from.
    FEngSetObjectColor(groupIcon, 0xFF123456u);
    FEngSetObjectColor(Named("DRAGEVENTINDICATOR_%d", 1), 0xFF654321u);
    InGameWorldMapScreen screen(&Data);
    EXPECT_EQ(Node(screen, 0)->Element->Object, Named("URLEVENTINDICATOR_%d", 1));
    const std::vector<const FilterToggler *> rows = RowsOf(screen);
    ASSERT_EQ(rows.size(), 2u);
    // The class decides here: the race kind is still a circuit, which would otherwise be category
    // 0.
    EXPECT_EQ(rows[1]->Category, 5);
    EXPECT_EQ(FEngGetObjectARGB(Named("DATA_B_%d", 1)), 0xFF123456u) << "the league row's icon";
    EXPECT_EQ(FEngGetObjectARGB(Named("DATA_B_%d", 2)), 0xFF654321u) << "the drag row's icon";
}

TEST_F(InGameWorldMap, HidingACategoryHidesItsIndicatorsDimsItsRowAndDropsItsSelection)
{
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}, {CAREER_RACE_SPRINT, 400, 400, 0}});
    InGameWorldMapScreen screen(&Data);
    FEObject *drag = Named("DRAGEVENTINDICATOR_%d", 1), *sprint = Named("SPRINTEVENTINDICATOR_%d", 1);
    ASSERT_TRUE(FEngIsObjectVisible(drag));
    ASSERT_EQ(screen.Map->Selected, Node(screen, 0));
    // The button switches the category of the current row, which is row 1 on a new screen.
    screen.NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr); // row 1: drag
    // The message changes the filter; the tick then places the indicators again by it.
    screen.NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
    EXPECT_EQ(TheCareerSaveData.StageFlags[1], 0);
    EXPECT_FALSE(FEngIsObjectVisible(drag));
    EXPECT_TRUE(FEngIsObjectVisible(sprint));
    // The top byte of the colour is its opacity: 0x3C, or 60 of 255, for a hidden category and
    // 0xFF for a shown one.
    EXPECT_EQ(FEngGetObjectARGB(Named("DATA_B_%d", 1)) >> 24, 0x3Cu) << "the icon is dimmed";
    EXPECT_EQ(FEngGetTextureHash(Named("DATA_A_%d", 1)), WORLD_MAP_SPONSOR_TEXTURE) << "unticked";
    // The selected marker was a drag race. The selection does not move on to the sprint, and the
    // pulse that marks it goes away too.
    EXPECT_EQ(screen.Map->Selected, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(screen.Map->Pulse));
    // Shown again: the first marker of the category is selected.
    screen.NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    screen.NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
    EXPECT_TRUE(FEngIsObjectVisible(drag));
    EXPECT_EQ(FEngGetObjectARGB(Named("DATA_B_%d", 1)) >> 24, 0xFFu);
    EXPECT_EQ(screen.Map->Selected, Node(screen, 0));
}

TEST_F(InGameWorldMap, TheShowcaseCategoryWritesThreeFilterFlags)
{
    const struct
    {
        // Flags are counted by icon type, not by category: category 6 is icon type 7 and category
        // 12 is type 14. The showcase category gathers types 15, 6 and 8, so hiding it has to
        // clear all three.
        int Category;
        std::vector<int> Flags;
    } cases[] = {{13, {15, 6, 8}}, {6, {7}}, {0, {0}}, {12, {14}}};
    for (const auto &c : cases)
    {
        // Set to 1 again for each case, so the count below sees only what this category cleared.
        std::memset(TheCareerSaveData.StageFlags, 1, sizeof(TheCareerSaveData.StageFlags));
        WorldMapSetCategoryShown(c.Category, false);
        int cleared = 0;
        for (uint8_t f : TheCareerSaveData.StageFlags) cleared += f == 0 ? 1 : 0;
        // The count proves that no flag outside the list was touched.
        EXPECT_EQ(cleared, (int)c.Flags.size()) << c.Category;
        for (int f : c.Flags) EXPECT_EQ(TheCareerSaveData.StageFlags[f], 0) << c.Category << " flag " << f;
        EXPECT_FALSE(WorldMapCategoryShown(c.Category));
    }
    std::memset(TheCareerSaveData.StageFlags, 0, sizeof(TheCareerSaveData.StageFlags));
    EXPECT_TRUE(WorldMapCategoryShown(WORLD_MAP_CATEGORY_OPPONENT)) << "opponents ignore the filter";
    EXPECT_TRUE(WorldMapCategoryShown(WORLD_MAP_CATEGORY_PLAYER));
}

TEST_F(InGameWorldMap, CarsIgnoreTheFilterAndTurnWithTheirCarsWhileMarkersKeepRotationZero)
{
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}});
    // Hides every category before the screen is built, so whatever still shows does not obey the
    // filter.
    std::memset(TheCareerSaveData.StageFlags, 0, sizeof(TheCareerSaveData.StageFlags));
    InGameWorldMapScreen screen(&Data);
    // The heading goes in as radians and Rotation comes out in degrees: 1.5707964 is 90 and
    // 3.1415927 is 180. The check allows one degree for rounding.
    WorldMapElement *opponent =
        screen.Map->AddElement(WORLD_MAP_CATEGORY_OPPONENT, Named("AIRACERINDICATOR_%d", 1), 300, 300, 1.5707964f);
    WorldMapElement *player = screen.Map->AddElement(WORLD_MAP_CATEGORY_PLAYER, FEngFindObject(kPackage, WORLD_MAP_PLAYER),
                                                     700, 700, 3.1415927f);
    // Elements added by hand are only placed, shown and turned by an update.
    screen.Map->Update();
    EXPECT_TRUE(FEngIsObjectVisible(opponent->Object));
    EXPECT_TRUE(FEngIsObjectVisible(player->Object));
    EXPECT_FALSE(FEngIsObjectVisible(Node(screen, 0)->Element->Object));
    EXPECT_NEAR(opponent->Rotation, 90, 1) << "a quarter turn";
    EXPECT_NEAR(player->Rotation, 180, 1);
    EXPECT_EQ(Node(screen, 0)->Element->Rotation, 0);
    EXPECT_EQ(Node(screen, 0)->Element->Heading, 0.0f);
}

TEST_F(InGameWorldMap, ZoomTogglesTwoViewsEarlyAndCyclesSixLate)
{
    // Stages 0 and 1 have two views, stage 3 has four, and stages 5 to 7 have six. Zooming in
    // counts up and wraps to 0, zooming out counts down and wraps to the last view. The outward
    // steps carry on from where the inward ones ended: at stage 3 that is view 0, so the first
    // step out gives 3.
    const struct
    {
        int Stage;
        std::vector<int> InViews, OutViews;
    } cases[] = {{0, {1, 0, 1}, {0, 1, 0}},
                 {1, {1, 0, 1}, {0, 1, 0}},
                 {3, {1, 2, 3, 0}, {3, 2, 1, 0}},
                 {5, {1, 2, 3, 4, 5, 0}, {5, 4, 3, 2, 1, 0}},
                 {6, {1, 2, 3, 4, 5, 0}, {5, 4, 3, 2, 1, 0}},
                 {7, {1, 2, 3, 4, 5, 0}, {5, 4, 3, 2, 1, 0}}};
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}});
    for (const auto &c : cases)
    {
        TheCareerSaveData.CurrentStage = c.Stage;
        // A new screen for each stage, so the view starts at 0 again.
        InGameWorldMapScreen screen(&Data);
        for (size_t i = 0; i < c.InViews.size(); i++)
        {
            screen.NotificationMessage(FE_PAD_RTRIGGER, nullptr, 1, nullptr);
            EXPECT_EQ(screen.Map->View, c.InViews[i]) << "stage " << c.Stage << " in " << i;
        }
        for (size_t i = 0; i < c.OutViews.size(); i++)
        {
            screen.NotificationMessage(FE_PAD_LTRIGGER, nullptr, 1, nullptr);
            EXPECT_EQ(screen.Map->View, c.OutViews[i]) << "stage " << c.Stage << " out " << i;
        }
    }
}

TEST_F(InGameWorldMap, IndicatorsOnTheBorderAreHiddenAndZoomedInOnesAreLarger)
{
    // The map's left edge is world x 0; the zoomed view shows map units 147 .. 370.
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}, {CAREER_RACE_SPRINT, 0, 500, 0}, {CAREER_RACE_CIRCUIT, 100, 500, 0}});
    InGameWorldMapScreen screen(&Data);
    // The nodes follow the order of the specs: the middle of the map, its left edge, and a point a
    // tenth of the way in.
    const WorldMapElement *centre = Node(screen, 0)->Element, *border = Node(screen, 1)->Element,
                          *west = Node(screen, 2)->Element;
    float w = 0, h = 0;
    EXPECT_TRUE(FEngIsObjectVisible(centre->Object));
    EXPECT_FALSE(FEngIsObjectVisible(border->Object)) << "on the image's edge";
    EXPECT_TRUE(FEngIsObjectVisible(west->Object));
    FEngGetObjectSize(centre->Object, &w, &h);
    // Indicators measure 11 by 11 units in the full view and 15 by 15 in the zoomed one.
    EXPECT_EQ(w, 11.0f);
    EXPECT_EQ(h, 11.0f);
    // One step in leads to view 1, where the marker in the middle stays visible and the western
    // one falls outside.
    screen.NotificationMessage(FE_PAD_RTRIGGER, nullptr, 1, nullptr);
    FEngGetObjectSize(centre->Object, &w, &h);
    EXPECT_EQ(w, 15.0f);
    EXPECT_EQ(h, 15.0f);
    EXPECT_FALSE(FEngIsObjectVisible(west->Object)) << "outside the zoomed view";
    EXPECT_TRUE(FEngIsObjectVisible(centre->Object));
}

// The frame's tick places the indicators again only when the placement would change: the filter
// or the image's place; otherwise nothing is touched.
TEST_F(InGameWorldMap, ATickPlacesTheIndicatorsAgainOnlyWhenTheFilterOrTheImageChanged)
{
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}});
    InGameWorldMapScreen screen(&Data);
    FEObject *image = screen.Map->Image;
    ASSERT_NE(image, nullptr);
    FEObject *drag = Node(screen, 0)->Element->Object;
    ASSERT_NE(drag, nullptr);
    // Whether the tick placed the map anew (it marks the image's texture window changed).
    auto tickPlaces = [&] {
        // Cleared just before the tick, so the flag can only be set afterwards if the tick placed
        // the map.
        image->Flags &= ~FE_OBJ_DIRTY;
        screen.NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
        return (image->Flags & FE_OBJ_DIRTY) != 0;
    };
    // Building the screen has already placed everything, so the first tick finds nothing to do.
    EXPECT_FALSE(tickPlaces()) << "nothing changed";
    // Changes the filter behind the screen's back; the tick has to notice it without any message.
    WorldMapSetCategoryShown(1, false);
    EXPECT_TRUE(tickPlaces()) << "the drag category hidden";
    EXPECT_FALSE(FEngIsObjectVisible(drag));
    // The change was taken in by the tick before, so it does not cause a second placement.
    EXPECT_FALSE(tickPlaces());
    WorldMapSetCategoryShown(1, true);
    EXPECT_TRUE(tickPlaces());
    EXPECT_TRUE(FEngIsObjectVisible(drag));
    float x0 = 0, y0 = 0, cx = 0, cy = 0;
    FEngGetObjectCenter(drag, &x0, &y0);
    FEngGetObjectCenter(image, &cx, &cy);
    // Moves the image 20 units to the right. An indicator's place is worked out from the image's,
    // so it must move by the same amount and keep its height.
    FEngSetObjectCenter(image, cx + 20.0f, cy);
    EXPECT_TRUE(tickPlaces()) << "the image moved";
    float x1 = 0, y1 = 0;
    FEngGetObjectCenter(drag, &x1, &y1);
    EXPECT_FLOAT_EQ(x1, x0 + 20.0f) << "the indicator moves with the image";
    EXPECT_FLOAT_EQ(y1, y0);
}

// The help bar offers clearing the destination only while there is one.
TEST_F(InGameWorldMap, TheHelpBarOffersClearingTheTargetOnlyWhileThereIsOne)
{
    // The help bar is a package of its own, so its data is registered here in addition to the
    // map's.
    ChunkWriter w;
    AddDemoFrontEndExtras(w);
    AddDemoFrontEndLibrary(w);
    AddDemoFrontEndPackage(w, GetHelpBarPackageName());
    Files.Register(w);
    // The widget screens have to be known before the push, so that the package gets the screen
    // that holds the navigation bar.
    RegisterWidgetScreens();
    ASSERT_TRUE(FEngPushPackage(GetHelpBarPackageName(), nullptr, 1, nullptr));
    // Lets the front end run a few frames before the bar is asked for.
    for (int i = 0; i < 3; i++) gFEngine->Update(20, false);
    PCNavigationBar *bar = GetNavigationBar();
    ASSERT_NE(bar, nullptr);
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}});
    // The case without a target has to come first, because a target once set stays for the rest of
    // the test.
    for (bool target : {false, true})
    {
        if (target) SetTarget(TheCareerSaveData.Markers[0]);
        // The screen tells the bar what to offer while it is being built, so each case needs its
        // own screen.
        InGameWorldMapScreen screen(&Data);
        EXPECT_EQ(bar->Mask, target ? 0x20000000u : 0x10000000u) << (target ? "a target" : "no target");
    }
    // Registrations are global and would otherwise reach the next test.
    FEScreenClearRegistrations();
}

TEST_F(InGameWorldMap, LeftAndRightStepTheSelectionOnlyWithoutATarget)
{
    // The drag category holds markers 0 and 2, with a sprint between them that stepping has to
    // skip.
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}, {CAREER_RACE_SPRINT, 400, 400, 0}, {CAREER_RACE_DRAG, 600, 600, 0}});
    {
        InGameWorldMapScreen screen(&Data);
        ASSERT_EQ(screen.Map->Selected, Node(screen, 0));
        screen.NotificationMessage(FE_PAD_LEFT, nullptr, 1, nullptr);
        EXPECT_EQ(screen.Map->Selected, Node(screen, 2)) << "the next drag marker";
        screen.NotificationMessage(FE_PAD_LEFT, nullptr, 1, nullptr);
        EXPECT_EQ(screen.Map->Selected, Node(screen, 0)) << "wrapping at the end";
        screen.NotificationMessage(FE_PAD_RIGHT, nullptr, 1, nullptr);
        // From the first drag marker a step back wraps to the last. With only two markers both
        // directions lead to the same one.
        EXPECT_EQ(screen.Map->Selected, Node(screen, 2)) << "right walks back, wrapping";
    }
    // Set between the two screens, because a screen looks for the target's marker when it is
    // built.
    SetTarget(TheCareerSaveData.Markers[1]);
    InGameWorldMapScreen screen(&Data);
    // The target wins over the first marker, even though it lies outside the category of row 1.
    ASSERT_EQ(screen.Map->Selected, Node(screen, 1)) << "the target's marker";
    for (uint32_t m : {(uint32_t)FE_PAD_LEFT, (uint32_t)FE_PAD_RIGHT})
    {
        screen.NotificationMessage(m, nullptr, 1, nullptr);
        // While there is a target the selection is tied to its marker, so both keys leave it
        // alone.
        EXPECT_EQ(screen.Map->Selected, Node(screen, 1));
    }
    // The destination key shows the one-button note; its button clears the target.
    screen.NotificationMessage(WORLD_MAP_SET_DESTINATION, nullptr, 1, nullptr);
    EXPECT_EQ(screen.DialogOpen, 1);
    // Sent here directly, as the note's button would send it. It closes the note and ends the
    // navigation, not just the display of it.
    screen.NotificationMessage(WORLD_MAP_TARGET_CLEARED, nullptr, 1, nullptr);
    EXPECT_EQ(screen.DialogOpen, 0);
    EXPECT_EQ(TheNavigationTarget.GetStatus(), NAV_STATUS_INACTIVE);
}

TEST_F(InGameWorldMap, AcceptingTheDestinationTargetsTheSelectedMarkerAndLeaves)
{
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}, {CAREER_RACE_SPRINT, 400, 400, 0}});
    gNavigationPlannerLinks.GetState = [] { return 1; };
    InGameWorldMapScreen screen(&Data);
    // Changing the row also changes the selection, to the first marker of the new row's category.
    screen.NotificationMessage(FE_PAD_DOWN, nullptr, 1, nullptr); // row 2: sprint
    ASSERT_EQ(screen.Map->Selected, Node(screen, 1));
    // Only opens the question; the target is set when the answer arrives below.
    screen.NotificationMessage(WORLD_MAP_SET_DESTINATION, nullptr, 1, nullptr);
    EXPECT_EQ(screen.DialogOpen, 1);
    screen.NotificationMessage(WORLD_MAP_DESTINATION_SET, nullptr, 1, nullptr);
    EXPECT_EQ(TheNavigationTarget.Key, TheCareerSaveData.Markers[1].GetKey());
    // Accepting asks for the map to close, and the dialog counts as closed as well.
    EXPECT_EQ(screen.ExitRequested, 1);
    EXPECT_EQ(screen.DialogOpen, 0);
}

TEST_F(InGameWorldMap, UpAndDownWrapOverTheRows)
{
    Markers({{CAREER_RACE_DRAG, 500, 500, 0}, {CAREER_RACE_SPRINT, 400, 400, 0}, {CAREER_RACE_CIRCUIT, 450, 450, 0}});
    InGameWorldMapScreen screen(&Data);
    // Starting from row 1, up wraps to 3 and goes on to 2; down then gives 3, wraps to 1 and goes
    // on to 2.
    const struct
    {
        uint32_t Message;
        int Row;
    } steps[] = {{FE_PAD_UP, 3}, {FE_PAD_UP, 2}, {FE_PAD_DOWN, 3}, {FE_PAD_DOWN, 1}, {FE_PAD_DOWN, 2}};
    for (const auto &s : steps)
    {
        screen.NotificationMessage(s.Message, nullptr, 1, nullptr);
        // Has to hold before the row's number is read through the pointer.
        ASSERT_NE(screen.CurrentRow, nullptr);
        EXPECT_EQ(screen.CurrentRow->Row, s.Row);
    }
}

TEST_F(InGameWorldMap, NoShownMarkerGivesNoRows)
{
    // Built without a call to Markers, so the save data holds no marker at all.
    InGameWorldMapScreen screen(&Data);
    EXPECT_TRUE(screen.Rows.IsEmpty());
    EXPECT_EQ(screen.CurrentRow, nullptr);
    EXPECT_EQ(screen.Map->Selected, nullptr);
    // Every legend row the package has must be hidden, in all four of its columns.
    for (int row = 1; row <= WORLD_MAP_LEGEND_ROWS; row++)
        for (const char *format : {"DATA_A_%d", "DATA_B_%d", "DATA_C_%d", "DATA_D_%d"})
            EXPECT_FALSE(FEngIsObjectVisible(Named(format, row))) << format << row;
    // With no current row and no selection, these messages must do nothing and must not follow a
    // null pointer.
    screen.NotificationMessage(FE_PAD_UP, nullptr, 1, nullptr);
    screen.NotificationMessage(FE_PAD_LEFT, nullptr, 1, nullptr);
    screen.NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    EXPECT_EQ(screen.Map->Selected, nullptr);
}

} // namespace
