// The AI's tuning chunk as the demo data writes it: taken and cleared by its
// loaders, refused when short, its skill records read by skill, and the
// catch-up's lookup tables.
#include "ai/AITuning.h"
#include "ai/tests/AITestSupport.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using aitest::TestChunk;

// Checks the tuning loaders and readers against a table written by the tools, so writer and
// readers have to agree on the byte offsets. A test builds a description, turns it into a payload,
// wraps that in a chunk and loads it. The readers then work on the one table in use, which is
// global, so a test that loaded a tuning chunk unloads it at its end and the next starts without a
// table. FloatAt reads the raw bytes to confirm where a value lies, with a copy because the table
// is a plain byte pointer.
float FloatAt(const uint8_t *table, int offset)
{
    float f;
    std::memcpy(&f, table + offset, 4);
    return f;
}

TEST(AITuning, TheTableIsKeptClearedByItsOwnChunkAndRefusedWhenShort)
{
    const std::vector<uint8_t> payload = WriteAITuningPayload(BuildDemoAITuning());
    ASSERT_EQ(payload.size(), 2784u + 20u) << "the table and the opponent candidate list";
    TestChunk tuning(BCHUNK_AI_TUNING, payload);
    TestChunk other(0x3A001, payload);
    // One byte under the table's 2784 is already short. The candidate list behind the table does
    // not count towards that size, since a table without it still loads.
    std::vector<uint8_t> cut(payload.begin(), payload.begin() + 2783);
    TestChunk shortChunk(BCHUNK_AI_TUNING, cut);

    // The loaders answer whether the chunk was theirs: 0 for another id, 1 for their own, even
    // when the payload goes unused.
    EXPECT_EQ(LoadAITuning(other.Chunk()), 0);
    EXPECT_EQ(GetAITuningTable(), nullptr);
    EXPECT_EQ(LoadAITuning(shortChunk.Chunk()), 1) << "taken, so the bundle loads";
    EXPECT_EQ(GetAITuningTable(), nullptr) << "but not used";
    EXPECT_EQ(LoadAITuning(tuning.Chunk()), 1);
    // The table is the chunk's payload itself and not a copy, so the chunk has to stay in memory
    // until it is unloaded.
    EXPECT_EQ(GetAITuningTable(), tuning.Payload());
    EXPECT_EQ(LoadAITuning(shortChunk.Chunk()), 1);
    EXPECT_EQ(GetAITuningTable(), tuning.Payload()) << "a short table does not replace a good one";
    EXPECT_EQ(UnloadAITuning(other.Chunk()), 0);
    EXPECT_EQ(UnloadAITuning(shortChunk.Chunk()), 1);
    EXPECT_EQ(GetAITuningTable(), tuning.Payload()) << "another bundle's chunk leaves the table";
    EXPECT_EQ(UnloadAITuning(tuning.Chunk()), 1);
    EXPECT_EQ(GetAITuningTable(), nullptr);
}

TEST(AITuning, Chunk3A000KeepsItsValuesAndData)
{
    // Two little-endian 16-bit values, then the data: FE FF reads as -2, 05 00 as 5, and the data
    // starts at byte 4.
    const std::vector<uint8_t> payload = {0xFE, 0xFF, 0x05, 0x00, 1, 2, 3, 4};
    TestChunk extra(BCHUNK_AI_3A000, payload);
    TestChunk tuning(BCHUNK_AI_TUNING, payload);
    EXPECT_EQ(LoadAIChunk3A000(tuning.Chunk()), 0);
    EXPECT_EQ(LoadAIChunk3A000(extra.Chunk()), 1);
    EXPECT_EQ(GetAIChunk3A000ValueA(), -2);
    EXPECT_EQ(GetAIChunk3A000ValueB(), 5);
    EXPECT_EQ(GetAIChunk3A000Data(), extra.Payload() + 4);
    EXPECT_EQ(UnloadAIChunk3A000(extra.Chunk()), 1);
    EXPECT_EQ(GetAIChunk3A000Data(), nullptr);
    // Two bytes cannot hold both values, so the chunk is taken, but value A reads 0 and there is
    // no data.
    TestChunk tiny(BCHUNK_AI_3A000, {1, 2});
    EXPECT_EQ(LoadAIChunk3A000(tiny.Chunk()), 1);
    EXPECT_EQ(GetAIChunk3A000ValueA(), 0);
    EXPECT_EQ(GetAIChunk3A000Data(), nullptr);
}

TEST(AITuning, SkillRecordsAreReadBySkillWithNegativeSkillsOnRecordZero)
{
    AITuningDesc desc = BuildDemoAITuning();
    // The value tells the place it was written to, skill * 100 + field, so a read from a wrong
    // record or field shows: field 11 of skill 4 is 411.
    for (int skill = 0; skill < 10; skill++)
        for (int field = 0; field < 26; field++)
            desc.Skills[skill].Fields[field] = (float)(skill * 100 + field);
    TestChunk tuning(BCHUNK_AI_TUNING, WriteAITuningPayload(desc));
    float out[6] = {0};
    EXPECT_FALSE(GetAISkillField(0, 0, out)) << "no table loaded";
    ASSERT_EQ(LoadAITuning(tuning.Chunk()), 1);

    // A record is 26 floats, 104 bytes, and the first lies at 1328, so skill 9 starts at 1328 + 9
    // * 104 = 2264. Negative skills fall back to record 0, while skill 10 is past the end and gets
    // -1.
    EXPECT_EQ(GetAISkillRecordOffset(9), 2264);
    EXPECT_EQ(GetAISkillRecordOffset(0), 1328);
    EXPECT_EQ(GetAISkillRecordOffset(-1), 1328);
    EXPECT_EQ(GetAISkillRecordOffset(-2), 1328);
    EXPECT_EQ(GetAISkillRecordOffset(10), -1);
    ASSERT_TRUE(GetAISkillField(9, 0, out));
    EXPECT_EQ(out[0], 900.0f);
    EXPECT_EQ(FloatAt(GetAITuningTable(), 2264), 900.0f);
    ASSERT_TRUE(GetAISkillField(-1, 14, out));
    EXPECT_EQ(out[0], 14.0f) << "skill -1 reads record 0";
    ASSERT_TRUE(GetAISkillField(-2, 2, out));
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_FALSE(GetAISkillField(10, 0, out));
    EXPECT_FALSE(GetAISkillField(3, 26, out));

    // The physics reads six fields from 11 for skills 0 to 9 only.
    ASSERT_TRUE(GetAISkillFloats(4, 11, 6, out));
    EXPECT_EQ(out[0], 411.0f);
    EXPECT_EQ(out[5], 416.0f);
    const struct
    {
        // Negative skills are refused here, unlike in GetAISkillField, and the whole run has to
        // fit the record: six fields from 21 would reach field 26, one past the last.
        int skill, first, count;
    } refused[] = {{-1, 11, 6}, {10, 11, 6}, {4, 21, 6}, {4, -1, 2}};
    for (const auto &r : refused)
        EXPECT_FALSE(GetAISkillFloats(r.skill, r.first, r.count, out)) << r.skill << " " << r.first;
    EXPECT_EQ(UnloadAITuning(tuning.Chunk()), 1);
}

TEST(AITuning, TheDemoTableLaysItsRegionsAtTheirOffsets)
{
    const AITuningDesc d = BuildDemoAITuning();
    const std::vector<uint8_t> t = WriteAITuningPayload(d);
    // The catch-up graph of skill 9, four laps or more, variant 2 or 3.
    EXPECT_EQ(FloatAt(t.data(), 352 + 176 + 88), d.CatchUpGap[1][1][1][0].X);
    // A graph is 11 points of 8 bytes, 88 in all. Point 10 starts at 80 and its Y lies 4 bytes on,
    // at 84.
    EXPECT_EQ(FloatAt(t.data(), 352 + 176 + 88 + 84), d.CatchUpGap[1][1][1][10].Y);
    EXPECT_EQ(t[1056 + 3], d.ShortTrackSwitches[3]);
    EXPECT_EQ(FloatAt(t.data(), 1180), d.Stage2High[0][0]) << "over skill 9's position term 14";
    EXPECT_EQ(FloatAt(t.data(), 1228 + 8 * 6 + 4), d.Stage2Low[6][1]);
    // Two single bytes share the place of float field 22 (22 * 4 = 88), so that field is not to be
    // read as a float.
    EXPECT_EQ(t[1328 + 104 * 3 + 88], d.Skills[3].NitrousGearMinusOne);
    EXPECT_EQ(t[1328 + 104 * 3 + 89], d.Skills[3].NitrousReserveSwitch);
    int32_t threshold;
    std::memcpy(&threshold, t.data() + 2356, 4);
    EXPECT_EQ(threshold, d.Classes[0].Threshold) << "over skill 9's field 23";
    // A class entry takes 8 bytes, the threshold first and the switch 4 bytes on: entry 2 starts
    // at 2356 + 16 = 2372 and its switch lies at 2376.
    EXPECT_EQ(t[2360 + 16], d.Classes[2].Switch);
    EXPECT_EQ(FloatAt(t.data(), 2380 + 16 * 3 + 4 * 2), d.PlayerStrength[3][2]);
    EXPECT_EQ(FloatAt(t.data(), 2700 + 8 * 8 + 4), d.SpawnRanges[8][1]);
    // The limit fills the last four bytes of the 2784, right before the candidate list.
    EXPECT_EQ(FloatAt(t.data(), 2780), d.CatchUpGapLimit);
    for (const auto &range : d.SpawnRanges)
        EXPECT_LT(range[0], range[1]);
}

TEST(AITuning, LookupTablesOverTheTableValues)
{
    const float values[3] = {1.0f, 3.0f, 7.0f};
    LookupTable t;
    // Three values over 10 to 20 give a scale of 2 / 10 = 0.2. Input 12.5 lands on index 0.5,
    // halfway between 1 and 3; 30 is past the range and stays on the last value.
    BuildAILookupTable(&t, values, 3, 10.0f, 20.0f);
    EXPECT_EQ(t.Count, 3);
    EXPECT_FLOAT_EQ(t.Scale, 0.2f);
    EXPECT_FLOAT_EQ(t.GetValue(12.5f), 2.0f);
    EXPECT_FLOAT_EQ(t.GetValue(30.0f), 7.0f);
    BuildAILookupTable(&t, values, 3, 5.0f, 5.0f);
    EXPECT_EQ(t.Scale, 0.0f) << "an empty range gives the first value";
    EXPECT_EQ(t.GetValue(9.0f), 1.0f);

    float ramp[64];
    for (int i = 0; i < 64; i++)
        ramp[i] = (float)i;
    OwnedLookupTable64 owned;
    CopyAILookupTable64(&owned, ramp, 0.0f, 126.0f);
    // Changed after the copy: input 20 lands on index 20 * 0.5 = 10, so a table still reading ramp
    // would answer -1.
    ramp[10] = -1.0f;
    EXPECT_EQ(owned.Table.Values, owned.Values);
    EXPECT_EQ(owned.Table.Count, 64);
    EXPECT_FLOAT_EQ(owned.Table.Scale, 0.5f);
    EXPECT_FLOAT_EQ(owned.Table.GetValue(20.0f), 10.0f) << "its own copy";
}

} // namespace

TEST(AITuning, JunctionProbabilitiesLieBeforeEachSkillsRecord)
{
    AITuningDesc desc = BuildDemoAITuning();
    for (int skill = 0; skill < 10; skill++)
        for (int k = 0; k < 3; k++)
            desc.JunctionProbabilities[skill][k] = (float)(skill * 10 + k) / 100.0f;
    TestChunk tuning(BCHUNK_AI_TUNING, WriteAITuningPayload(desc));
    float p = -1.0f;
    EXPECT_FALSE(GetAIJunctionProbability(0, 0, &p)) << "no table loaded";
    ASSERT_EQ(LoadAITuning(tuning.Chunk()), 1);
    const struct
    {
        // The offset is 1316 + 104 * skill + 4 * index, which puts a skill's three values in
        // fields 23 to 25 of the record before its own. For skill 9, index 2 that is 1316 + 936 +
        // 8 = 2260, just under its record at 2264.
        int Skill, Index, Offset;
        float Expected;
    } cases[] = {
        {0, 0, 1316, 0.00f},             // the 12 bytes before the skill records
        {0, 2, 1324, 0.02f},
        {1, 1, 1328 + 92 + 4, 0.11f},    // field 24 of skill 0's record
        {9, 2, 1328 + 104 * 8 + 100, 0.92f},
        {-3, 1, 1320, 0.01f},            // negative skills read skill 0's
    };
    for (const auto &c : cases)
    {
        ASSERT_TRUE(GetAIJunctionProbability(c.Skill, c.Index, &p)) << c.Skill;
        EXPECT_FLOAT_EQ(p, c.Expected) << c.Skill << " " << c.Index;
        EXPECT_FLOAT_EQ(FloatAt(GetAITuningTable(), c.Offset), c.Expected);
    }
    EXPECT_FALSE(GetAIJunctionProbability(10, 0, &p));
    EXPECT_FALSE(GetAIJunctionProbability(3, 3, &p));
    EXPECT_FALSE(GetAIJunctionProbability(3, -1, &p));
    // Skill 9's record keeps its own last fields for the class entries.
    int32_t threshold;
    std::memcpy(&threshold, GetAITuningTable() + 2356, 4);
    EXPECT_EQ(threshold, desc.Classes[0].Threshold);
    EXPECT_EQ(UnloadAITuning(tuning.Chunk()), 1);
}

// The opponent candidate list after the table: read when its count is 1..4;
// absent, or with a count out of range, no list.
TEST(AITuning, TheOpponentCandidateListIsReadWhenItsCountFits)
{
    const struct
    {
        int Count;
        bool Cut;  // the table without the list
        int Expect;
    } cases[] = {{3, false, 3}, {4, false, 4}, {0, false, 0}, {5, false, 0}, {-1, false, 0}, {3, true, 0}};
    for (const auto &c : cases)
    {
        AITuningDesc desc = BuildDemoAITuning();
        desc.OpponentCandidateCount = 4;
        const int32_t types[4] = {7, 3, 5, 1};
        std::memcpy(desc.OpponentCandidates, types, sizeof(types));
        std::vector<uint8_t> payload = WriteAITuningPayload(desc);
        // The count is patched into the finished payload, so 0, 5 and -1 reach the reader whatever
        // the writer would make of them.
        std::memcpy(payload.data() + 2784, &c.Count, 4);
        // 2784 bytes are still a full table, so the load below succeeds and just the list is
        // absent.
        if (c.Cut) payload.resize(2784);
        TestChunk tuning(BCHUNK_AI_TUNING, payload);
        ASSERT_EQ(LoadAITuning(tuning.Chunk()), 1);
        int32_t out[AI_OPPONENT_CANDIDATES_MAX] = {-1, -1, -1, -1};
        EXPECT_EQ(GetAIOpponentCandidates(out), c.Expect) << c.Count << " cut " << c.Cut;
        for (int i = 0; i < c.Expect; i++) EXPECT_EQ(out[i], types[i]);
        for (int i = c.Expect; i < AI_OPPONENT_CANDIDATES_MAX; i++) EXPECT_EQ(out[i], -1) << "left as it was";
        UnloadAITuning(tuning.Chunk());
    }
}
