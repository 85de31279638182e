#pragma once
// Preset rides: named, ready-made cars from the global data (chunk 0x30220).
#include "base/bRef32.h"

#include <cstddef>
#include <cstdint>

struct bChunk;

enum : uint32_t
{
    CHUNK_PRESET_RIDES = 0x30220,
    CHUNK_CAR_DATA_LIST = 0x34030,
};

struct PresetRide
{
    bRef32<PresetRide> Next;        // +0 links of the preset list, written at load
    bRef32<PresetRide> Prev;        // +4
    char CarTypeName[32];           // +8
    char PresetName[32];            // +40
    int32_t UpgradeLevel;           // +72 -1: use PerformanceParts
    uint32_t PartKeys[170];         // +76 0 empties, 1 keeps, else the key to fit
    int8_t PerformanceParts[68];    // +756 -1 leaves, 0 removes, else installs
};
static_assert(sizeof(PresetRide) == 824, "file layout");
static_assert(offsetof(PresetRide, CarTypeName) == 8, "file layout");
static_assert(offsetof(PresetRide, PresetName) == 40, "file layout");
static_assert(offsetof(PresetRide, UpgradeLevel) == 72, "file layout");
static_assert(offsetof(PresetRide, PartKeys) == 76, "file layout");
static_assert(offsetof(PresetRide, PerformanceParts) == 756, "file layout");

// The first preset whose upper-case name hash equals the hash; null when none.
const PresetRide *FindPresetRide(uint32_t nameHash);

// The first preset of the list (tests and the garage), and the one after a preset.
const PresetRide *GetFirstPresetRide();
const PresetRide *GetNextPresetRide(const PresetRide *preset);
int CountPresetRides();

// Chunk loaders of the fixed table: preset rides and the car data list; 0 for other ids.
int LoadPresetRides(bChunk *chunk);
int UnloadPresetRides(bChunk *chunk);
int LoadCarDataList(bChunk *chunk);
int UnloadCarDataList(bChunk *chunk);
