// The delta-block formats for scalar and three-float outputs:
// ZJGL::BlockDeltaChannel (type 21, one float per output) and
// ZJGL::BlockDeltaVec3Channel (type 20, three floats per output). Keys come in
// blocks of 2^s (BlockKeys.h); a block starts with a full key of 16-bit
// quantised values, and each further key is a row of 8-bit quantised
// differences from the key before it. The decoder keeps the last key it
// decoded and the next one, and walks forward or backward through the rows,
// so that playing a clip costs one row of byte additions per key crossed.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

struct BlockDeltaData
{
    uint16_t Type; // 21 or 20
    uint16_t Kind;
    uint32_t Outputs;   // bRef32: OutputCount 16-bit pose float indices
    uint32_t KeyFrames; // bRef32: KeyCount - 1 frames of keys 1 .., or 0 when key k is at frame k
    uint16_t KeyCount;
    uint16_t OutputCount;
    uint8_t Shift; // a block holds 2^Shift keys
    uint8_t ConstantCount;
    uint16_t Unused;
    // OutputCount records, the blocks, ConstantCount 16-bit indices, padding to
    // 4 bytes, the constants' floats.
};
static_assert(sizeof(BlockDeltaData) == 20, "delta block head");

// Dequantisation of one component: full value = q16 (R / 65535) + B;
// difference = q8 (R 2b / 65535 / 255) + R (2a / 65535 - 1).
struct BlockDeltaRecord
{
    float Base;
    float Range;
    uint16_t Offset; // a
    uint16_t Scale;  // b
};
static_assert(sizeof(BlockDeltaRecord) == 12, "delta block record");

struct BlockDeltaVec3Record
{
    float Base[3];
    float Range[3];
    uint16_t Offset[3];
    uint16_t Scale[3];
};
static_assert(sizeof(BlockDeltaVec3Record) == 36, "delta block vector record");

// The components one channel decodes (outputs x floats per output) are at most
// this many: each decoder array is one pool block.
const uint32_t BLOCK_DELTA_MAX_COMPONENTS = 1023;

struct BlockDeltaChannel : AnimChannel
{
    int32_t CurrentKey; // -1 when none
    int32_t NextKey;    // -1 when none
    uint32_t Components; // of the buffers below, 0 before the first evaluation
    float *Current;
    float *Next;
    float *Base;       // decoder table, one float per component each
    float *FullScale;  // R / 65535
    float *DiffOffset; // R (2a / 65535) - R
    float *DiffScale;  // R 2b / 65535 / 255
    const BoneMask *CacheMask; // the mask the caches were built for
};

} // namespace ZJGL
