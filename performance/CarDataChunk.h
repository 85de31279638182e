#pragma once
// The car data chunk 0x80034A30 of the global data: per car type the stored part sets (in
// ascending score), the 30 rating bounds and the four reference force curves. The loader keeps
// pointers into the bundle; the rating bounds are copied.
#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_CAR_PERFORMANCE_DATA = 0x80034A30u;
const uint32_t BCHUNK_PERFORMANCE_PART_SETS = 0x34A31u;
const uint32_t BCHUNK_PERFORMANCE_RATING_BOUNDS = 0x34A32u;
const uint32_t BCHUNK_PERFORMANCE_REFERENCE_CURVES = 0x34A33u;

enum
{
    PERFORMANCE_PART_SET_SIZE = 16,
    PERFORMANCE_RATING_BOUNDS = 30,
    REFERENCE_CURVE_RECORD_SIZE = 268,
    REFERENCE_CURVE_COUNT = 4,
};

// One stored part set: a score and the 68 part bits (part n at byte 5 + n/8, bit 7 - n%8).
struct PerformancePartSet
{
    float Score;
    uint8_t Unread;
    uint8_t Bits[9];
    uint8_t Padding[2];
};
static_assert(sizeof(PerformancePartSet) == PERFORMANCE_PART_SET_SIZE, "stored layout");

// Chunk-table handlers of the car data chunk: 1 when the id is the container's, else 0.
int LoadCarPerformanceDataChunk(bChunk *chunk);
int UnloadCarPerformanceDataChunk(bChunk *chunk);

// The car type's stored part sets: their count, and the first entry (the entries follow it
// 16 bytes apart, possibly unaligned; read a score with GetPartSetScore).
int GetStoredPartSets(int carType, const uint8_t **first);
float GetPartSetScore(const uint8_t *entry);

// The reference force curve of a class: its top speed and 64 values; false when none is loaded.
bool GetReferenceCurve(int carClass, float *topSpeed, const float **values);
