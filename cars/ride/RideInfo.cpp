/*
 * Keeps the parts fitted to one car by slot and derives from them which slots are visible, the
 * hood underside and door parts, the hydraulics level, the aero upgrades and the collision volume.
 * Parts are pointers found in TheCarPartDatabase by car type, slot, key and level. SetPart stores
 * one and then has UpdatePartVisibility rebuild the derived state. Random outfitting goes from the
 * performance levels through chance tables to SetPart. Snapshots store parts as database indices,
 * so a read needs the same database order as the write.
 */
#include "cars/ride/RideInfo.h"
#include "cars/ride/RideSummary.h"

#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeInfo.h"

#include <cstdio>
#include <cstring>

// Body table of the random outfitting: slot, fallback (true: stock part), chances of levels 0..3
// for rows 0..3 of the performance level.
struct BodyTableRow
{
    int Slot;
    bool StockFallback;
    uint8_t Chances[4][4];
};

#define COMMON_CHANCES {{60, 30, 10, 0}, {20, 60, 20, 0}, {0, 20, 60, 20}, {0, 10, 20, 70}}
#define PAINT_CHANCES {{0, 70, 30, 0}, {0, 70, 20, 10}, {0, 20, 60, 20}, {0, 10, 20, 70}}

static const BodyTableRow sBodyTable[14] = {
    {CARSLOT_HOOD, true, COMMON_CHANCES},
    {CARSLOT_ROOF, true, COMMON_CHANCES},
    {CARSLOT_SPOILER, true, COMMON_CHANCES},
    {CARSLOT_EXHAUST, true, COMMON_CHANCES},
    {CARSLOT_WING_MIRROR, true, COMMON_CHANCES},
    {CARSLOT_BRAKELIGHT, true, COMMON_CHANCES},
    {CARSLOT_HEADLIGHT, true, COMMON_CHANCES},
    {CARSLOT_HEADLIGHT_BULB, true, COMMON_CHANCES},
    {CARSLOT_WINDOW_TINT, false, COMMON_CHANCES},
    {CARSLOT_BASE_PAINT, true, PAINT_CHANCES},
    {CARSLOT_PAINT_RIM, false, {{70, 20, 10, 0}, {50, 30, 20, 0}, {20, 10, 60, 10}, {0, 10, 20, 70}}},
    {CARSLOT_PAINT_SPINNER, false, PAINT_CHANCES},
    {CARSLOT_NEON, false, {{90, 10, 0, 0}, {40, 50, 10, 0}, {30, 20, 50, 0}, {30, 10, 30, 30}}},
    {CARSLOT_FRONT_BUMPER, false, COMMON_CHANCES},
};
// Index of the CARSLOT_BASE_PAINT entry above, counted from 0. It has to follow that entry when
// the table is reordered, because RandomizeVinylsAndPaint draws the paint level through it.
static const int BODY_TABLE_BASE_PAINT_ROW = 9;

static const uint8_t sRimChances[4][4] = {{70, 20, 10, 0}, {50, 40, 10, 0}, {10, 20, 50, 20}, {0, 10, 20, 70}};
// Percent chance by overall level that one full vinyl replaces the separate layers: none at levels
// 0 and 1, 5 at level 2 and 10 at level 3.
static const uint8_t sFullVinylChance[4] = {0, 0, 5, 10};
// Indexed by vinyl layer, overall level and part level, in that order.
static const uint8_t sVinylLayerChances[3][4][4] = {
    {{95, 0, 5, 0}, {90, 0, 10, 0}, {80, 0, 20, 0}, {65, 0, 35, 0}},
    {{80, 10, 10, 0}, {70, 15, 10, 5}, {55, 25, 15, 5}, {40, 20, 20, 20}},
    {{95, 0, 0, 5}, {90, 0, 0, 10}, {80, 0, 0, 20}, {65, 0, 0, 35}},
};
// Group numbers are compared with the kit number of a vinyl part in GetRandomVinyl. The callers
// repeat the lengths of these arrays as plain numbers, so a changed list needs its count changed
// too.
static const int sVinylGroupsLayer0[] = {23};
static const int sVinylGroupsLayer1[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20};
static const int sVinylGroupsLayer2[] = {25};
static const int sVinylGroupsFull[] = {24, 26, 27};

// RandomizeVinylsAndPaint draws one of the five sets for a layer and deals its four colours to the
// layer's colour slots in shuffled order.
static const char *const sVinylColourSets[5][4] = {
    {"VINYL_L1_COLOR01", "VINYL_L1_COLOR02", "VINYL_L2_COLOR11", "VINYL_L1_COLOR09"},
    {"VINYL_L1_COLOR01", "VINYL_L1_COLOR02", "VINYL_L1_COLOR03", "VINYL_L1_COLOR04"},
    {"VINYL_L1_COLOR02", "VINYL_L1_COLOR03", "VINYL_L1_COLOR04", "VINYL_L1_COLOR05"},
    {"VINYL_L1_COLOR02", "VINYL_L3_COLOR12", "VINYL_L3_COLOR13", "VINYL_L3_COLOR14"},
    {"VINYL_L1_COLOR02", "VINYL_L3_COLOR18", "VINYL_L3_COLOR19", "VINYL_L3_COLOR20"},
};

// Column 0 is the base paint that selects the row; columns 1 to 5 are the accents drawn for it.
// Column 1 repeats column 0, so an accent can come out in the paint's own colour.
static const char *const sAccentPaints[5][6] = {
    {"GLOSS_L1_COLOR02", "GLOSS_L1_COLOR02", "GLOSS_L1_COLOR07", "GLOSS_L2_COLOR02", "GLOSS_L2_COLOR07",
     "GLOSS_L2_COLOR13"},
    {"GLOSS_L1_COLOR03", "GLOSS_L1_COLOR03", "GLOSS_L1_COLOR02", "GLOSS_L2_COLOR01", "GLOSS_L2_COLOR06",
     "GLOSS_L3_TEST07"},
    {"GLOSS_L2_COLOR01", "GLOSS_L2_COLOR01", "GLOSS_L2_COLOR02", "GLOSS_L2_COLOR07", "GLOSS_L2_COLOR11",
     "GLOSS_L2_COLOR03"},
    {"GLOSS_L2_COLOR17", "GLOSS_L2_COLOR17", "GLOSS_L1_COLOR02", "GLOSS_L1_COLOR04", "GLOSS_L2_COLOR01",
     "GLOSS_L2_COLOR07"},
    {"METAL_L2_COLOR01", "METAL_L2_COLOR01", "GLOSS_L1_COLOR02", "GLOSS_L1_COLOR07", "METAL_L2_COLOR05",
     "METAL_L3_TEST04"},
};

static const char *const sStockVinylColours[4] = {"VINYL_L1_COLOR09", "VINYL_L1_COLOR02", "VINYL_L2_COLOR11",
                                                  "VINYL_L1_COLOR01"};

// Performance parts installed by the body kit: front bumper, rear bumper, skirt, spoiler by level.
static const int sAeroParts[4][2] = {{CARSLOT_FRONT_BUMPER, 56}, {CARSLOT_REAR_BUMPER, 62}, {CARSLOT_SKIRT, 59},
                                     {CARSLOT_SPOILER, 65}};

// The name hashes of the 69 rows of the part-type name table, computed once.
static const uint32_t *GetPartTypeRowHashes()
{
    // The index of a hash is also the slot number that the hiding attributes act on, so the order
    // of the name table matters here.
    static uint32_t hashes[CAR_PART_TYPE_COUNT];
    static bool built = false;
    if (!built)
    {
        for (int i = 0; i < CAR_PART_TYPE_COUNT; i++)
            hashes[i] = bStringHash(GetPartTypeNameRow(i));
        built = true;
    }
    return hashes;
}

// The first level i of 0..3 for which r lies below the sum of the chances of 0..i; -1 when the
// chances sum to less than r.
static int DrawLevel(const uint8_t chances[4])
{
    // Example with {0, 20, 60, 20}: a draw of 0..19 gives level 1, 20..79 gives level 2 and 80..99
    // gives level 3. Level 0 cannot come out, because no draw lies below a sum of 0.
    int r = (int)bRandom(100u);
    int sum = 0;
    for (int i = 0; i < 4; i++)
    {
        sum += chances[i];
        if (r < sum)
            return i;
    }
    return -1;
}

// Levels outside 0..3 use the nearest row of the four-row chance tables; a level of 5 reads row 3.
static int ClampRow(int row)
{
    return row < 0 ? 0 : (row > 3 ? 3 : row);
}

// The car type's name, bounded by its field.
static void GetCarName(const CarTypeInfo *carType, char *out, int size)
{
    if (carType == nullptr)
    {
        out[0] = 0;
        return;
    }
    carType->GetName(out, size);
}

// Init does not touch the wheel and spinner hashes, so both constructors clear them. Type -1
// stands for a ride without a car.
RideInfo::RideInfo() : DummyWheelHash(0), DummySpinnerHash(0)
{
    Init(-1, 0, 0, 0);
}

// Brings the members into a defined state and leaves the copying to operator=, so the list of
// copied members is kept in one place.
RideInfo::RideInfo(const RideInfo &other) : DummyWheelHash(0), DummySpinnerHash(0)
{
    Init(-1, 0, 0, 0);
    *this = other;
}

// Empties the slots and marks them visible without running UpdatePartVisibility, so no door or
// hood underside part is looked up yet. The second parameter has no effect.
void RideInfo::Init(int carType, int, int savedFlag, int sessionFlag)
{
    Type = carType;
    Flags[0] = 0;
    Flags[1] = (uint8_t)savedFlag;
    Flags[2] = (uint8_t)sessionFlag;
    Flags[3] = 1;
    ByteAfterPerformance = 255;
    HydraulicsLevel = 0;
    DummySkinHash = 0;
    Word = 0;
    ExtraPart = nullptr;
    for (int i = 0; i < CAR_SLOT_COUNT; i++)
    {
        Parts[i] = nullptr;
        Visible[i] = 1;
    }
    Performance.SetCarType(carType);
}

// Parts are copied as pointers, so both rides refer to the same database parts. Visible is copied
// as it stands and not recomputed. Members are listed by hand, so a new one has to be added here
// to survive a copy.
RideInfo &RideInfo::operator=(const RideInfo &other)
{
    if (this == &other)
        return *this;
    Type = other.Type;
    memcpy(Flags, other.Flags, sizeof(Flags));
    Performance = other.Performance;
    ByteAfterPerformance = other.ByteAfterPerformance;
    HydraulicsLevel = other.HydraulicsLevel;
    DummySkinHash = other.DummySkinHash;
    DummyWheelHash = other.DummyWheelHash;
    DummySpinnerHash = other.DummySpinnerHash;
    memcpy(Parts, other.Parts, sizeof(Parts));
    memcpy(Visible, other.Visible, sizeof(Visible));
    Word = other.Word;
    ExtraPart = other.ExtraPart;
    return *this;
}

const CarTypeInfo *RideInfo::GetCarTypeInfo() const
{
    return GetCarTypeInfoByIndex(Type);
}

// Returns the part that was in the slot. A slot out of range or one for a hood decal texture is
// refused with null and nothing changes. The hood underside is refused too, but its present part
// is returned, since UpdatePartVisibility derives it from the hood. A null part empties the slot.
const CarPart *RideInfo::SetPart(int slot, const CarPart *part)
{
    if (slot < 0 || slot >= CAR_SLOT_COUNT)
        return nullptr;
    if (slot >= CARSLOT_DECAL_HOOD_TEX0 && slot <= CARSLOT_DECAL_HOOD_TEX7)
        return nullptr;
    if (slot == CARSLOT_HOOD_UNDER)
        return Parts[slot];
    const CarPart *previous = Parts[slot];
    Parts[slot] = part;
    UpdatePartVisibility();
    return previous;
}

// SetPart refuses these slots, so emptying one goes through here; other slots are ignored.
void RideInfo::ClearHoodDecalTexture(int slot)
{
    if (slot < CARSLOT_DECAL_HOOD_TEX0 || slot > CARSLOT_DECAL_HOOD_TEX7)
        return;
    Parts[slot] = nullptr;
    UpdatePartVisibility();
}

// Installs the widebody kit k: its door parts and widebody decals are found by key.
static void InstallWidebodyParts(const CarPart **parts, int carType, int kit)
{
    // Both name lists are in slot order: entry i belongs to the first slot of its group plus i.
    static const char *const decalNames[4] = {"DECAL_LEFT_DOOR_RECT_MEDIUM", "DECAL_RIGHT_DOOR_RECT_MEDIUM",
                                              "DECAL_LEFT_QUARTER_RECT_MEDIUM", "DECAL_RIGHT_QUARTER_RECT_MEDIUM"};
    static const char *const doorNames[6] = {"LEFT", "RIGHT", "PANEL_LEFT", "PANEL_RIGHT", "SILL_LEFT", "SILL_RIGHT"};
    char name[64];
    GetCarName(GetCarTypeInfoByIndex(carType), name, sizeof(name));
    char prefix[96];
    snprintf(prefix, sizeof(prefix), "%s_WIDE%d_", name, kit);
    // The hashed prefix seeds the hash of each name, so the prefix is hashed once for the group.
    // For a car named X and kit 2 the keys stand for texts such as
    // X_WIDE2_DECAL_LEFT_DOOR_RECT_MEDIUM and X_KITW02_DOOR_LEFT.
    uint32_t decalSeed = bStringHash(prefix);
    for (int i = 0; i < 4; i++)
    {
        uint32_t key = bStringHashAppend(decalNames[i], decalSeed);
        // Written straight into the array, since this runs inside UpdatePartVisibility; SetPart
        // would call that again and recurse without end.
        parts[CARSLOT_WIDEBODY_DECAL_LEFT_DOOR + i] =
            TheCarPartDatabase.FindPart(carType, CARSLOT_WIDEBODY_DECAL_LEFT_DOOR + i, key, nullptr, -1);
    }
    snprintf(prefix, sizeof(prefix), "%s_KITW0%d_DOOR_", name, kit);
    uint32_t doorSeed = bStringHash(prefix);
    for (int i = 0; i < 6; i++)
    {
        uint32_t key = bStringHashAppend(doorNames[i], doorSeed);
        parts[CARSLOT_DOOR_LEFT + i] = TheCarPartDatabase.FindPart(carType, CARSLOT_DOOR_LEFT + i, key, nullptr, -1);
    }
}

static void SetSlotsVisible(uint8_t *visible, const int *slots, int count, uint8_t value)
{
    for (int i = 0; i < count; i++)
        visible[slots[i]] = value;
}

// Handed through the attribute walk as an untyped pointer. Both pointers are borrowed and have to
// stay valid for the length of the walk.
struct HideContext
{
    uint8_t *Visible;
    const uint32_t *RowHashes;
};

// A hiding attribute names a part type; the slot numbered like that name's row is hidden.
static void HidePartTypeOfAttribute(const CarPartAttribute *attribute, void *context)
{
    const HideContext *c = (const HideContext *)context;
    if (attribute->Key != CARPART_ATTRIB_HIDE_PART_TYPE)
        return;
    // The row number doubles as the index into Visible. A value that matches no row hides nothing.
    for (int row = 0; row < CAR_PART_TYPE_COUNT; row++)
    {
        if (c->RowHashes[row] == attribute->Value)
        {
            c->Visible[row] = 0;
            return;
        }
    }
}

// Starts with everything visible and visits the slots in ascending order. For each slot the hide
// attributes of its part are applied first and then the rules of the slot itself, so a later slot
// can override an earlier one. It also writes to Parts and the hydraulics level, so it has to run
// after any change of the parts. A part stored here in a slot with a higher number has its own
// attributes walked in the same pass.
void RideInfo::UpdatePartVisibility()
{
    // The calls below pass the lengths 10 and 5 as plain numbers, which have to match these lists.
    static const int bodySlots[] = {CARSLOT_FRONT_BUMPER, CARSLOT_REAR_BUMPER, CARSLOT_BODY, CARSLOT_SKIRT,
                                    CARSLOT_FENDER,       CARSLOT_QUARTER,     55,           56,
                                    57,                   58};
    static const int wideSlots[] = {CARSLOT_WIDE_BODY, 59, 60, 61, 62};
    static const uint32_t hoodUnderKey = bStringHash("HOODUNDER");
    const uint32_t *rowHashes = GetPartTypeRowHashes();

    memset(Visible, 1, sizeof(Visible));
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
    {
        const CarPart *part = Parts[s];
        if (part != nullptr)
        {
            // Walked by list position: a damaged list that names one attribute twice would send
            // a walk that restarts behind an attribute pointer round for ever.
            HideContext context = {Visible, rowHashes};
            part->WalkAttributes(HidePartTypeOfAttribute, &context);
        }
        switch (s)
        {
        case CARSLOT_WIDE_BODY:
            // Level 0 is the stock entry of the slot and counts as no kit, just like an empty
            // slot.
            if (part != nullptr && part->GetUpgradeLevel() > 0)
            {
                InstallWidebodyParts(Parts, Type, part->GetKitNumber());
                SetSlotsVisible(Visible, bodySlots, 10, 0);
                SetSlotsVisible(Visible, wideSlots, 5, 1);
            }
            else
            {
                // Without a kit the doors go back to the first part found for their slot; key 0
                // matches any key.
                for (int d = CARSLOT_DOOR_LEFT; d <= CARSLOT_DOOR_SILL_RIGHT; d++)
                    Parts[d] = TheCarPartDatabase.FindPart(Type, d, 0, nullptr, -1);
                // This shows body slots again even when the part of a lower slot hid them. Parts
                // of later slots can still hide them.
                SetSlotsVisible(Visible, bodySlots, 10, 1);
                SetSlotsVisible(Visible, wideSlots, 5, 0);
            }
            break;
        case CARSLOT_HOOD:
            // The hood names its underside by key in the HOODUNDER attribute. Without the
            // attribute the key is 0 and the first underside part of the car is taken.
            if (part != nullptr)
                Parts[CARSLOT_HOOD_UNDER] = TheCarPartDatabase.FindPart(
                    Type, CARSLOT_HOOD_UNDER, part->GetAttribute(hoodUnderKey, 0), nullptr, -1);
            break;
        case CARSLOT_ENGINE:
            // In the front end a fitted engine brings back the hood, its underside, its decal and
            // the engine, undoing what the engine's own attributes and those of lower slots have
            // hidden.
            if (part != nullptr && gCarLinks.GetGameFlowState() == CAR_GAMEFLOW_IN_FRONTEND)
            {
                Visible[CARSLOT_HOOD] = 1;
                Visible[CARSLOT_HOOD_UNDER] = 1;
                Visible[CARSLOT_DECAL_HOOD] = 1;
                Visible[CARSLOT_ENGINE] = 1;
            }
            break;
        case CARSLOT_FRONT_WHEEL:
            if (gCarLinks.GetPaintScreenFlag())
                Visible[CARSLOT_FRONT_WHEEL] = 0;
            break;
        case CARSLOT_HYDRAULICS:
            if (part != nullptr)
                HydraulicsLevel = (uint8_t)part->GetUpgradeLevel();
            break;
        default:
            break;
        }
    }
}

// Fits the level 0 part to each slot that has one. Vinyl layers and decal textures are skipped and
// keep their contents, the paint is picked by key, and the vinyl colours follow in a loop of their
// own.
void RideInfo::SetStockParts(bool alternatePaint)
{
    const CarTypeInfo *carType = GetCarTypeInfo();
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
    {
        if ((s >= CARSLOT_VINYL_LAYER0 && s <= CARSLOT_VINYL_LAYER3) ||
            (s >= CARSLOT_DECAL_HOOD_TEX0 && s <= CARSLOT_DECAL_TEX_LAST))
            continue;
        if (s == CARSLOT_BASE_PAINT)
        {
            // Without a car type record the key stays 0, which accepts the first paint found.
            uint32_t key = 0;
            if (carType != nullptr)
                key = alternatePaint ? carType->AltStockPaintKey : carType->StockPaintKey;
            const CarPart *paint = TheCarPartDatabase.FindPart(Type, s, key, nullptr, -1);
            if (paint != nullptr)
                SetPart(s, paint);
            continue;
        }
        const CarPart *part = TheCarPartDatabase.FindPartOfLevel(Type, s, 0);
        // A slot without a level 0 part keeps the part it has and is not emptied.
        if (part != nullptr && IsSettableSlot(s))
            SetPart(s, part);
    }
    for (int layer = 0; layer < 4; layer++)
    {
        for (int c = 0; c < 4; c++)
        {
            // Four colour slots per layer lie in a row: layer 2, colour 3 is the first colour slot
            // plus 11. Here a colour that is not found empties its slot.
            int slot = CARSLOT_VINYL_COLOUR0_0 + 4 * layer + c;
            SetPart(slot, TheCarPartDatabase.FindPart(Type, slot, bStringHash(sStockVinylColours[c]), nullptr, -1));
        }
    }
}

// The n-th part of a slot's search sequence (any key) of a level.
static const CarPart *GetNthPart(int carType, int slot, int level, int n)
{
    // FindPart goes on behind the part passed as its fourth argument, so n = 2 takes three
    // lookups. Level -1 accepts any level. The result is null when the sequence ends before n.
    const CarPart *p = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, level);
    for (int i = 0; p != nullptr && i < n; i++)
        p = TheCarPartDatabase.FindPart(carType, slot, 0, p, level);
    return p;
}

// Draws a new base paint from all levels and then empties the four vinyl layers; the colour slots
// keep their parts. A car without any paint part is left unchanged, vinyls included.
void RideInfo::ClearVinyls()
{
    int count = TheCarPartDatabase.CountParts(Type, CARSLOT_BASE_PAINT, 0, -1);
    if (count == 0)
        return;
    SetPart(CARSLOT_BASE_PAINT, GetNthPart(Type, CARSLOT_BASE_PAINT, -1, (int)bRandom((unsigned)count)));
    for (int s = CARSLOT_VINYL_LAYER0; s <= CARSLOT_VINYL_LAYER3; s++)
        SetPart(s, nullptr);
}

// Counting and fetching use the same type, slot, key and level, so the drawn index lies within the
// sequence. The check for 0 keeps bRandom from being asked for an empty range.
const CarPart *RideInfo::GetRandomPartOfLevel(int slot, int level) const
{
    int count = TheCarPartDatabase.CountParts(Type, slot, 0, level);
    if (count == 0)
        return nullptr;
    return GetNthPart(Type, slot, level, (int)bRandom((unsigned)count));
}

// A level without parts empties the slot, because the null result is stored as well. The
// visibility is refreshed here since SetPart is bypassed.
void RideInfo::SetRandomPartOfLevel(int slot, int level)
{
    if (slot < 0 || slot >= CAR_SLOT_COUNT || !IsSettableSlot(slot))
        return;
    Parts[slot] = GetRandomPartOfLevel(slot, level);
    UpdatePartVisibility();
}

// For n = 3 the names are DUMMY_SKIN3, DUMMY_WHEEL3 and DUMMY_SPINNER3. The skin hash is 0 unless
// the car type allows dummy skins; the wheel and spinner hashes are set in any case.
void RideInfo::SetDummySkin(int n)
{
    char name[32];
    const CarTypeInfo *carType = GetCarTypeInfo();
    snprintf(name, sizeof(name), "DUMMY_SKIN%d", n);
    DummySkinHash = carType != nullptr && carType->AllowDummySkin != 0 ? bStringHash(name) : 0;
    snprintf(name, sizeof(name), "DUMMY_WHEEL%d", n);
    DummyWheelHash = bStringHash(name);
    snprintf(name, sizeof(name), "DUMMY_SPINNER%d", n);
    DummySpinnerHash = bStringHash(name);
}

// The upgrades are matched to the fitted parts first, because Performance.Update works from the
// upgrades. A ride without a car is left alone.
void RideInfo::UpdatePerformance(bool computerDriven, bool simulateLaunch, bool partsAreCurrent, bool useRaceMode)
{
    if (Type == -1)
        return;
    ApplyPartPerformance(computerDriven, false);
    Performance.Update(simulateLaunch, partsAreCurrent, useRaceMode);
}

// Fits the first part of a level into a slot when one exists.
static void SetFirstPartOfLevel(RideInfo *ride, int slot, int level)
{
    const CarPart *part = TheCarPartDatabase.FindPartOfLevel(ride->GetCarType(), slot, level);
    if (part != nullptr)
        ride->SetPart(slot, part);
}

// For a computer driver the aero upgrades are chosen towards a target, otherwise they are rebuilt
// from the fitted body parts. After that the engine and brake parts are fitted to match the
// installed upgrades, so upgrades must be in place before this is called.
void RideInfo::ApplyPartPerformance(bool computerDriven, bool randomize)
{
    PerformanceUpgrades &upgrades = GetUpgrades();
    if (computerDriven)
    {
        // The target is the mean of three level fractions: 1.0, 0.5 and 0.6 give 0.7. It is then
        // held within 0..1.
        float target = (upgrades.GetLevelFraction(PERF_PACKAGE_TYPE_TIRES) +
                        upgrades.GetLevelFraction(PERF_PACKAGE_TYPE_SUSPENSION) + upgrades.GetLevelFraction(0)) /
                       3.0f;
        target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
        static const int aero[1] = {PERF_PACKAGE_TYPE_AERO};
        upgrades.ChoosePartsForTarget(target, aero, 1);
        // Has to follow the choice of the aero upgrades, since the random outfitting reads the
        // aero level.
        if (randomize)
            RandomizeVisualParts();
    }
    else
    {
        const CarPart *wide = Parts[CARSLOT_WIDE_BODY];
        if (wide != nullptr && wide->GetUpgradeLevel() > 0)
        {
            // A widebody kit stands in for the separate bumpers, skirt and spoiler, whose own
            // levels are not looked at in this case.
            upgrades.InstallPackage(3, PERF_PACKAGE_TYPE_AERO);
        }
        else
        {
            // Cleared first, so that a body part taken off since the last call no longer counts.
            upgrades.ClearCategory(PERF_PACKAGE_TYPE_AERO);
            for (int i = 0; i < 4; i++)
            {
                const CarPart *part = Parts[sAeroParts[i][0]];
                if (part == nullptr || part->GetUpgradeLevel() < 1)
                    continue;
                // Each kind of part has three consecutive ids, one per level: a rear bumper of
                // level 2 installs 62 + 2 - 1 = 63. Without the limit a front bumper of level 4
                // would reach 59, the first id of the skirt.
                int level = part->GetUpgradeLevel() > 3 ? 3 : part->GetUpgradeLevel();
                upgrades.InstallPartById(sAeroParts[i][1] + level - 1, true, false);
            }
        }
    }
    // All three packages have to be installed at 3, or all three at 2; any other combination falls
    // back to engine level 0. Level 1 is not produced.
    int engineLevel = 0;
    if (upgrades.IsPackageInstalled(3, 3) && upgrades.IsPackageInstalled(7, 3) && upgrades.IsPackageInstalled(4, 3))
        engineLevel = 3;
    else if (upgrades.IsPackageInstalled(3, 2) && upgrades.IsPackageInstalled(7, 2) &&
             upgrades.IsPackageInstalled(4, 2))
        engineLevel = 2;
    // When the car has no engine part of this level, the fitted one stays.
    SetFirstPartOfLevel(this, CARSLOT_ENGINE, engineLevel);

    // The first installed part in this order decides the brake level; with none of the three it is
    // 0.
    int brakeLevel = 0;
    if (upgrades.IsPartInstalled(40))
        brakeLevel = 1;
    else if (upgrades.IsPartInstalled(41))
        brakeLevel = 2;
    else if (upgrades.IsPartInstalled(43))
        brakeLevel = 3;
    SetFirstPartOfLevel(this, CARSLOT_FRONT_BRAKE, brakeLevel);
}

// The sum over the categories is scaled by 0.1 and cut to a whole number: 19 gives 1 and 20 gives
// 2. Callers clamp the result before using it as a table row.
int RideInfo::GetOverallLevel() const
{
    int sum = 0;
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
        sum += GetUpgrades().GetLevel(c);
    return (int)(sum * 0.1f);
}

// Outfits the car in an order that matters: the body table first, then the rear bumper and skirt
// to suit the front bumper drawn there, then the rims, and last the vinyls and paint. The upgrades
// are read, not changed.
void RideInfo::RandomizeVisualParts()
{
    int overall = GetOverallLevel();
    const PerformanceUpgrades &upgrades = GetUpgrades();
    int brakes = upgrades.GetLevel(PERF_PACKAGE_TYPE_BRAKES);
    int aero = upgrades.GetLevel(PERF_PACKAGE_TYPE_AERO);
    int tires = upgrades.GetLevel(PERF_PACKAGE_TYPE_TIRES);
    int engine = upgrades.GetLevel(PERF_PACKAGE_TYPE_ENGINE);

    for (int i = 0; i < 14; i++)
    {
        const BodyTableRow &row = sBodyTable[i];
        // The front bumper, roof and spoiler follow the aero level and the exhaust the engine
        // level, so their looks match the upgrades behind them. The other entries of the table use
        // the overall level.
        int tableRow = overall;
        if (row.Slot == CARSLOT_FRONT_BUMPER || row.Slot == CARSLOT_ROOF || row.Slot == CARSLOT_SPOILER)
            tableRow = aero;
        else if (row.Slot == CARSLOT_EXHAUST)
            tableRow = engine;
        else if (row.Slot == CARSLOT_FRONT_BRAKE)
            tableRow = brakes;
        int level = DrawLevel(row.Chances[ClampRow(tableRow)]);
        const CarPart *part;
        // A draw without a level gives the stock part or an empty slot, as the table entry says. A
        // drawn level for which the car has no part also gives null and empties the slot.
        if (level < 0)
            part = row.StockFallback ? TheCarPartDatabase.FindPartOfLevel(Type, row.Slot, 0) : nullptr;
        else
            part = GetRandomPartOfLevel(row.Slot, level);
        if (IsSettableSlot(row.Slot))
            SetPart(row.Slot, part);
    }

    const CarPart *front = Parts[CARSLOT_FRONT_BUMPER];
    if (front != nullptr)
    {
        char name[64];
        char text[128];
        GetCarName(GetCarTypeInfo(), name, sizeof(name));
        // The kit number is written with at least two digits: for a car named X and kit 3 the text
        // is X_KIT03_REAR_BUMPER.
        snprintf(text, sizeof(text), "%s_KIT%.2d_REAR_BUMPER", name, front->GetKitNumber());
        const CarPart *rear = TheCarPartDatabase.FindPart(Type, CARSLOT_REAR_BUMPER, bStringHash(text), nullptr, -1);
        snprintf(text, sizeof(text), "%s_KIT%.2d_SKIRT", name, front->GetKitNumber());
        const CarPart *skirt = TheCarPartDatabase.FindPart(Type, CARSLOT_SKIRT, bStringHash(text), nullptr, -1);
        // The kit is fitted only when both matching parts exist, so a lone rear bumper or skirt is
        // never mixed in; otherwise the two slots keep what they had.
        if (rear != nullptr && skirt != nullptr)
        {
            SetPart(CARSLOT_FRONT_BUMPER, front);
            SetPart(CARSLOT_REAR_BUMPER, rear);
            SetPart(CARSLOT_SKIRT, skirt);
        }
    }
    else
    {
        // With no front bumper drawn, the three slots get their level 0 parts, so the car does not
        // stay without bumpers where stock ones exist.
        SetFirstPartOfLevel(this, CARSLOT_FRONT_BUMPER, 0);
        SetFirstPartOfLevel(this, CARSLOT_REAR_BUMPER, 0);
        SetFirstPartOfLevel(this, CARSLOT_SKIRT, 0);
    }

    // The tire level picks the row. One rim is fitted to front and rear alike, and if none suits
    // the car the present wheels stay.
    int rimLevel = DrawLevel(sRimChances[ClampRow(tires)]);
    if (rimLevel >= 0)
    {
        const CarPart *rim = GetRandomRim(rimLevel);
        if (rim != nullptr)
        {
            SetPart(CARSLOT_FRONT_WHEEL, rim);
            SetPart(CARSLOT_REAR_WHEEL, rim);
        }
    }
    RandomizeVinylsAndPaint();
}

// Collects the rims of a level that have the wheel class of the car type and a size within its
// limits, both ends included, and draws one with equal chance. Null means that there is no car
// type or no suitable rim.
const CarPart *RideInfo::GetRandomRim(int level) const
{
    const CarTypeInfo *carType = GetCarTypeInfo();
    if (carType == nullptr)
        return nullptr;
    const CarPart *found[128];
    int count = 0;
    // The search stops at 128 suitable rims, the size of the array; later ones cannot be drawn.
    for (const CarPart *p = TheCarPartDatabase.FindPart(Type, CARSLOT_FRONT_WHEEL, 0, nullptr, level);
         p != nullptr && count < 128; p = TheCarPartDatabase.FindPart(Type, CARSLOT_FRONT_WHEEL, 0, p, level))
    {
        // Read as a signed byte, so a stored 255 compares as -1 and not as a very large rim.
        int size = (int8_t)p->GetRimSize();
        if ((int)p->GetWheelClass() == carType->WheelClass && size >= carType->MinRimSize &&
            size <= carType->MaxRimSize)
            found[count++] = p;
    }
    if (count == 0)
        return nullptr;
    return found[bRandom((unsigned)count)];
}

// Collects up to 512 vinyls of the wanted groups and draws one with equal chance. The search goes
// through the slot of layer 0 whichever layer the vinyl is meant for; the groups alone tell the
// layers apart.
const CarPart *RideInfo::GetRandomVinyl(int level, const int *groups, int groupCount) const
{
    const CarPart *found[512];
    int count = 0;
    for (const CarPart *p = TheCarPartDatabase.FindPart(Type, CARSLOT_VINYL_LAYER0, 0, nullptr, level);
         p != nullptr && count < 512; p = TheCarPartDatabase.FindPart(Type, CARSLOT_VINYL_LAYER0, 0, p, level))
    {
        for (int g = 0; g < groupCount; g++)
        {
            if (p->GetKitNumber() == groups[g])
            {
                found[count++] = p;
                // One entry per vinyl, so a group listed twice would not double its chance.
                break;
            }
        }
    }
    if (count == 0)
        return nullptr;
    return found[bRandom((unsigned)count)];
}

// Fits either one full vinyl or up to three layers with colours, then draws the base paint and,
// for some paints, matching spoiler and exhaust accents. The overall level is clamped once at the
// top because it indexes several four-entry tables.
void RideInfo::RandomizeVinylsAndPaint()
{
    int overall = ClampRow(GetOverallLevel());
    if ((int)bRandom(100u) < sFullVinylChance[overall])
    {
        const CarPart *vinyl = GetRandomVinyl(-1, sVinylGroupsFull, 3);
        // An advertiser vinyl is turned down without another draw, and the vinyls already fitted
        // then stay.
        if (vinyl != nullptr && !gCarLinks.IsAdvertiserVinyl(vinyl))
        {
            // A full vinyl is used alone: it goes into layer 0 and the three layers above it are
            // emptied.
            for (int s = CARSLOT_VINYL_LAYER0 + 1; s <= CARSLOT_VINYL_LAYER3; s++)
                SetPart(s, nullptr);
            SetPart(CARSLOT_VINYL_LAYER0, vinyl);
        }
    }
    else
    {
        static const int *const groups[3] = {sVinylGroupsLayer0, sVinylGroupsLayer1, sVinylGroupsLayer2};
        static const int groupCounts[3] = {1, 19, 1};
        const CarPart *vinyls[3];
        for (int layer = 0; layer < 3; layer++)
        {
            int level = DrawLevel(sVinylLayerChances[layer][overall]);
            // A layer with no vinyl of the drawn level gets null and is emptied in the loop below.
            vinyls[layer] = level < 0 ? nullptr : GetRandomVinyl(level, groups[layer], groupCounts[layer]);
        }
        for (int layer = 0; layer < 3; layer++)
            SetPart(CARSLOT_VINYL_LAYER0 + layer, vinyls[layer]);
        for (int layer = 0; layer < 3; layer++)
        {
            int order[4] = {0, 1, 2, 3};
            // Swapping keeps the four numbers a permutation, so each colour of the set is used
            // once per layer. With j = 2 in the first step, 0 1 2 3 becomes 2 1 0 3.
            for (int i = 0; i < 4; i++)
            {
                int j = (int)bRandom(4u);
                int t = order[i];
                order[i] = order[j];
                order[j] = t;
            }
            int set = (int)bRandom(5u);
            for (int c = 0; c < 4; c++)
            {
                int slot = CARSLOT_VINYL_COLOUR0_0 + 4 * layer + c;
                uint32_t key = bStringHash(sVinylColourSets[set][order[c]]);
                SetPart(slot, TheCarPartDatabase.FindPart(Type, slot, key, nullptr, -1));
            }
        }
    }

    const CarTypeInfo *carType = GetCarTypeInfo();
    const CarPart *stockPaint = TheCarPartDatabase.FindPart(
        Type, CARSLOT_BASE_PAINT, carType != nullptr ? carType->StockPaintKey : 0, nullptr, -1);
    // When called from RandomizeVisualParts this paint replaces the one fitted from the body
    // table. The stock paint steps in when the drawn level has no paint for this car.
    int level = DrawLevel(sBodyTable[BODY_TABLE_BASE_PAINT_ROW].Chances[overall]);
    const CarPart *paint = level < 0 ? nullptr : GetRandomPartOfLevel(CARSLOT_BASE_PAINT, level);
    if (paint == nullptr)
        paint = stockPaint;
    SetPart(CARSLOT_BASE_PAINT, paint);

    if (paint != nullptr)
    {
        // Accents are drawn only for a base paint that heads one of the five rows; with any other
        // paint the two accent slots keep their parts.
        for (int row = 0; row < 5; row++)
        {
            if (paint->GetKey() != bStringHash(sAccentPaints[row][0]))
                continue;
            // The two draws are independent, so spoiler and exhaust may differ. A draw of 0..4
            // becomes column 1..5, which skips the base paint key in column 0.
            int spoiler = (int)bRandom(5u);
            int exhaust = (int)bRandom(5u);
            SetPart(CARSLOT_PAINT_SPOILER, TheCarPartDatabase.FindPart(
                                               Type, CARSLOT_PAINT_SPOILER,
                                               bStringHash(sAccentPaints[row][1 + spoiler]), nullptr, -1));
            SetPart(CARSLOT_PAINT_EXHAUST, TheCarPartDatabase.FindPart(
                                               Type, CARSLOT_PAINT_EXHAUST,
                                               bStringHash(sAccentPaints[row][1 + exhaust]), nullptr, -1));
            break;
        }
    }
}

// Gives the highest slot number open to audio components for a trunk audio level and car type. At
// level 3 it is 46 for types 8 to 10, 40 for the listed types and 39 for the rest.
int RideInfo::GetAudioComponentLastSlot(int level, int carType)
{
    const bool big = carType >= 8 && carType <= 10;
    switch (level)
    {
    case 1:
        return big ? 38 : 36;
    case 2:
        return big ? 40 : 38;
    case 3: {
        if (big)
            return 46;
        static const int kRoomy[] = {5, 13, 15, 18, 22, 25, 26, 28, 30};
        for (int type : kRoomy)
            if (type == carType)
                return 40;
        return 39;
    }
    default:
        // Levels 4 to 7 end at slot 35 whatever the car type; 0, negative levels and those above 7
        // end at 34.
        return level >= 4 && level <= 7 ? 35 : 34;
    }
}

// A component slot needs a trunk audio part above level 0, and the part's level then limits how
// far the slots reach.
bool RideInfo::IsAudioComponentSlotUsable(int slot) const
{
    if (slot < CARSLOT_TRUNK_AUDIO_COMP_0 || slot > CARSLOT_TRUNK_AUDIO_COMP_11)
        return false;
    const CarPart *audio = Parts[CARSLOT_TRUNK_AUDIO];
    if (audio == nullptr || audio->GetUpgradeLevel() == 0)
        return false;
    return slot <= GetAudioComponentLastSlot(audio->GetUpgradeLevel(), Type);
}

// Maps the value to a position of 0..1 in the tuning range and from there to the output range.
// With outputs 10 to 20 a value of 7 in tenths gives 0.7 and so 17. When the tuning is not active,
// -1 is passed as the mapped value.
void RideInfo::SetCustomTuningValue(float value, bool inTenths, bool active)
{
    float mapped = -1.0f;
    if (active)
    {
        const CustomTuningRange *range = GetTuningRangeRecord();
        float position;
        if (inTenths)
            position = value * 0.1f;
        else if (range->InputHigh != range->InputLow)
            position = (value - range->InputLow) / (range->InputHigh - range->InputLow);
        else
            position = 0.0f;
        // Values beyond the input limits end at the nearest output limit.
        position = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);
        mapped = range->OutputLow + (range->OutputHigh - range->OutputLow) * position;
    }
    Performance.SetCustomTuning(value, inTenths, mapped);
}

// One routine both writes and reads, so the order of the calls is the format. The type comes
// first, because the performance data and the part lookups depend on it. Flags 0 and 2, Word and
// ExtraPart are not in the stream and keep their values on a read.
void RideInfo::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("RideInfo");
    stream->Value32(&Type);
    stream->Value8(&Flags[1]);
    stream->Value8(&Flags[3]);
    stream->Value8(&ByteAfterPerformance);
    stream->Value8(&HydraulicsLevel);
    if (stream->IsReading())
    {
        // A car type that names no loaded record leaves the ride without a car.
        if (GetCarTypeInfoByIndex(Type) == nullptr)
            Type = -1;
        Performance.SetCarType(Type);
    }
    PerformanceUpgrades &upgrades = GetUpgrades();
    for (int i = 0; i < NUM_PERFORMANCE_CATEGORIES; i++)
        stream->Value32(&upgrades.FixedFlags[i]);
    PerformanceUpgradesPacked packed;
    if (!stream->IsReading())
        upgrades.Pack(packed, 0);
    else
        packed.Clear();
    // Bytes 5 to 13 of the packed upgrades are all that goes through the stream. On a read, Clear
    // has given the other bytes a defined value before Unpack gets the whole array.
    stream->Bytes(&packed.Bytes[5], 9);
    if (stream->IsReading())
    {
        upgrades.Unpack(packed.Bytes);
        // The tables are derived from the upgrades just unpacked; a ride without a car has nothing
        // to update.
        if (Type != -1)
            Performance.Update(true, true, true);
    }
    stream->Value32(&DummySkinHash);
    stream->Value32(&DummyWheelHash);
    stream->Value32(&DummySpinnerHash);
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
    {
        // A part is stored as a 16-bit database index, with -1 for an empty slot and for an index
        // above 32767, which would not fit.
        int16_t index = -1;
        if (!stream->IsReading())
        {
            int i = TheCarPartDatabase.GetPartIndex(Parts[s]);
            index = (int16_t)(i >= 0 && i <= 32767 ? i : -1);
        }
        stream->Value16(&index);
        if (stream->IsReading())
        {
            const CarPart *part = TheCarPartDatabase.GetPartByIndex(index);
            // A part of another part type cannot sit in this slot.
            if (part != nullptr && part->GetPartType() != GetPartTypeForSlot(s))
                part = nullptr;
            // Stored directly, since SetPart refuses some slots and would refresh the visibility
            // for each of them.
            Parts[s] = part;
        }
    }
    // Visible is not in the stream, so it is rebuilt once all the slots are filled.
    if (stream->IsReading())
        UpdatePartVisibility();
    stream->EndBlock();
}

// The hash stands for the base model name with _CV added, so a model named X gives that of X_CV.
// It is 0 when the car type table is not loaded or the type is unknown.
uint32_t RideInfo::GetDefaultCollisionVolumeHash() const
{
    if (!IsCarTypeTableLoaded())
        return 0;
    const CarTypeInfo *carType = GetCarTypeInfo();
    if (carType == nullptr)
        return 0;
    char base[40];
    carType->GetBaseModelName(base, sizeof(base));
    return bStringHashAppend("_CV", bStringHash(base));
}

// Starts from the volume of the car type and lets the CV attribute of the body in use replace it;
// a part without the attribute keeps the default.
uint32_t RideInfo::GetCollisionVolumeHash() const
{
    static const uint32_t cvKey = bStringHash("CV");
    uint32_t hash = GetDefaultCollisionVolumeHash();
    const CarPart *part = nullptr;
    // The visibility tells which body is in use, because UpdatePartVisibility hides the normal
    // body when a widebody kit is fitted. The flags therefore have to be up to date here.
    if (Parts[CARSLOT_BODY] != nullptr && Visible[CARSLOT_BODY])
        part = Parts[CARSLOT_BODY];
    else if (Parts[CARSLOT_WIDE_BODY] != nullptr && Parts[CARSLOT_WIDE_BODY]->GetUpgradeLevel() > 0 &&
             Visible[CARSLOT_WIDE_BODY])
        part = Parts[CARSLOT_WIDE_BODY];
    if (part != nullptr)
        hash = part->GetAttribute(cvKey, hash);
    return hash;
}

// Writes a one-line summary of the ride into the buffer and returns the buffer, untouched if it is
// null or has no size. The ride is not const because reading the ratings may update its tables.
const char *DescribeRide(RideInfo &ride, char *out, int size)
{
    if (out == nullptr || size <= 0) return out;
    const CarPart *paint = ride.GetPart(CARSLOT_BASE_PAINT);
    CarPerformance &performance = ride.GetPerformance();
    // The ratings bring stale tables up to date; the peak torque reads them as they are.
    const float acceleration = performance.GetAccelerationRating();
    const float topSpeed = performance.GetTopSpeedRating();
    const float handling = performance.GetHandlingRating();
    float rpm = 0.0f;
    const float torque = performance.GetPeakTorque(&rpm, false);
    // snprintf returns the length the full text would need, so a result of size or more means that
    // the text was cut, and nothing is appended after that.
    int used = std::snprintf(out, (size_t)size,
                             "type %d paint 0x%08X acceleration %.4f top speed %.4f handling %.4f peak torque %.2f installed",
                             ride.GetCarType(), paint != nullptr ? paint->GetKey() : 0u, acceleration, topSpeed, handling,
                             torque);
    const PerformanceUpgrades &upgrades = ride.GetUpgrades();
    // A space goes before the first number and commas before the others, as in "installed 3,7". If
    // it is still a space after the loop, no part was written.
    const char *separator = " ";
    for (int part = 0; part < NUM_PERFORMANCE_PARTS && used >= 0 && used < size; part++)
    {
        if (!upgrades.IsPartInstalled(part)) continue;
        used += std::snprintf(out + used, (size_t)(size - used), "%s%d", separator, part);
        separator = ",";
    }
    if (*separator == ' ' && used >= 0 && used < size) std::snprintf(out + used, (size_t)(size - used), " none");
    return out;
}
