/*
 * Checks how an engine's redline and maximum rpm pick a tachometer class, and how that class and a
 * style number become the hashed texture names of the dial. The expected hashes are built from the
 * full names, so a change in a prefix, a scale or the number's padding fails here. The race
 * parameters decide between the normal and the drag dial, and the fixture puts these globals back
 * around each test.
 */
#include "race/coordinator/TachometerTextures.h"

#include "base/StringHash.h"
#include "performance/TuningRecord.h"
#include "race/rules/RaceParameters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// All other tuning fields are zero, so a result can come from these two figures alone.
EngineTuning Engine(float redline, float maximum)
{
    EngineTuning e;
    memset(&e, 0, sizeof(e));
    e.RedlineRpm = redline;
    e.MaxRpm = maximum;
    return e;
}

class TachometerTest : public ::testing::Test
{
  protected:
    void SetUp() override { TheRaceParameters.SetDefaults(); }
    void TearDown() override { TheRaceParameters.SetDefaults(); }
};

TEST_F(TachometerTest, ClassesFollowTheRedlineWithinTheMaximumRpmBands)
{
    const struct
    {
        // The maximum caps what the redline could reach: 9500 with a maximum of 9000 or more would
        // be a top class, but with 8999 it falls to 2 and with 6999 to 6.
        float redline, maximum;
        int tachometerClass;
    } cases[] = {
        {9000, 9500, 0}, {8500, 9000, 1}, {8999, 9000, 1}, {8400, 9000, 2},  {8000, 8500, 2}, {7500, 8000, 3},
        {7400, 8000, 4}, {7000, 7400, 4}, {6500, 7000, 5}, {6400, 7000, 6},  {6000, 6400, 6}, {5999, 6400, 7},
        {5500, 6000, 7}, {9500, 8999, 2}, {9500, 6999, 6}, {0, 0, 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTachometerClass(Engine(c.redline, c.maximum)), c.tachometerClass)
            << c.redline << " / " << c.maximum;
}

TEST_F(TachometerTest, ThirdPersonSetCarriesTheStyleNumber)
{
    TachometerTextureSet set;
    // Filled with nonzero bytes first, so that a zero in the unused field proves it was written.
    memset(&set, 0xAB, sizeof(set));
    // 7200 of 7600 is class 4, with the 8500 lines and the 7000 redline. Style 7 is padded to 07.
    GetTachometerTextures(Engine(7200, 7600), &set, 7);
    EXPECT_EQ(set.fillTexture, bStringHash("TACH_FILL_CUSTOM_07"));
    EXPECT_EQ(set.unusedTexture, 0u) << "cleared";
    EXPECT_EQ(set.rpmDialTexture, bStringHash("3RDPERSON_RPMDIAL_CUSTOM_07"));
    EXPECT_EQ(set.turboLinesTexture, bStringHash("3RDPERSON_TURBOLINES_CUSTOM_07"));
    EXPECT_EQ(set.turboFillTexture, bStringHash("3RDPERSON_TURBOFILL_CUSTOM_07"));
    EXPECT_EQ(set.turboDialTexture, bStringHash("3RDPERSON_TURBODIAL_CUSTOM_07"));
    EXPECT_EQ(set.linesTexture, bStringHash("3RDPERSON_8500LINES_CUSTOM_07")) << "class 4";
    EXPECT_EQ(set.redlineTexture, bStringHash("3RDPERSON_REDLINE_7000")) << "behind the third-person prefix";

    GetTachometerTextures(Engine(5800, 6200), &set, 12);
    EXPECT_EQ(set.linesTexture, bStringHash("3RDPERSON_7500LINES_CUSTOM_12"));
    EXPECT_EQ(set.redlineTexture, bStringHash("3RDPERSON_REDLINE_5500")) << "a redline under 6000 is class 7";
}

TEST_F(TachometerTest, OnlyAOnePlayerDragRaceUsesTheDragDial)
{
    TheRaceParameters.DragRace = 1;
    TheRaceParameters.NumPlayers = 1;
    TachometerTextureSet set;
    // The drag names carry no style number, so the 3 passed here leaves no trace in them.
    GetTachometerTextures(Engine(9200, 9600), &set, 3);
    EXPECT_EQ(set.fillTexture, bStringHash(""));
    EXPECT_EQ(set.linesTexture, bStringHash("DRAG_RPM_10000_LINES"));
    EXPECT_EQ(set.redlineTexture, bStringHash("DRAG_RPM_REDLINES_9000"));
    EXPECT_EQ(set.rpmDialTexture, 0u);
    EXPECT_EQ(set.turboDialTexture, 0u);
    EXPECT_EQ(set.turboFillTexture, 0u);
    EXPECT_EQ(set.turboLinesTexture, 0u);

    // DragRace stays set, so the player count alone brings the normal dial back.
    TheRaceParameters.NumPlayers = 2;
    GetTachometerTextures(Engine(9200, 9600), &set, 3);
    EXPECT_EQ(set.fillTexture, bStringHash("TACH_FILL_CUSTOM_03")) << "two humans race on the normal dial";
    EXPECT_EQ(set.linesTexture, bStringHash("3RDPERSON_10500LINES_CUSTOM_03"));
    EXPECT_EQ(set.redlineTexture, bStringHash("3RDPERSON_REDLINE_9000"));
}

} // namespace
