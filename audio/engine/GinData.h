#pragma once
// Engine sample files (".gin"): a recording of an engine sweeping its rev
// range as 4-bit adaptive differential samples in 19-byte blocks of 32, a
// table from engine speed to recording position and a table of the
// recording's engine-cycle boundaries. GinData reads a loaded file image in
// place; nothing is copied.

#include <cstddef>
#include <cstdint>

// The file's fixed header (little-endian).
struct GinFileHeader
{
    uint8_t Magic[5];     // "Gnsu2"
    uint8_t Unused[3];
    float MinSpeed;       // revolutions per minute
    float MaxSpeed;
    int32_t SpeedSteps;   // R: the speed table has R + 1 entries
    int32_t Cycles;       // C: the cycle table has C + 1 entries
    int32_t Samples;      // S
    int32_t SampleRate;
};
static_assert(sizeof(GinFileHeader) == 32, "gin header");
static_assert(offsetof(GinFileHeader, MinSpeed) == 8, "gin min speed");
static_assert(offsetof(GinFileHeader, Samples) == 24, "gin sample count");
static_assert(offsetof(GinFileHeader, SampleRate) == 28, "gin rate");

enum
{
    GIN_BLOCK_BYTES = 19,
    GIN_BLOCK_SAMPLES = 32,
};

extern const uint8_t kGinMagic[5];

struct GinData
{
    float MinSpeed = 0.0f;
    float MaxSpeed = 0.0f;
    int32_t SpeedSteps = 0;
    int32_t Cycles = 0;
    int32_t Samples = 0;
    int32_t SampleRate = 0;
    const uint8_t *SpeedTable = nullptr;   // R + 1 little-endian positions
    const uint8_t *CycleTable = nullptr;   // C + 1 little-endian positions
    const uint8_t *Blocks = nullptr;
    int32_t MinCycleLength = 0;
    float Cache[GIN_BLOCK_SAMPLES] = {};
    int32_t CachedBlock = -1;

    // Reads the image: false (and every field cleared) when the magic does
    // not match, the tables and blocks do not fit the image, the speed range
    // is empty, a speed-table entry lies outside the recording or the cycle
    // table does not rise strictly inside it.
    bool Parse(const uint8_t *image, size_t size);

    int32_t SpeedEntry(int k) const;
    int32_t CycleEntry(int k) const;

    int32_t PositionForSpeed(float speed) const;
    int32_t PositionForCycle(float x) const;
    float CycleLength(float x) const;
    float CycleForPosition(int32_t position) const;
    // Writes count decoded samples from first on; false (out untouched) when
    // any of them lies outside the recording.
    bool ReadSamples(int32_t first, int32_t count, int16_t *out);

private:
    void DecodeBlock(int32_t block);
    float BoundaryLength(int j) const;
};
