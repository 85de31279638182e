/*
 * Takes the AI's data from bundle chunks and answers bounds-checked queries on it. The loaders
 * keep pointers into the chunk's own memory rather than copies, so the data lasts only as long as
 * the chunk does. The getters copy values out by byte offset and report failure when no table is
 * loaded. The lookup table builders at the end work on values handed to them and use none of this
 * state.
 */
#include "ai/AITuning.h"

#include "base/bMath.h"
#include "base/core/PrintChannels.h"
#include "physics/PhysicsLinks.h"

#include <cstring>

static const uint8_t *gAITuningTable;
static uint32_t gAITuningSize;
static int gAIChunkValueA;
static int gAIChunkValueB;
static const uint8_t *gAIChunkData;

int LoadAITuning(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_TUNING)
        return 0;
    if (chunk->GetSize() < (uint32_t)AI_TUNING_SIZE)
    {
        SysPrintAlert("LoadAITuning: refused a table of %u bytes (at least %d)\n", chunk->GetSize(), AI_TUNING_SIZE);
        // Returns 1 although nothing was kept, because the result says whether the chunk's id
        // belongs here, not whether the load succeeded.
        return 1;
    }
    gAITuningTable = chunk->GetData();
    gAITuningSize = chunk->GetSize();
    return 1;
}

int UnloadAITuning(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AI_TUNING)
        return 0;
    // Only the chunk that supplied the current table may clear it; unloading an older one after a
    // newer load leaves the newer table in place.
    if (chunk->GetData() == gAITuningTable)
    {
        gAITuningTable = nullptr;
        gAITuningSize = 0;
    }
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
    // Four bytes are exactly the two values, in which case the data pointer stands at the end of
    // the payload with nothing behind it.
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

int GetAISkillRecordOffset(int skill)
{
    if (skill >= AI_SKILLS) return -1;
    if (skill < 0) skill = 0;
    // Skill 2 gives 1328 + 104 x 2 = 1536. The last record, skill 9, ends at 2368, inside the 2784
    // bytes the loader insists on, so record reads need no check against the loaded size.
    return AI_SKILL_RECORDS_OFFSET + AI_SKILL_RECORD_SIZE * skill;
}

// The fields are read from the table as it lies in the bundle.
static bool ReadSkillFields(int skill, int first, int count, float *out)
{
    const int offset = GetAISkillRecordOffset(skill);
    if (gAITuningTable == nullptr || offset < 0 || first < 0 || count < 0 || first + count > AI_SKILL_FIELDS)
        return false;
    // Copied bytewise, so the table needs no float alignment.
    std::memcpy(out, gAITuningTable + offset + 4 * first, (size_t)count * 4u);
    return true;
}

bool GetAISkillField(int skill, int field, float *out)
{
    return ReadSkillFields(skill, field, 1, out);
}

bool GetAIJunctionProbability(int skill, int index, float *out)
{
    if (gAITuningTable == nullptr || skill >= AI_SKILLS || index < 0 || index >= AI_JUNCTION_PROBABILITIES)
        return false;
    // Skill 3, index 1 gives 1316 + 312 + 4 = 1632, which is field 24 of skill 2's record (1536 +
    // 96).
    const int offset = AI_JUNCTION_PROBABILITIES_OFFSET + AI_SKILL_RECORD_SIZE * bMax(0, skill) + 4 * index;
    std::memcpy(out, gAITuningTable + offset, 4);
    return true;
}

bool GetAITuningFloat(int index, float *out)
{
    // The division drops a trailing partial float: a payload of 2784 bytes allows indices 0 to
    // 695.
    if (gAITuningTable == nullptr || index < 0 || (uint32_t)index >= gAITuningSize / 4u) return false;
    std::memcpy(out, gAITuningTable + 4 * index, 4);
    return true;
}

int GetAIOpponentCandidates(int32_t out[AI_OPPONENT_CANDIDATES_MAX])
{
    // The list always takes five words, so the payload must have at least 2784 + 20 = 2804 bytes
    // even when the count is 1.
    const uint32_t need = (uint32_t)AI_TUNING_SIZE + 4u * (1 + AI_OPPONENT_CANDIDATES_MAX);
    if (gAITuningTable == nullptr || gAITuningSize < need) return 0;
    int32_t words[1 + AI_OPPONENT_CANDIDATES_MAX];
    std::memcpy(words, gAITuningTable + AI_TUNING_SIZE, sizeof(words));
    if (words[0] < 1 || words[0] > AI_OPPONENT_CANDIDATES_MAX)
    {
        SysPrintAlert("GetAIOpponentCandidates: refused a list of %d car types (1 to %d)\n", (int)words[0],
                      AI_OPPONENT_CANDIDATES_MAX);
        return 0;
    }
    // Only the counted entries are written; the rest of the caller's array keeps its old contents.
    std::memcpy(out, words + 1, 4u * (uint32_t)words[0]);
    return words[0];
}

bool GetAISkillFloats(int skill, int first, int count, float *out)
{
    // Negative skills are refused here, since the shared reader would turn them into skill 0.
    return skill >= 0 && ReadSkillFields(skill, first, count, out);
}

void InstallAITuningLinks()
{
    gPhysicsLinks.GetAISkillFloats = GetAISkillFloats;
}

void BuildAILookupTable(LookupTable *table, const float *values, int count, float lo, float hi)
{
    table->Count = count;
    table->MinX = lo;
    table->MaxX = hi;
    table->Values = values;
    // Both ends have a value, so count values span count - 1 steps: 64 values from 0 to 126 give a
    // scale of 0.5 entries per unit.
    table->Scale = hi != lo ? (float)(count - 1) / (hi - lo) : 0.0f;
}

void CopyAILookupTable64(OwnedLookupTable64 *out, const float *values, float lo, float hi)
{
    std::memcpy(out->Values, values, sizeof(out->Values));
    // The table points at the values inside the same struct, so a plain struct copy would still
    // point into the source; build each copy through this function.
    BuildAILookupTable(&out->Table, out->Values, 64, lo, hi);
}
