#pragma once
// The records of the part database as they lie in a part pack: parts, attributes, model names
// and the pack header. All are used in place in the bundle buffer.
#include "base/bRef32.h"

#include <cstddef>
#include <cstdint>

// Attribute keys read by the game (name hashes of the attribute names).
enum : uint32_t
{
    CARPART_ATTRIB_BASE_NAME = 0xEBB03E66,
    CARPART_ATTRIB_RIM_SIZE = 0xEB0101E2,
    CARPART_ATTRIB_WHEEL_CLASS = 0xCE7D8DB5,
    CARPART_ATTRIB_HIDE_PART_TYPE = 0xE80A3B62,
};

// One attribute of a part: key hash and 32-bit value.
struct CarPartAttribute
{
    uint32_t Key;
    uint32_t Value;
};
static_assert(sizeof(CarPartAttribute) == 8, "file layout");

// The model names of a part: two variants, four levels of detail each.
struct CarPartModelNames
{
    uint8_t Mode;           // 0: Names are name hashes; else string offsets, made references at load
    uint8_t Reserved;
    uint16_t PrefixOffset;  // string offset of a prefix, 0xFFFF: none
    uint32_t Names[2][4];   // 0xFFFFFFFF: none

    // The name hash of variant/lod; 0 when absent. Mode 0 returns the stored hash; otherwise the
    // hash continues from seed over the prefix, the name and "_A".."_D".
    uint32_t GetModelNameHash(uint32_t seed, int variant, int lod) const;
};
static_assert(sizeof(CarPartModelNames) == 36, "file layout");
static_assert(offsetof(CarPartModelNames, Names) == 4, "file layout");

// A part of the database (14 bytes, packed, little-endian).
struct CarPart
{
    uint16_t KeyLow;
    uint16_t KeyHigh;
    int8_t PartType;
    uint8_t LevelAndKit;        // bits 7..5 upgrade level, bits 4..0 kit or group number
    uint8_t ModelNameBase;      // 0 none, 1 car-type key, 2 base-name attribute
    uint8_t CarTypeIndex;       // index into the car-type key table
    uint16_t NameOffset;        // string offset / 4
    uint16_t AttributeListOffset; // attribute list offset / 2, 0xFFFF: none
    uint16_t ModelNamesIndex;   // 0xFFFF: none

    uint32_t GetKey() const { return (uint32_t)KeyLow | ((uint32_t)KeyHigh << 16); }
    int GetPartType() const { return PartType; }
    int GetUpgradeLevel() const { return LevelAndKit >> 5; }
    int GetKitNumber() const { return LevelAndKit & 31; }

    const char *GetName() const;
    uint32_t GetCarTypeKey() const;
    const CarPartModelNames *GetModelNames() const;

    // The first attribute with the key (any attribute for key 0), starting behind `after` when
    // given; null when none, when the part has no list or when `after` is not in it.
    const CarPartAttribute *FindAttribute(uint32_t key, const CarPartAttribute *after = nullptr) const;
    uint32_t GetAttribute(uint32_t key, uint32_t defaultValue) const;
    bool HasAttribute(uint32_t key) const { return FindAttribute(key) != nullptr; }
    uint32_t GetBaseNameKey() const { return GetAttribute(CARPART_ATTRIB_BASE_NAME, 0); }
    uint32_t GetRimSize() const { return GetAttribute(CARPART_ATTRIB_RIM_SIZE, 0); }
    uint32_t GetWheelClass() const { return GetAttribute(CARPART_ATTRIB_WHEEL_CLASS, 0); }

    // Visits the attributes in list order; always yields 0.
    int WalkAttributes(void (*visit)(const CarPartAttribute *attribute, void *context), void *context) const;

    // The seed of the part's model names as its model-name base says.
    uint32_t GetModelNameSeed() const;
};
static_assert(sizeof(CarPart) == 14, "file layout");
static_assert(offsetof(CarPart, PartType) == 4, "file layout");
static_assert(offsetof(CarPart, CarTypeIndex) == 7, "file layout");
static_assert(offsetof(CarPart, NameOffset) == 8, "file layout");
static_assert(offsetof(CarPart, ModelNamesIndex) == 12, "file layout");

// The header of a part pack (first member chunk); the references are written by the loader.
struct CarPartPack
{
    bRef32<CarPartPack> Next;           // +0
    bRef32<CarPartPack> Prev;           // +4
    uint32_t Reserved8;                 // +8
    bRef32<const char> StringTable;     // +12
    uint32_t StringTableSize;           // +16
    bRef32<const int16_t> AttributeLists; // +20
    uint32_t Reserved24;                // +24 (loader: size of the attribute lists in bytes)
    bRef32<const CarPartAttribute> Attributes; // +28
    uint32_t Reserved32;                // +32 (loader: number of attribute records)
    bRef32<const uint32_t> CarTypeKeys; // +36
    uint32_t NumCarTypeKeys;            // +40
    bRef32<CarPartModelNames> ModelNames; // +44
    uint32_t NumModelNames;             // +48
    bRef32<CarPart> Parts;              // +52
    uint32_t NumParts;                  // +56
};
static_assert(sizeof(CarPartPack) == 60, "file layout");
static_assert(offsetof(CarPartPack, StringTable) == 12, "file layout");
static_assert(offsetof(CarPartPack, CarTypeKeys) == 36, "file layout");
static_assert(offsetof(CarPartPack, ModelNames) == 44, "file layout");
static_assert(offsetof(CarPartPack, Parts) == 52, "file layout");
