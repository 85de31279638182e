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
