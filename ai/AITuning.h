#pragma once
// The AI's data chunks: the tuning table (chunk 0x34B00), kept in place in its
// bundle for the whole run, and chunk 0x3A000, which is kept but not read;
// and the lookup tables the catch-up builds over the table's values.
#include "base/LookupTable.h"
#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_AI_TUNING = 0x34B00u;
const uint32_t BCHUNK_AI_3A000 = 0x3A000u;

enum
{
    AI_TUNING_SIZE = 2784,             // the smallest payload the table is taken from
    AI_SKILL_RECORDS_OFFSET = 1328,
    AI_SKILL_RECORD_SIZE = 104,
    AI_SKILL_FIELDS = 26,
    AI_SKILLS = 10,
    AI_JUNCTION_PROBABILITIES_OFFSET = 1316,
    AI_JUNCTION_PROBABILITIES = 3,
};

// Chunk 0x34B00: keeps the payload as the current tuning table and clears it
// again, 0 for other ids. A payload shorter than 2784 bytes is refused: the
// chunk is taken, the refusal printed and the current table kept.
int LoadAITuning(bChunk *chunk);
// Clears the table when the chunk is the one that holds it.
int UnloadAITuning(bChunk *chunk);

// Chunk 0x3A000: keeps (or clears) its two 16-bit values and its data pointer; 0 for other ids.
int LoadAIChunk3A000(bChunk *chunk);
int UnloadAIChunk3A000(bChunk *chunk);

// The current tuning table (the payload of the loaded 0x34B00 chunk), or null.
const uint8_t *GetAITuningTable();

// What chunk 0x3A000 left: its two values (sign-extended) and its data, or null.
int GetAIChunk3A000ValueA();
int GetAIChunk3A000ValueB();
const uint8_t *GetAIChunk3A000Data();

// The table offset of a skill's record: negative skills read record 0;
// -1 above skill 9.
int GetAISkillRecordOffset(int skill);
// One field 0..25 of a skill's record (negative skills read record 0); false
// without a table, for a skill above 9 or a field outside the record.
bool GetAISkillField(int skill, int field, float *out);

// One of the three junction probabilities of a skill (0..9; negative skills
// read skill 0's): the floats at 1316 + 104 x skill, i.e. the 12 bytes before
// the skill records for skill 0 and fields 23 to 25 of the record before for
// the others. False without a table, above skill 9 or for an index outside 0..2.
bool GetAIJunctionProbability(int skill, int index, float *out);

// The float at an index of the table (the payload read as floats, index i at
// byte 4 x i), as the goals address the speed-offset period (693); false
// without a table or outside the payload.
bool GetAITuningFloat(int index, float *out);

enum
{
    AI_OPPONENT_CANDIDATES_MAX = 4,
};

// The car types the race launch picks opponents' cars from: the list that
// follows the table's 2784 bytes (a count word 1..4, then four car types).
// Returns how many it wrote to `out`, 0 without a table or list, or when the
// list's count is outside 1..4 (refused and printed).
int GetAIOpponentCandidates(int32_t out[AI_OPPONENT_CANDIDATES_MAX]);

// count floats of the skill record of skill 0..9 from field first on; false
// without a table, for other skills or outside the record. The physics reads
// the drivetrain offsets of drag racers with it.
bool GetAISkillFloats(int skill, int first, int count, float *out);

// Gives the physics the skill records (the drivetrain offsets of drag racers).
void InstallAITuningLinks();

// An evenly spaced table over count values from lo to hi (scale (count - 1)
// / (hi - lo), 0 for an empty range); the values stay the caller's.
void BuildAILookupTable(LookupTable *table, const float *values, int count, float lo, float hi);

// A table that owns its 64 values, copied from another with its bounds.
struct OwnedLookupTable64
{
    LookupTable Table;
    float Values[64];
};
void CopyAILookupTable64(OwnedLookupTable64 *out, const float *values, float lo, float hi);
