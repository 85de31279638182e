// The AI's data chunks: the tuning table (chunk 0x34B00), kept in place in its
// bundle for the whole run, and chunk 0x3A000, which is kept but not read.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_AI_TUNING = 0x34B00u;
const uint32_t BCHUNK_AI_3A000 = 0x3A000u;

// Chunk 0x34B00: keeps (or clears) the payload as the current tuning table; 0 for other ids.
int LoadAITuning(bChunk *chunk);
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

// count floats of the skill record of skill 0..9 from field first on (26
// fields a record); false without a table, outside the record, or when the
// loaded table is too short to hold them.
bool GetAISkillFloats(int skill, int first, int count, float *out);

// Gives the physics the skill records (the drivetrain offsets of drag racers).
void InstallAITuningLinks();
