#pragma once
// The part database: the loaded part packs and the searches by car type, slot, key and level.
// Also owns the chunk handler of the car-type and part chunks.
#include "cars/parts/CarPart.h"

#include <cstdint>

struct bChunk;

enum : uint32_t
{
    CHUNK_CAR_TYPE_INFOS = 0x34600,
    CHUNK_CAR_TYPE_EXTRA = 0x34601,
    CHUNK_CAR_PART_PACK = 0x80034602,
    CHUNK_CAR_SLOT_SEARCH = 0x34607,
    CHUNK_CAR_RENDER_DATA = 0x34608,
    CHUNK_CAR_UNUSED_TABLE = 0x34609,
};

// One override of the slot search table.
struct CarSlotSearchOverride
{
    uint32_t CarTypeNameHash;
    uint32_t Slot;
    uint32_t Keys[2];
};
static_assert(sizeof(CarSlotSearchOverride) == 16, "file layout");

class CarPartDatabase
{
  public:
    // The first hit for a car type key, part type, key (0: any) and level (-1: any), honouring
    // the exclusion filters; with `after` the search continues behind that part.
    const CarPart *FindPartInPacks(uint32_t carTypeKey, int partType, uint32_t partKey, const CarPart *after,
                                   int level) const;

    // The first hit for a car type's slot, searched under the slot's two search keys.
    const CarPart *FindPart(int carTypeIndex, int slot, uint32_t partKey, const CarPart *after, int level) const;
    const CarPart *FindNextPart(const CarPart *after, int carTypeIndex, int slot, uint32_t partKey, int level) const
    {
        return FindPart(carTypeIndex, slot, partKey, after, level);
    }
    const CarPart *FindPartOfLevel(int carTypeIndex, int slot, int level) const;
    int CountParts(int carTypeIndex, int slot, uint32_t partKey, int level) const;
    int GetPartOrdinal(const CarPart *part, int carTypeIndex, int slot, uint32_t partKey, int level) const;

    // Like FindPartInPacks without the filters, -1/0 meaning any type/key; with a car type key
    // the search ends at the first part of another car type.
    const CarPart *FindPartByCarTypeKey(uint32_t carTypeKey, int partType, uint32_t partKey, const CarPart *after,
                                        int level) const;

    int FindPartIndex(uint32_t carTypeKey, int partType, uint32_t partKey) const;
    int GetPartIndex(const CarPart *part) const;
    const CarPart *GetPartByIndex(int index) const;
    int GetNumParts() const;

    // Pack list maintenance (the chunk loader).
    void AddPack(CarPartPack *pack);
    void RemovePack(CarPartPack *pack);
    CarPartPack *GetFirstPack() const { return FirstPack; }

    // The shared tables: those of the pack loaded last.
    const char *StringTable = nullptr;
    uint32_t StringTableSize = 0;
    const int16_t *AttributeLists = nullptr;
    uint32_t AttributeListCount = 0; // in 16-bit entries
    const CarPartAttribute *Attributes = nullptr;
    uint32_t NumAttributes = 0;
    const uint32_t *CarTypeKeys = nullptr;
    uint32_t NumCarTypeKeys = 0;
    const CarPartModelNames *ModelNames = nullptr;
    uint32_t NumModelNames = 0;

  private:
    void SetSharedTables(const CarPartPack *pack);

    CarPartPack *FirstPack = nullptr;
    CarPartPack *LastPack = nullptr;
};

extern CarPartDatabase TheCarPartDatabase;

// The two car-type keys under which a slot is searched for a car type; the default case's
// result lives in one shared buffer that the next call overwrites.
const uint32_t *GetSlotSearchKeys(int slot, int carTypeIndex);

// Whether a car type key is one of the three SUV car types.
bool IsSUVCarType(uint32_t carTypeKey);

// The chunk handler of the car-type and part chunks; 0 for chunks it does not own.
int LoadCarPartChunks(bChunk *chunk);
int UnloadCarPartChunks(bChunk *chunk);

// Unloads every car data chunk state (tests and shutdown).
void ResetCarPartDatabase();
