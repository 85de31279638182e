#include "ai/AITuning.h"

#include <gtest/gtest.h>

#include <cstring>

// A chunk header and payload laid out as they are in a bundle.
struct TestChunk
{
    uint8_t Bytes[8 + 16];
    bChunk *Chunk() { return (bChunk *)Bytes; }

    TestChunk(uint32_t id, uint32_t size, const uint8_t *payload)
    {
        std::memset(Bytes, 0, sizeof(Bytes));
        Chunk()->SetID(id);
        Chunk()->SetSize(size);
        std::memcpy(Bytes + 8, payload, size);
    }
};

TEST(AITuning, ChunksKeepAndClearTheirPayload)
{
    const uint8_t payload[8] = {0xFE, 0xFF, 0x05, 0x00, 1, 2, 3, 4};
    TestChunk tuning(BCHUNK_AI_TUNING, 8, payload);
    TestChunk other(0x3A001, 8, payload);
    TestChunk extra(BCHUNK_AI_3A000, 8, payload);

    EXPECT_EQ(LoadAITuning(other.Chunk()), 0);
    EXPECT_EQ(LoadAITuning(tuning.Chunk()), 1);
    EXPECT_EQ(GetAITuningTable(), tuning.Bytes + 8);
    EXPECT_EQ(UnloadAITuning(other.Chunk()), 0);
    EXPECT_EQ(GetAITuningTable(), tuning.Bytes + 8);

    EXPECT_EQ(LoadAIChunk3A000(tuning.Chunk()), 0);
    EXPECT_EQ(LoadAIChunk3A000(extra.Chunk()), 1);
    EXPECT_EQ(GetAIChunk3A000ValueA(), -2);
    EXPECT_EQ(GetAIChunk3A000ValueB(), 5);
    EXPECT_EQ(GetAIChunk3A000Data(), extra.Bytes + 12);
    EXPECT_EQ(UnloadAIChunk3A000(extra.Chunk()), 1);
    EXPECT_EQ(GetAIChunk3A000Data(), nullptr);

    TestChunk tiny(BCHUNK_AI_3A000, 2, payload);
    EXPECT_EQ(LoadAIChunk3A000(tiny.Chunk()), 1);
    EXPECT_EQ(GetAIChunk3A000ValueA(), 0);
    EXPECT_EQ(GetAIChunk3A000Data(), nullptr);

    EXPECT_EQ(UnloadAITuning(tuning.Chunk()), 1);
    EXPECT_EQ(GetAITuningTable(), nullptr);
}

TEST(AITuning, SkillRecordsGiveThePhysicsTheirDrivetrainOffsets)
{
    // A whole table: skill record s at byte 1328 + 104 s, field f at 4 f.
    static uint8_t chunk[8 + 2784];
    std::memset(chunk, 0, sizeof(chunk));
    bChunk *c = (bChunk *)chunk;
    c->SetID(BCHUNK_AI_TUNING);
    c->SetSize(2784);
    for (int skill = 0; skill < 10; skill++)
        for (int field = 0; field < 26; field++)
        {
            const float v = (float)(skill * 100 + field);
            std::memcpy(chunk + 8 + 1328 + 104 * skill + 4 * field, &v, 4);
        }
    float out[6] = {0};
    EXPECT_FALSE(GetAISkillFloats(4, 11, 6, out)) << "no table loaded";
    ASSERT_EQ(LoadAITuning(c), 1);
    ASSERT_TRUE(GetAISkillFloats(4, 11, 6, out));
    EXPECT_EQ(out[0], 411.0f);
    EXPECT_EQ(out[5], 416.0f);
    ASSERT_TRUE(GetAISkillFloats(9, 25, 1, out));
    EXPECT_EQ(out[0], 925.0f) << "the last field of the last record";
    const struct
    {
        int skill, first, count;
    } refused[] = {{-1, 11, 6}, {10, 11, 6}, {4, 21, 6}, {4, -1, 2}};
    for (const auto &r : refused)
        EXPECT_FALSE(GetAISkillFloats(r.skill, r.first, r.count, out)) << r.skill << " " << r.first;

    // A table cut short is not read past its end.
    c->SetSize(1328 + 104 * 4 + 4 * 14);
    ASSERT_EQ(LoadAITuning(c), 1);
    EXPECT_TRUE(GetAISkillFloats(4, 11, 3, out));
    EXPECT_FALSE(GetAISkillFloats(4, 11, 4, out));
    EXPECT_EQ(UnloadAITuning(c), 1);
}
