#include "ai/AITuning.h"

#include "physics/PhysicsLinks.h"

#include <cstring>

static const uint8_t *gAITuningTable;
static uint32_t gAITuningSize;

// The skill records: ten of 26 four-byte fields from byte 1328 of the table.
static const uint32_t kSkillRecordsOffset = 1328;
static const int kSkillRecordFields = 26;
static const int kSkillRecords = 10;
static int gAIChunkValueA;
static int gAIChunkValueB;
static const uint8_t *gAIChunkData;

int LoadAITuning(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_TUNING)
        return 0;
    gAITuningTable = chunk->GetData();
    gAITuningSize = chunk->GetSize();
    return 1;
}

int UnloadAITuning(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_TUNING)
        return 0;
    gAITuningTable = nullptr;
    gAITuningSize = 0;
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

bool GetAISkillFloats(int skill, int first, int count, float *out)
{
    if (gAITuningTable == nullptr || skill < 0 || skill >= kSkillRecords || first < 0 || count < 0 ||
        first + count > kSkillRecordFields)
        return false;
    const uint32_t offset = kSkillRecordsOffset + (uint32_t)(skill * kSkillRecordFields + first) * 4u;
    // A table too short to hold the fields is not read.
    if (offset + (uint32_t)count * 4u > gAITuningSize) return false;
    std::memcpy(out, gAITuningTable + offset, (size_t)count * 4u);
    return true;
}

void InstallAITuningLinks()
{
    gPhysicsLinks.GetAISkillFloats = GetAISkillFloats;
}
