// The paint screen's swatches: the places of a group that become swatches (with gaps for locked
// paints), the swatch colour with its display overrides, the GLOSS / METAL switch, the cursor's
// moves in grids of one and of several rows, and the swatch objects of a package.
#include "customization/paint/PaintSwatches.h"

#include "cars/tests/CarTestData.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

namespace
{

// A test car type's paints: `gloss` of the GLOSS group and `metal` of METAL, interleaved so that
// the group filter matters; each paint's RED is its place within its group.
class PaintSwatches : public ::testing::Test
{
  protected:
    void Load(int gloss, int metal)
    {
        AddTestCarData(Writer);
        for (int i = 0; i < gloss || i < metal; i++)
        {
            if (i < gloss)
                Writer.AddPart(Paint("SW_GLOSS_%d", i, "GLOSS"));
            if (i < metal)
                Writer.AddPart(Paint("SW_METAL_%d", i, "METAL"));
        }
        Data = new LoadedCarData(Writer);
        for (int i = 0; i < gloss || i < metal; i++)
        {
            if (i < gloss)
                Paints.push_back(Find("SW_GLOSS_%d", i));
            if (i < metal)
                Paints.push_back(Find("SW_METAL_%d", i));
        }
    }
    void TearDown() override
    {
        delete Data;
        ResetCarPartDatabase();
    }
    static CarPartDesc Paint(const char *format, int i, const char *group)
    {
        char name[32];
        std::snprintf(name, sizeof(name), format, i);
        CarPartDesc d = TestPaint("COUPE", name, 0, (uint32_t)i, 10, 20, 0);
        d.Attributes.push_back({CARPART_ATTRIB_BASE_NAME, bStringHash(group), ""});
        return d;
    }
    static const CarPart *Find(const char *format, int i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), format, i);
        return TheCarPartDatabase.FindPartByCarTypeKey(bStringHash("COUPE"), CARPART_TYPE_PAINT, bStringHash(name),
                                                       nullptr, -1);
    }
    // The RED of each pick: its place within the group.
    std::vector<int> Places(uint32_t group, bool (*available)(const CarPart *)) const
    {
        const CarPart *picks[PAINT_SWATCH_PICKS_MAX] = {};
        const int n = PickPaintSwatches(Paints.data(), (int)Paints.size(), group, available, picks);
        std::vector<int> places;
        for (int i = 0; i < n; i++)
            places.push_back((int)picks[i]->GetAttribute(bStringHash("RED"), 0));
        return places;
    }

    CarDataWriter Writer;
    LoadedCarData *Data = nullptr;
    std::vector<const CarPart *> Paints;
};

inline std::set<int> gLocked;
bool Unlocked(const CarPart *paint)
{
    return gLocked.count((int)paint->GetAttribute(bStringHash("RED"), 0)) == 0;
}

TEST_F(PaintSwatches, GlossAndOtherGroupsTakeTheirPlaces)
{
    Load(42, 26);
    ASSERT_NE(Paints.front(), nullptr);
    EXPECT_EQ(Places(bStringHash("GLOSS"), nullptr), (std::vector<int>{3, 8, 33, 35, 41}));
    EXPECT_EQ(Places(bStringHash("METAL"), nullptr), (std::vector<int>{5, 13, 25}));
    EXPECT_TRUE(Places(bStringHash("PEARL"), nullptr).empty());
}

TEST_F(PaintSwatches, FewerThanFourGlossPaintsGiveNoSwatch)
{
    Load(3, 6);
    EXPECT_TRUE(Places(bStringHash("GLOSS"), nullptr).empty());
    Paints.clear();
    TearDown();
    Load(4, 6);
    EXPECT_EQ(Places(bStringHash("GLOSS"), nullptr), (std::vector<int>{3}));
    EXPECT_EQ(Places(bStringHash("METAL"), nullptr), (std::vector<int>{5}));
}

TEST_F(PaintSwatches, ALockedPickLeavesAGap)
{
    Load(42, 26);
    gLocked = {8, 35, 13};
    EXPECT_EQ(Places(bStringHash("GLOSS"), Unlocked), (std::vector<int>{3, 33, 41}));
    EXPECT_EQ(Places(bStringHash("METAL"), Unlocked), (std::vector<int>{5, 25}));
    gLocked.clear();
}

TEST_F(PaintSwatches, SwatchColourPrefersTheDisplayColour)
{
    AddTestCarData(Writer);
    CarPartDesc shown = Paint("SW_DISP_%d", 0, "GLOSS");
    shown.Attributes[0].Value = 200;
    shown.Attributes.push_back({bStringHash("DISPGREEN"), 99, ""});
    Writer.AddPart(shown);
    Data = new LoadedCarData(Writer);
    const CarPart *paint = Find("SW_DISP_%d", 0);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(GetPaintSwatchColour(paint), 0xFFC86314u); // red 200, display green 99, blue 20
    EXPECT_EQ(GetPaintSwatchColour(nullptr), 0xFF000000u);
}

TEST(PaintGroups, TriggersSwapGlossAndMetalOnly)
{
    EXPECT_EQ(SwitchPaintGroup(bStringHash("GLOSS")), bStringHash("METAL"));
    EXPECT_EQ(SwitchPaintGroup(bStringHash("METAL")), bStringHash("GLOSS"));
    EXPECT_EQ(SwitchPaintGroup(bStringHash("PEARL")), bStringHash("PEARL"));
    EXPECT_TRUE(IsBodyPaintGroup(bStringHash("PEARL")));
    EXPECT_FALSE(IsBodyPaintGroup(bStringHash("RIM")));
}

struct MoveCase
{
    int Place, Count, Columns;
    PaintSwatchMove Move;
    int Expected;
};

TEST(PaintSwatchGrid, Moves)
{
    const MoveCase cases[] = {
        // One row of five, 20 wide: left and right wrap, up and down do nothing.
        {0, 5, 20, PAINT_SWATCH_LEFT, 4},
        {4, 5, 20, PAINT_SWATCH_RIGHT, 0},
        {2, 5, 20, PAINT_SWATCH_RIGHT, 3},
        {2, 5, 20, PAINT_SWATCH_UP, 2},
        {2, 5, 20, PAINT_SWATCH_DOWN, 2},
        // 47 swatches 20 wide: rows 0-19, 20-39 and a short row 40-46.
        {20, 47, 20, PAINT_SWATCH_LEFT, 39},
        {40, 47, 20, PAINT_SWATCH_LEFT, 46},
        {39, 47, 20, PAINT_SWATCH_RIGHT, 20},
        {46, 47, 20, PAINT_SWATCH_RIGHT, 40},
        {25, 47, 20, PAINT_SWATCH_UP, 5},
        {3, 47, 20, PAINT_SWATCH_UP, 43},  // the bottom row has column 3
        {15, 47, 20, PAINT_SWATCH_UP, 35}, // it has no column 15: the row above it
        {5, 47, 20, PAINT_SWATCH_DOWN, 25},
        {25, 47, 20, PAINT_SWATCH_DOWN, 5}, // from the last full row to the top
        {44, 47, 20, PAINT_SWATCH_DOWN, 4},
        // Three full rows.
        {45, 60, 20, PAINT_SWATCH_DOWN, 5},
        {25, 60, 20, PAINT_SWATCH_DOWN, 45},
        {7, 60, 20, PAINT_SWATCH_UP, 47},
        // Outside the grid, or no grid: no move.
        {7, 5, 20, PAINT_SWATCH_LEFT, 7},
        {0, 0, 20, PAINT_SWATCH_RIGHT, 0},
    };
    for (const MoveCase &c : cases)
        EXPECT_EQ(MovePaintSwatch(c.Place, c.Count, c.Columns, c.Move), c.Expected)
            << c.Place << " of " << c.Count << " move " << (int)c.Move;
}

TEST(PaintSwatchObjectsTest, ShowsTheColouredAndHidesTheRest)
{
    InitFrontEndEngine();
    {
        FEngLoadedPackage package("UI_Paint.fng");
        for (int i = 1; i <= PAINT_SWATCH_OBJECTS; i++)
        {
            char name[24];
            std::snprintf(name, sizeof(name), "PAINT_SWATCH_%d", i);
            package.Image(name);
        }
        ASSERT_NE(package.Load(), nullptr);
        PaintSwatchObjects swatches;
        swatches.Find("UI_Paint.fng");
        const uint32_t colours[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
        EXPECT_EQ(swatches.Show(colours, 3), 3);
        EXPECT_EQ(FEngGetObjectARGB(swatches.Get(1)), 0xFF405060u);
        EXPECT_TRUE(FEngIsObjectVisible(swatches.Get(2)));
        EXPECT_FALSE(FEngIsObjectVisible(swatches.Objects[3]));
        EXPECT_FALSE(FEngIsObjectVisible(swatches.Objects[59]));
        EXPECT_EQ(swatches.Get(3), nullptr);
        EXPECT_EQ(swatches.Show(colours, 0), 0);
        EXPECT_FALSE(FEngIsObjectVisible(swatches.Objects[0]));
    }
    ShutdownFrontEndEngine();
}

} // namespace
