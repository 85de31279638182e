// The precull script: records of the current region set and clear grid cells.
#include "base/files/tests/TestDataFolder.h"
#include "tools/TrackDataWriter.h"
#include "world/sections/PrecullScript.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

namespace
{
// Runs generated script text for a track whose region is DEMO and checks the bits left in the
// global PrecullGrid. Run feeds the text straight to the interpreter, while the last test goes
// through LoadPrecullScript and a file on disk. The grid outlives each test, so every test starts
// with a run that clears it.
class PrecullScriptTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Track = MakeTrackInfo(1201, "DEMO", "", 0);
        CurrentTrackInfo = &Track;
    }
    // The global points into this fixture, so it is dropped before Track is destroyed.
    void TearDown() override { CurrentTrackInfo = nullptr; }
    void Run(const std::vector<PrecullRecordDesc> &records, bool clear = true)
    {
        const std::string text = BuildPrecullScript(records);
        RunPrecullScriptText("test", text.c_str(), clear);
    }
    TrackInfo Track;
};

TEST_F(PrecullScriptTest, RecordsOfAnotherRegionChangeNothing)
{
    Run({{"OTHR", true, bVector3(100.0f, 100.0f, 0.0f)}});
    for (uint8_t b : PrecullGrid)
        ASSERT_EQ(b, 0);
    Run({{"DEMO", true, bVector3(100.0f, 100.0f, 0.0f)}});
    EXPECT_TRUE(IsPrecullCellSet(100.0f, 100.0f));
    // Cell (3, 3): byte 3 x 16 + 0, bit 3.
    EXPECT_EQ(PrecullGrid[48], 0x08);
}

TEST_F(PrecullScriptTest, SetThenClearLeavesTheCellClearAndCellsWrapEvery4096)
{
    // Cells are 32 units wide: 250 and 255 both fall in cell 7, 300 and 310 both in cell 9, so the
    // second record clears the bit the first one set.
    Run({{"DEMO", true, bVector3(250.0f, 300.0f, 0.0f)}, {"DEMO", false, bVector3(255.0f, 310.0f, 0.0f)}});
    EXPECT_FALSE(IsPrecullCellSet(250.0f, 300.0f));
    Run({{"DEMO", true, bVector3(250.0f, 300.0f, 0.0f)}});
    EXPECT_TRUE(IsPrecullCellSet(250.0f + 4096.0f, 300.0f - 4096.0f));
    EXPECT_FALSE(IsPrecullCellSet(250.0f + 32.0f, 300.0f));
    // Without clearing first, earlier marks stay.
    Run({{"DEMO", true, bVector3(1000.0f, 1000.0f, 0.0f)}}, false);
    EXPECT_TRUE(IsPrecullCellSet(250.0f, 300.0f));
    EXPECT_TRUE(IsPrecullCellSet(1000.0f, 1000.0f));
}

TEST_F(PrecullScriptTest, UnknownActionsAndShortRecordsChangeNothing)
{
    // The first record has an unknown action, the second ends before its coordinates.
    RunPrecullScriptText("test", "PRECULL: DEMO 0 FLIP 0 100 100 0\nPRECULL: DEMO 0 SET\n", true);
    for (uint8_t b : PrecullGrid)
        ASSERT_EQ(b, 0);
}

TEST_F(PrecullScriptTest, AMissingFileLeavesTheClearedGrid)
{
    TestDataFolder folder;
    ASSERT_TRUE(folder.Create("precull"));
    // Marks a cell first, so the zero check below proves that loading without a file still clears
    // the grid.
    Run({{"DEMO", true, bVector3(100.0f, 100.0f, 0.0f)}});
    LoadPrecullScript();
    for (uint8_t b : PrecullGrid)
        ASSERT_EQ(b, 0);
    const std::string text = BuildPrecullScript({{"DEMO", true, bVector3(64.0f, 32.0f, 0.0f)}});
    ASSERT_TRUE(folder.Write("TRACKS\\PrecullScript.txt", text.data(), text.size()));
    LoadPrecullScript();
    EXPECT_TRUE(IsPrecullCellSet(64.0f, 32.0f));
}
}  // namespace
