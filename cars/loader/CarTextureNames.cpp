/*
 * Turns a ride's installed parts and base model name into texture name hashes. BuildTextureNameSet
 * fills one array of words: single names at fixed positions first, then two duplicate-free lists,
 * one for the car itself and one for the textures its skin is composited from. The skin compositor
 * calls the same vinyl, door line, wheel and spinner functions, so both sides arrive at the same
 * names. A hash of 0 stands for no texture, and the lists drop it.
 */
#include "cars/loader/CarTextureNames.h"

#include "base/StringHash.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/RideInfo.h"

#include <cstdio>
#include <cstring>

// The duplicate test comes before the capacity test, so a hash that is already in a full list
// returns 0 and is not taken for an overflow. A new hash offered to a full list of 69 returns 69,
// which callers must not confuse with the 1 of a successful append.
int AddUniqueHash(uint32_t *list, int count, int capacity, uint32_t hash)
{
    if (hash == 0)
        return 0;
    for (int i = 0; i < count; i++)
    {
        if (list[i] == hash)
            return 0;
    }
    if (count >= capacity)
        return count;
    list[count] = hash;
    return 1;
}

uint32_t GetPartTextureHash(const CarPart *part)
{
    static const uint32_t textureNameKey = bStringHash("TEXTURE_NAME");
    if (part == nullptr)
        return 0;
    return part->GetAttribute(textureNameKey, 0);
}

// The base model name of the ride's car type ("" without one).
static void GetBaseName(const RideInfo *ride, char *out, int size)
{
    const CarTypeInfo *carType = ride->GetCarTypeInfo();
    if (carType == nullptr)
    {
        // Callers pass an uninitialised buffer, so it has to be terminated here before it is
        // hashed or formatted.
        out[0] = 0;
        return;
    }
    carType->GetBaseModelName(out, size);
}

// Hash of the base model name followed by a text.
static uint32_t HashBaseName(const RideInfo *ride, const char *suffix)
{
    char base[40];
    GetBaseName(ride, base, sizeof(base));
    // The append takes the new text first and the hash so far second. Starting from the base
    // name's hash avoids joining the two strings in a buffer.
    return bStringHashAppend(suffix, bStringHash(base));
}

static uint32_t FormatHash(const char *format, const char *text)
{
    char name[128];
    // A result longer than 127 characters would be cut, not overrun the buffer. Base names come
    // from a 40-byte buffer, so the suffixes used here leave ample room.
    snprintf(name, sizeof(name), format, text);
    return bStringHash(name);
}

// The "TEXTURE" string of a vinyl layer's part, null when it has none or it lies outside the table.
static const char *GetVinylTextureName(const RideInfo *ride, int layer)
{
    static const uint32_t textureKey = bStringHash("TEXTURE");
    if (layer < 0 || layer > 3)
        return nullptr;
    const CarPart *part = ride->GetPart(CARSLOT_VINYL_LAYER0 + layer);
    if (part == nullptr)
        return nullptr;
    const CarPartAttribute *a = part->FindAttribute(textureKey);
    const CarPartDatabase &db = TheCarPartDatabase;
    // The attribute's value is an offset into the string table and has to lie below the table's
    // size.
    if (a == nullptr || db.StringTable == nullptr || a->Value >= db.StringTableSize)
        return nullptr;
    const char *text = db.StringTable + a->Value;
    // The terminator must lie within the bytes left in the table, otherwise hashing the text would
    // read past its end. In a table of 100 bytes, an offset of 90 leaves 10 bytes to search.
    if (memchr(text, 0, db.StringTableSize - a->Value) == nullptr)
        return nullptr;
    return text;
}

// Hashes the base name, "_" and the vinyl's own string as one name: base "CAR" with string "FLAME"
// stands for "CAR_FLAME". A layer outside 0..3, an empty slot or an unusable string gives 0.
uint32_t GetVinylTextureHash(const RideInfo *ride, int layer)
{
    const char *name = GetVinylTextureName(ride, layer);
    if (name == nullptr)
        return 0;
    return bStringHashAppend(name, HashBaseName(ride, "_"));
}

uint32_t GetVinylMaskHash(const RideInfo *ride, int layer)
{
    uint32_t h = GetVinylTextureHash(ride, layer);
    // The 0 of an absent vinyl is passed on, so that no mask is named for it. AddLayer in the skin
    // compositor derives its mask by the same append; the two must stay in step.
    return h != 0 ? bStringHashAppend("_MASK", h) : 0;
}

// A wide body wins over the kit parts. Otherwise a single upgraded bumper or skirt is enough for
// the kit lines; level 0 counts the same as an empty slot.
static const char *GetDoorlineStem(const RideInfo *ride)
{
    const CarPart *wide = ride->GetPart(CARSLOT_WIDE_BODY);
    if (wide != nullptr && wide->GetUpgradeLevel() > 0)
        return "_DOORLINE_WIDEBODY";
    static const int kitSlots[3] = {CARSLOT_FRONT_BUMPER, CARSLOT_REAR_BUMPER, CARSLOT_SKIRT};
    for (int slot : kitSlots)
    {
        const CarPart *p = ride->GetPart(slot);
        if (p != nullptr && p->GetUpgradeLevel() > 0)
            return "_DOORLINE_KIT";
    }
    return "_DOORLINE";
}

uint32_t GetDoorlineTextureHash(const RideInfo *ride)
{
    return HashBaseName(ride, GetDoorlineStem(ride));
}

uint32_t GetDoorlineMaskHash(const RideInfo *ride)
{
    return bStringHashAppend("_MASK", GetDoorlineTextureHash(ride));
}

uint32_t GetWheelTextureHash(const RideInfo *ride)
{
    const CarPart *wheel = ride->GetPart(CARSLOT_FRONT_WHEEL);
    return wheel != nullptr ? bStringHashAppend("_WHEEL", GetPartTextureHash(wheel)) : 0;
}

uint32_t GetWheelMaskHash(const RideInfo *ride)
{
    const CarPart *wheel = ride->GetPart(CARSLOT_FRONT_WHEEL);
    return wheel != nullptr ? bStringHashAppend("_WHEEL_INNER_MASK", GetPartTextureHash(wheel)) : 0;
}

uint32_t GetSpinnerTextureHash(const RideInfo *ride)
{
    static const uint32_t spinnerKey = bStringHash("SPINNER_TEXTURE");
    const CarPart *wheel = ride->GetPart(CARSLOT_FRONT_WHEEL);
    return wheel != nullptr ? wheel->GetAttribute(spinnerKey, 0) : 0;
}

uint32_t GetSpinnerMaskHash(const RideInfo *ride)
{
    uint32_t h = GetSpinnerTextureHash(ride);
    return h != 0 ? bStringHashAppend("_MASK", h) : 0;
}

// A list laid over a stretch of the set's words. It does not own Entries, which must have room for
// CAR_TEXTURE_LIST_CAPACITY hashes.
struct HashList
{
    uint32_t *Entries;
    int Count;
    bool Overflow;

    void Add(uint32_t hash)
    {
        // Fullness is read before the call because the result means different things: with room
        // left, 1 is an append; in a full list, a nonzero result is a refused new hash. At 69
        // entries a new hash sets Overflow and Count stays 69.
        bool full = Count >= CAR_TEXTURE_LIST_CAPACITY;
        int r = AddUniqueHash(Entries, Count, CAR_TEXTURE_LIST_CAPACITY, hash);
        if (full)
            Overflow = Overflow || r != 0;
        else if (r == 1)
            Count++;
    }
};

int BuildTextureNameSet(CarTextureNameSet *set, const RideInfo *ride, bool frontEndMode, int queueValue)
{
    static const uint32_t shapeKey = bStringHash("SHAPE");
    static const uint32_t nameKey = bStringHash("NAME");
    // Words that nothing below writes stay 0 and so name no texture.
    memset(set, 0, sizeof(*set));
    uint32_t *w = set->Words;
    char base[40];
    GetBaseName(ride, base, sizeof(base));

    uint32_t skin1 = FormatHash("%s_SKIN1", base);
    w[CAR_TEXTURE_SET_SKIN1] = skin1;
    w[CAR_TEXTURE_SET_SKIN1B] = FormatHash("%s_SKIN1B", base);
    w[CAR_TEXTURE_SET_GLOBAL_SKIN1] = bStringHash("GLOBAL_SKIN1");
    w[CAR_TEXTURE_SET_WHEEL] = GetWheelTextureHash(ride);
    w[CAR_TEXTURE_SET_SPINNER] = GetSpinnerTextureHash(ride);
    w[CAR_TEXTURE_SET_BADGING] = FormatHash("%s_BADGING", base);
    w[CAR_TEXTURE_SET_SPOILER_SKIN] = bStringHash("SPOILER_SKIN");
    w[CAR_TEXTURE_SET_ROOF_SKIN] = bStringHash("ROOF_SKIN");
    w[CAR_TEXTURE_SET_TIRE] = FormatHash("%s_TIRE", base);
    w[CAR_TEXTURE_SET_RIM] = FormatHash("%s_RIM", base);
    w[CAR_TEXTURE_SET_RIM_BLUR] = FormatHash("%s_RIM_BLUR", base);
    w[CAR_TEXTURE_SET_LICENSE_PLATE] = FormatHash("%s_LICENSE_PLATE", base);
    // A ride with a dummy skin uses its dummy textures as body, wheel and spinner substitutes;
    // without one, all three fall back to the SKIN1 texture.
    bool dummy = ride->GetDummySkinHash() != 0;
    uint32_t bodySkin = dummy ? ride->GetDummySkinHash() : skin1;
    w[CAR_TEXTURE_SET_BODY_SKIN] = bodySkin;
    // Offsets 2, 5 and 6 are words 166, 169 and 170; word 165 is left at 0.
    w[CAR_TEXTURE_SET_BODY_SKIN + 2] = bodySkin;
    w[CAR_TEXTURE_SET_BODY_SKIN + 5] = bodySkin;
    w[CAR_TEXTURE_SET_BODY_SKIN + 6] = bodySkin;
    w[CAR_TEXTURE_SET_WHEEL_SKIN] = dummy ? ride->GetDummyWheelHash() : skin1;
    w[CAR_TEXTURE_SET_SPINNER_SKIN] = dummy ? ride->GetDummySpinnerHash() : skin1;

    static const char *const lights[CAR_TEXTURE_SET_NUM_LIGHTS] = {
        "HEADLIGHT_LEFT",        "HEADLIGHT_RIGHT",        "BRAKELIGHT_LEFT",       "BRAKELIGHT_RIGHT",
        "BRAKELIGHT_CENTRE",     "HEADLIGHT_GLASS_LEFT",   "HEADLIGHT_GLASS_RIGHT", "BRAKELIGHT_GLASS_LEFT",
        "BRAKELIGHT_GLASS_RIGHT", "BRAKELIGHT_GLASS_CENTRE"};
    for (int i = 0; i < CAR_TEXTURE_SET_NUM_LIGHTS; i++)
        w[CAR_TEXTURE_SET_LIGHTS + i] = bStringHash(lights[i]);
    w[CAR_TEXTURE_SET_HEADLIGHT_OFF] = bStringHash("HEADLIGHT_OFF");
    w[CAR_TEXTURE_SET_HEADLIGHT_GLASS_OFF] = bStringHash("HEADLIGHT_GLASS_OFF");
    w[CAR_TEXTURE_SET_HEADLIGHT_GLASS_DAMAGED] = bStringHash("HEADLIGHT_GLASS_DAMAGE0");
    w[CAR_TEXTURE_SET_BRAKELIGHT_OFF] = bStringHash("BRAKELIGHT_OFF");
    w[CAR_TEXTURE_SET_BRAKELIGHT_OFF + 1] = bStringHash("BRAKELIGHT_ON");
    w[CAR_TEXTURE_SET_BRAKELIGHT_GLASS_OFF] = bStringHash("BRAKELIGHT_GLASS_OFF");
    w[CAR_TEXTURE_SET_BRAKELIGHT_GLASS_OFF + 1] = bStringHash("BRAKELIGHT_GLASS_ON");
    w[CAR_TEXTURE_SET_BRAKELIGHT_GLASS_DAMAGED] = bStringHash("BRAKELIGHT_GLASS_DAMAGE0");
    w[CAR_TEXTURE_SET_CENTRE_BRAKELIGHT] = FormatHash("%s_CENTRE_BRAKELIGHT", base);
    w[CAR_TEXTURE_SET_CENTRE_BRAKELIGHT_OFF] = FormatHash("%s_CENTRE_BRAKELIGHT_OFF", base);
    char shadow[64];
    snprintf(shadow, sizeof(shadow), "%s_SHADOW%s", base, frontEndMode ? "FE" : "IG");
    w[CAR_TEXTURE_SET_SHADOW] = bStringHash(shadow);

    // The lights, shadow, tire and rim words are copied from the set, so they must be written
    // before this point. Earlier names have priority: at most 40 are offered before the decals,
    // which can offer 56 more to a list of 69.
    HashList perCar = {&w[CAR_TEXTURE_SET_PER_CAR], 0, false};
    perCar.Add(bodySkin);
    perCar.Add(ride->GetDummyWheelHash());
    perCar.Add(ride->GetDummySpinnerHash());
    perCar.Add(FormatHash("%s_SKIN2", base));
    perCar.Add(FormatHash("%s_SKIN3", base));
    perCar.Add(FormatHash("%s_SKIN4", base));
    // Every light texture the renderer may swap in (zero entries are skipped).
    for (int i = 0; i < CAR_TEXTURE_SET_NUM_LIGHTS; i++)
        perCar.Add(w[CAR_TEXTURE_SET_LIGHTS + i]);
    for (int i = 0; i < CAR_TEXTURE_SET_NUM_LIGHT_STATES; i++)
        perCar.Add(w[CAR_TEXTURE_SET_LIGHT_STATES + i]);
    static const char *const misc[] = {"%s_MISC", "%s_INTERIOR", "%s_BADGING", "%s_BADGING_EU",
                                       "%s_SIDELIGHT", "%s_DOOR_HANDLE", "%s_LOGO"};
    for (const char *format : misc)
        perCar.Add(FormatHash(format, base));
    if (gCarLinks.GetGameFlowState() != CAR_GAMEFLOW_RACING)
        perCar.Add(bStringHash("AUDIO_SKIN"));
    perCar.Add(w[CAR_TEXTURE_SET_SHADOW]);
    perCar.Add(FormatHash("%s_NEON", base));
    perCar.Add(w[CAR_TEXTURE_SET_TIRE]);
    perCar.Add(w[CAR_TEXTURE_SET_RIM]);
    perCar.Add(w[CAR_TEXTURE_SET_RIM_BLUR]);
    if (frontEndMode || queueValue != 0)
        perCar.Add(GetPartTextureHash(ride->GetPart(CARSLOT_ENGINE)));
    static const char *const shapes[3] = {"SQUARE", "RECT", "WIDE"};
    // The texture slots must be numbered consecutively, eight to a zone: zone 2 with k = 3 is slot
    // 19 after the first. A zone whose shape matches none of the three is skipped with all its
    // textures.
    for (int zone = 0; zone < 7; zone++)
    {
        const CarPart *decal = ride->GetPart(CARSLOT_DECAL_HOOD + zone);
        if (decal == nullptr || !decal->HasAttribute(shapeKey))
            continue;
        uint32_t shape = decal->GetAttribute(shapeKey, 0);
        const char *suffix = nullptr;
        for (int s = 0; s < 3; s++)
        {
            if (shape == bStringHash(shapes[s]))
                suffix = s == 0 ? "_SQUARE" : (s == 1 ? "_RECT" : "_WIDE");
        }
        if (suffix == nullptr)
            continue;
        for (int k = 0; k < 8; k++)
        {
            const CarPart *tex = ride->GetPart(CARSLOT_DECAL_HOOD_TEX0 + 8 * zone + k);
            if (tex != nullptr && tex->HasAttribute(nameKey))
                perCar.Add(bStringHashAppend(suffix, tex->GetAttribute(nameKey, 0)));
        }
    }
    w[CAR_TEXTURE_SET_PER_CAR_COUNT] = (uint32_t)perCar.Count;

    HashList sources = {&w[CAR_TEXTURE_SET_SOURCES], 0, false};
    for (int layer = 0; layer < 4; layer++)
    {
        sources.Add(GetVinylTextureHash(ride, layer));
        sources.Add(GetVinylMaskHash(ride, layer));
    }
    sources.Add(GetDoorlineTextureHash(ride));
    sources.Add(GetDoorlineMaskHash(ride));
    sources.Add(GetWheelTextureHash(ride));
    sources.Add(GetWheelMaskHash(ride));
    sources.Add(GetSpinnerTextureHash(ride));
    sources.Add(GetSpinnerMaskHash(ride));
    w[CAR_TEXTURE_SET_SOURCE_COUNT] = (uint32_t)sources.Count;
    // Only the return value is doubled. The count stored in the set is the real number of entries,
    // so reading the list by it stays within what was written.
    return sources.Overflow ? sources.Count * 2 : sources.Count;
}
