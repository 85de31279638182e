/*
 * Resolves the offsets and indices of a packed part record against the shared tables of
 * TheCarPartDatabase. Lookups check that the table exists and the index fits, and answer null,
 * zero, an empty text or the caller's default otherwise. Attribute reads go through the part's
 * list of indices into one shared attribute table. A model name hash starts from the seed that the
 * part supplies and is extended by prefix, name and detail letter.
 */
#include "cars/parts/CarPart.h"

#include "base/StringHash.h"
#include "cars/parts/CarPartDatabase.h"

#include <cstring>

// The string at a byte offset of the shared string table; null when outside it.
static const char *GetSharedString(uint32_t byteOffset)
{
    const CarPartDatabase &db = TheCarPartDatabase;
    if (db.StringTable == nullptr || byteOffset >= db.StringTableSize)
        return nullptr;
    const char *s = db.StringTable + byteOffset;
    // The terminator must lie between the offset and the end of the table, or hashing the text
    // would run past it.
    if (memchr(s, 0, db.StringTableSize - byteOffset) == nullptr)
        return nullptr;
    return s;
}

// Continues a hash over a text (the append step of the name hash).
static uint32_t HashAppend(uint32_t h, const char *text)
{
    return bStringHashAppend(text, h);
}

uint32_t CarPartModelNames::GetModelNameHash(uint32_t seed, int variant, int lod) const
{
    if (variant < 0 || variant > 1 || lod < 0 || lod > 3)
        return 0;
    uint32_t entry = Names[variant][lod];
    if (entry == 0xFFFFFFFF)
        return 0;
    // In mode 0 the entry is already the finished hash, so seed, prefix and detail letter play no
    // part.
    if (Mode == 0)
        return entry;
    const char *name = (const char *)bRef32Decode(entry);
    if (name == nullptr)
        return 0;
    uint32_t h = seed;
    if (PrefixOffset != 0xFFFF)
    {
        const char *prefix = GetSharedString(PrefixOffset);
        if (prefix != nullptr)
            h = HashAppend(h, prefix);
    }
    h = HashAppend(h, name);
    // The pieces must be appended in this order because the hash is a running one; lod 2 ends the
    // name with "_C".
    char suffix[3] = {'_', (char)('A' + lod), 0};
    return HashAppend(h, suffix);
}

const char *CarPart::GetName() const
{
    // The offset counts units of four bytes: 3 means byte 12, and 16 bits reach up to byte 262140.
    const char *name = GetSharedString((uint32_t)NameOffset * 4);
    return name != nullptr ? name : "";
}

uint32_t CarPart::GetCarTypeKey() const
{
    const CarPartDatabase &db = TheCarPartDatabase;
    if (db.CarTypeKeys == nullptr || CarTypeIndex >= db.NumCarTypeKeys)
        return 0;
    return db.CarTypeKeys[CarTypeIndex];
}

const CarPartModelNames *CarPart::GetModelNames() const
{
    const CarPartDatabase &db = TheCarPartDatabase;
    if (ModelNamesIndex == 0xFFFF || db.ModelNames == nullptr || ModelNamesIndex >= db.NumModelNames)
        return nullptr;
    return &db.ModelNames[ModelNamesIndex];
}

// The part's attribute list as (count, indices) within the shared lists; false when it has none
// or the list does not fit the table.
static bool GetAttributeList(const CarPart *part, const int16_t **indices, int *count)
{
    const CarPartDatabase &db = TheCarPartDatabase;
    if (part->AttributeListOffset == 0xFFFF || db.AttributeLists == nullptr || db.Attributes == nullptr)
        return false;
    uint32_t offset = part->AttributeListOffset;
    if (offset >= db.AttributeListCount)
        return false;
    int n = db.AttributeLists[offset];
    // A list at offset 10 with n = 3 fills entries 10 to 13, so the table needs at least 14. A
    // negative n is refused first, as the cast would turn it into a huge number.
    if (n < 0 || offset + 1 + (uint32_t)n > db.AttributeListCount)
        return false;
    *indices = db.AttributeLists + offset + 1;
    *count = n;
    return true;
}

const CarPartAttribute *CarPart::FindAttribute(uint32_t key, const CarPartAttribute *after) const
{
    const int16_t *indices;
    int count;
    if (!GetAttributeList(this, &indices, &count))
        return nullptr;
    const CarPartDatabase &db = TheCarPartDatabase;
    int i = 0;
    if (after != nullptr)
    {
        for (; i < count; i++)
        {
            int index = indices[i];
            // The match is by address, so after must point into the shared table, as a result of
            // an earlier call does; a copy of the attribute is not found.
            if (index >= 0 && (uint32_t)index < db.NumAttributes && &db.Attributes[index] == after)
                break;
        }
        if (i == count)
            return nullptr;
        i++;
    }
    for (; i < count; i++)
    {
        int index = indices[i];
        // A bad index is skipped and the rest of the list still searched.
        if (index < 0 || (uint32_t)index >= db.NumAttributes)
            continue;
        const CarPartAttribute *attribute = &db.Attributes[index];
        if (key == 0 || attribute->Key == key)
            return attribute;
    }
    return nullptr;
}

uint32_t CarPart::GetAttribute(uint32_t key, uint32_t defaultValue) const
{
    const CarPartAttribute *attribute = FindAttribute(key);
    // A stored value equal to the default looks the same as a missing attribute; HasAttribute
    // tells them apart.
    return attribute != nullptr ? attribute->Value : defaultValue;
}

int CarPart::WalkAttributes(void (*visit)(const CarPartAttribute *attribute, void *context), void *context) const
{
    const int16_t *indices;
    int count;
    if (!GetAttributeList(this, &indices, &count))
        return 0;
    const CarPartDatabase &db = TheCarPartDatabase;
    for (int i = 0; i < count; i++)
    {
        int index = indices[i];
        if (index >= 0 && (uint32_t)index < db.NumAttributes)
            visit(&db.Attributes[index], context);
    }
    return 0;
}

uint32_t CarPart::GetModelNameSeed() const
{
    switch (ModelNameBase)
    {
    case 1:
        return GetCarTypeKey();
    case 2:
        // Without a base-name attribute the seed is 0, not the empty-text seed of the default
        // case.
        return GetBaseNameKey();
    default:
        return 0xFFFFFFFF; // the hash of the empty text
    }
}
