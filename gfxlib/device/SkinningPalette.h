// Skinning palettes of the render packets: one matrix per influence record,
// blended from up to three bone matrices. The records come in three groups:
// the first blends three bones, the second two, the third takes one bone,
// whose matrix goes in transposed. An influence is a float weight whose
// lowest 8 bits also hold the bone index. The palette is built with plain
// floating point or four-wide vector instructions (the processor's
// capability flags choose); both give the same bits.
#pragma once

#include "base/bMatrix.h"

#include <cstdint>

namespace ZJGL
{

enum : uint32_t
{
    PROCESSOR_FOUR_WIDE = 0x1, // four-wide float vector instructions
    PROCESSOR_TWO_WIDE = 0x2,  // two-wide ones (built as the plain form)
};

// What the processor offers; found at start-up, set by tests.
extern uint32_t gProcessorCaps;
// The flags of this processor.
uint32_t DetectProcessorCaps();

struct SkinInfluence
{
    float Weights[4]; // three used; the low 8 bits of each also name its bone
};

static_assert(sizeof(SkinInfluence) == 16, "an influence record");

// The bone an influence names, and an influence of a weight naming a bone
// (its lowest 8 bits replaced).
uint32_t InfluenceBone(float weight);
float MakeInfluence(float weight, uint32_t bone);

// Builds min(recordCount, the three groups, capacity) entries into out and
// returns their number. An influence naming a bone beyond boneCount adds
// nothing (a one-bone entry without its bone is the identity).
uint32_t BuildSkinningPalette(const SkinInfluence *records, uint32_t recordCount, const uint32_t groups[3],
                              const bMatrix4 *bones, uint32_t boneCount, bMatrix4 *out, uint32_t capacity,
                              bool fourWide);

// Transposes count entries in place (the palette the processor transforms with).
void TransposePalette(bMatrix4 *entries, uint32_t count);

} // namespace ZJGL
