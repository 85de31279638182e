#include "ai/AITuning.h"

#include <cstring>

static const uint8_t *gAITuningTable;
static int gAIChunkValueA;
static int gAIChunkValueB;
static const uint8_t *gAIChunkData;

int LoadAITuning(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_TUNING)
        return 0;
    gAITuningTable = chunk->GetData();
    return 1;
}

int UnloadAITuning(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_TUNING)
        return 0;
    gAITuningTable = nullptr;
    return 1;
}

// The payload starts with two signed 16-bit values; the data follows them. A
// payload too short to hold them leaves the values 0 and no data.
int LoadAIChunk3A000(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_3A000)
        return 0;
    int16_t a = 0;
    int16_t b = 0;
    const uint8_t *data = nullptr;
    if (chunk->GetSize() >= 4)
    {
        std::memcpy(&a, chunk->GetData(), 2);
        std::memcpy(&b, chunk->GetData() + 2, 2);
        data = chunk->GetData() + 4;
    }
    gAIChunkValueA = a;
    gAIChunkValueB = b;
    gAIChunkData = data;
    return 1;
}

int UnloadAIChunk3A000(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_3A000)
        return 0;
    gAIChunkValueA = 0;
    gAIChunkValueB = 0;
    gAIChunkData = nullptr;
    return 1;
}

const uint8_t *GetAITuningTable()
{
    return gAITuningTable;
}

int GetAIChunk3A000ValueA()
{
    return gAIChunkValueA;
}

int GetAIChunk3A000ValueB()
{
    return gAIChunkValueB;
}

const uint8_t *GetAIChunk3A000Data()
{
    return gAIChunkData;
}
