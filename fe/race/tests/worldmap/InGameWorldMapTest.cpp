// The in-game world map: one legend row and filter per group of the shown markers, icon types 6, 8
// and 15 sharing group 13, the first filter current; no shown marker gives no row and no filter.
#include "base/StringHash.h"
#include "fe/career/CareerWorldMap.h"
#include "fe/race/worldmap/InGameWorldMapScreen.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestData.h"
#include "tools/DemoHudData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{

const char *const kPackage = "UI_InGame_WorldMap.fng";

class InGameWorldMap : public ::testing::Test
{
  protected:
    FEngTestFiles Files;
    FEScreenCreateData Data{kPackage, nullptr, 0, 0, nullptr};

    void SetUp() override
    {
        InitFrontEndEngine();
        Files.Add(DemoInGameWorldMapPackage(kPackage));
        ASSERT_TRUE(FEngPushPackage(kPackage, nullptr, 0, nullptr));
        TheCareerWorldMap = CareerWorldMapState{};
    }
    void TearDown() override
    {
        TheCareerWorldMap = CareerWorldMapState{};
        ShutdownFrontEndEngine();
    }
    void Markers(std::initializer_list<WorldMapLegendMarker> markers)
    {
        TheCareerWorldMap.MarkerCount = 0;
        for (const WorldMapLegendMarker &m : markers) TheCareerWorldMap.Markers[TheCareerWorldMap.MarkerCount++] = m;
    }
    static FEObject *Row(const char *format, int row)
    {
        char name[24];
        std::snprintf(name, sizeof(name), format, row);
        return FEngFindObject(kPackage, FEHashUpper(name));
    }
    static std::vector<const FilterToggler *> FiltersOf(const InGameWorldMapScreen &s)
    {
        std::vector<const FilterToggler *> out;
        for (const bNode *n = s.Filters.GetHead(); n != s.Filters.EndOfList(); n = n->GetNext())
            out.push_back(static_cast<const FilterToggler *>(n));
        return out;
    }
};

WorldMapLegendMarker Shown(int iconType, bool sponsor = false)
{
    return {iconType, 1, 1, (uint8_t)(sponsor ? 1 : 0), 0, 0, 0};
}
WorldMapLegendMarker Hidden(int iconType) { return {iconType, 1, 0, 0, 0, 0, 0}; }

TEST_F(InGameWorldMap, IconTypesMapToTheirLegendGroups)
{
    const int groups[17] = {0, 1, 2, 3, 4, 5, 13, 6, 13, 7, 8, 11, 9, 10, 12, 13, -1};
    for (int type = 0; type <= 16; type++) EXPECT_EQ(WorldMapLegendGroup(type), groups[type]) << type;
    EXPECT_EQ(WorldMapLegendGroup(-1), -1);
    EXPECT_STREQ(WorldMapGroupPrefix(13), "SHOWCASEINDICATOR_");
    EXPECT_EQ(WorldMapGroupPrefix(15), nullptr);
}

TEST_F(InGameWorldMap, ShownMarkersGetOneRowAndFilterPerGroupInOrder)
{
    // Types 6, 8 and 15 share group 13; a hidden marker and a type without a group take no row.
    Markers({Shown(1), Shown(6), Hidden(2), Shown(8), Shown(1, true), Shown(15), Shown(16), Shown(9)});
    InGameWorldMapScreen screen(&Data);
    const std::vector<const FilterToggler *> filters = FiltersOf(screen);
    const struct
    {
        int Group, Markers;
    } expected[] = {{1, 2}, {13, 3}, {7, 1}};
    ASSERT_EQ(filters.size(), 3u);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(filters[i]->Group, expected[i].Group) << i;
        EXPECT_EQ(filters[i]->Row, i + 1);
        EXPECT_EQ(filters[i]->MarkerCount, expected[i].Markers) << i;
        EXPECT_TRUE(FEngIsObjectVisible(Row("DATA_A_%d", i + 1))) << i;
    }
    EXPECT_FALSE(FEngIsObjectVisible(Row("DATA_A_%d", 4)));
    EXPECT_TRUE(FEngIsObjectVisible(Row("DATA_D_%d", 1))) << "the sponsor race's row";
    EXPECT_EQ(Row("DATA_D_%d", 1)->LabelHash, WORLD_MAP_IN_PROGRESS);
    EXPECT_FALSE(FEngIsObjectVisible(Row("DATA_D_%d", 2)));
    EXPECT_EQ(screen.CurrentFilter, filters[0]);
    // The toggles: the two regions, then one per row on its backing, selecting its filter.
    std::vector<const WorldMapToggle *> toggles;
    for (const bNode *n = screen.Toggles.GetHead(); n != screen.Toggles.EndOfList(); n = n->GetNext())
        toggles.push_back(static_cast<const WorldMapToggle *>(n));
    ASSERT_EQ(toggles.size(), 5u);
    EXPECT_EQ(toggles[0]->Region, 3);
    EXPECT_EQ(toggles[1]->Region, 2);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(toggles[2 + i]->Kind, WORLD_MAP_TOGGLE_TRIGGER_TYPE);
        EXPECT_EQ(toggles[2 + i]->Object, Row("ICON_BACKING_%d", i + 1));
        EXPECT_EQ(toggles[2 + i]->Filter, filters[i]);
    }
    screen.NotificationMessage(0, Row("ICON_BACKING_%d", 3), 1, nullptr);
    EXPECT_EQ(screen.CurrentFilter, filters[2]) << "a row's backing selects its filter";
}

TEST_F(InGameWorldMap, NoShownMarkerGivesNoRowsAndNoFilter)
{
    Markers({Hidden(1), Hidden(6), {3, 0, 1, 0, 0}});
    InGameWorldMapScreen screen(&Data);
    EXPECT_TRUE(screen.Filters.IsEmpty());
    EXPECT_EQ(screen.CurrentFilter, nullptr);
    for (int row = 1; row <= WORLD_MAP_LEGEND_ROWS; row++)
        for (const char *format : {"DATA_A_%d", "DATA_B_%d", "DATA_C_%d", "DATA_D_%d"})
            EXPECT_FALSE(FEngIsObjectVisible(Row(format, row))) << format << row;
}

TEST_F(InGameWorldMap, AnEngagedEventShowsEveryMarker)
{
    Markers({Hidden(1), Hidden(10)});
    TheCareerWorldMap.EngageActive = 1;
    InGameWorldMapScreen screen(&Data);
    EXPECT_EQ(FiltersOf(screen).size(), 2u);
}

} // namespace
