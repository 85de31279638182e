/*
 * Turns impacts on a car into damage kept in three forms: byte values for a ring of sectors,
 * fixed-point amounts for regions of its box, and zone amounts tested against a line. The sector
 * values give each part a level of 0 to 3, and a change to another level above 0 emits an effect
 * before the renderer is told. Part levels need FindPartSectors to run first, since parts without
 * a sector are skipped, and effects wait until SetEnabled turns them on. Settings, sector lookup
 * and effects are reached through gCarLinks.
 */
#include "cars/ride/CarPartDamage.h"

#include "base/SnapshotStream.h"
#include "cars/CarLinks.h"

#include <cmath>
#include <cstring>

struct DamageablePart
{
    uint32_t MarkerHash;
    float Thresholds[4];
    int Flag;
    int Effect;
    const char *Name;
};

static const DamageablePart sDamageableParts[NUM_DAMAGEABLE_PARTS] = {
    {0xC4EC23C8, {0, 0.25f, 0.5f, 0.75f}, 0, 15, "Side Mirror Left"},
    {0x0BEA251B, {0, 0.25f, 0.5f, 0.75f}, 0, 16, "Side Mirror Right"},
    {0xAA35C17F, {0, 0.25f, 0.5f, 0.75f}, 0, 17, "License Plate Rear"},
    {0xC805F7E0, {0, 0.25f, 0.5f, 0.75f}, 0, 18, "License Plate Front"},
    {0x9DB90133, {0, 0.25f, 0.35f, 0.5f}, 0, 19, "Headlight Left"},
    {0xD09091C6, {0, 0.25f, 0.35f, 0.5f}, 0, 20, "Headlight Right"},
    {0x31A66786, {0, 0.25f, 0.45f, 0.65f}, 0, 21, "Brakelight Left"},
    {0xBF700A79, {0, 0.25f, 0.45f, 0.65f}, 0, 22, "Brakelight Right"},
    {0x6EC7E79F, {0, 0.15f, 0.3f, 0.45f}, 1, 24, "Window Front"},
    {0x3F68F920, {0, 0.05f, 0.1f, 0.15f}, 1, 25, "Window Rear"},
    {0x3DF28F69, {0, 0.05f, 0.1f, 0.15f}, 1, 26, "Window Left Front"},
    {0xE898CFAA, {0, 0.05f, 0.1f, 0.15f}, 1, 27, "Window Left Rear"},
    {0x64B0BB1C, {0, 0.05f, 0.1f, 0.15f}, 1, 28, "Window Right Front"},
    {0x2F96D0FD, {0, 0.05f, 0.1f, 0.15f}, 1, 29, "Window Right Rear"},
    {0x68100815, {0, 0.7f, 0.85f, 0.95f}, 0, 6, "Radiator"},
};

static const float sEffectIntensity[4] = {0.0f, 0.1f, 0.4f, 1.0f};

static bList sSectorRecords;

// Region weights per cell: regions 0 front, 1 rear, 2 left, 3 right, 4 top, 5 under. The upper
// twelve cells repeat the lower twelve with the front, rear and under weights scaled by 0.6.
static float sRegionWeights[NUM_DAMAGE_REGION_CELLS][NUM_DAMAGE_REGIONS];
static bool sRegionWeightsBuilt = false;

static void BuildRegionWeights()
{
    static const float along[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    static const float across[3] = {1.0f, 0.5f, 0.25f};
    for (int z = 0; z < 2; z++)
    {
        for (int y = 0; y < 3; y++)
        {
            for (int x = 0; x < 4; x++)
            {
                // Cells count x fastest, then y, then z. For x 3, y 0, z 0 this is cell 3, with
                // weights 1.0, 0.25, 1.0, 0.25, 0.5 and 0.75; the cell above it, 15, gets 0.6,
                // 0.15, 1.0, 0.25, 1.0 and 0.45.
                float *w = sRegionWeights[x + 12 * z + 4 * y];
                float scale = z == 1 ? 0.6f : 1.0f;
                w[0] = along[x] * scale;
                w[1] = along[3 - x] * scale;
                w[2] = across[y];
                w[3] = across[2 - y];
                w[4] = z == 1 ? 1.0f : 0.5f;
                w[5] = 0.75f * scale;
            }
        }
    }
    sRegionWeightsBuilt = true;
}

const float *GetRegionWeights(int cell)
{
    if (!sRegionWeightsBuilt)
        BuildRegionWeights();
    return sRegionWeights[cell < 0 ? 0 : (cell >= NUM_DAMAGE_REGION_CELLS ? NUM_DAMAGE_REGION_CELLS - 1 : cell)];
}

static int ScaleToCell(float v, float lo, float hi, int steps)
{
    float t = hi > lo ? (v - lo) / (hi - lo) : 0.0f;
    // From -1 to 1 in 4 steps, 0.5 gives t = 0.75 and cell 3; 1 gives 4, which the clamp brings
    // back to 3. Points outside the box land in the edge cells.
    int i = (int)std::floor(t * steps);
    return i < 0 ? 0 : (i >= steps ? steps - 1 : i);
}

int GetRegionCell(const CarDamageRegionRecord *region, const bVector3 &point)
{
    int x = ScaleToCell(point.x, region->BoxMin.x, region->BoxMax.x, 4);
    int y = ScaleToCell(point.y, region->BoxMin.y, region->BoxMax.y, 3);
    int z = ScaleToCell(point.z, region->BoxMin.z, region->BoxMax.z, 2);
    return x + 12 * z + 4 * y;
}

void CarDamageRegionRecord::OnImpact(const bVector3 &position, float force)
{
    const float *w = GetRegionWeights(GetRegionCell(this, position));
    for (int i = 0; i < NUM_DAMAGE_REGIONS; i++)
    {
        // Amounts are fixed point with 4096 as 1.0, so a weight of 1.0 and a force of 0.5 add
        // 2048. The sum is made in 64 bits so that it can be clamped before it is narrowed.
        int64_t v = Damage[i] + (int64_t)(w[i] * force * 4096.0f);
        Damage[i] = (int32_t)(v > 0x7FFFFFFF ? 0x7FFFFFFF : (v < 0 ? 0 : v));
    }
}

int CountCarDamageSectorRecords()
{
    return sSectorRecords.CountElements();
}

const char *CarPartDamage::GetPartName(int part)
{
    return part >= 0 && part < NUM_DAMAGEABLE_PARTS ? sDamageableParts[part].Name : nullptr;
}

uint32_t CarPartDamage::GetPartMarkerHash(int part)
{
    return part >= 0 && part < NUM_DAMAGEABLE_PARTS ? sDamageableParts[part].MarkerHash : 0;
}

CarPartDamage::CarPartDamage(void *car, uint32_t baseModelNameHash, const bVector3 &boxMin, const bVector3 &boxMax)
    : Car(car), BaseModelNameHash(baseModelNameHash), Enabled(0), AppliedLevels(0), AcceptedLevels(0)
{
    memset(Sectors.Values, 0, sizeof(Sectors.Values));
    memset(Sectors.ShownValues, 0, sizeof(Sectors.ShownValues));
    Sectors.Sum = 0;
    Sectors.ShownSum = 0;
    Sectors.EffectResets = 0;
    sSectorRecords.AddTail(&Sectors);
    Region.BoxMin = boxMin;
    Region.BoxMax = boxMax;
    for (int i = 0; i < NUM_DAMAGE_REGIONS; i++)
    {
        Region.Damage[i] = 0;
        Region.Effects[i] = nullptr;
    }
    if (!sRegionWeightsBuilt)
        BuildRegionWeights();
    // Filling the bytes with -1 marks each part as having no sector until FindPartSectors sets
    // one.
    memset(PartSectors, -1, sizeof(PartSectors));
    for (float &z : ZoneDamage) z = 0.0f;
}

CarPartDamage::~CarPartDamage()
{
    sSectorRecords.Remove(&Sectors);
}

void CarPartDamage::FindPartSectors(const CarDamageMarker *markers, int count)
{
    for (int m = 0; m < count; m++)
    {
        for (int p = 0; p < NUM_DAMAGEABLE_PARTS; p++)
        {
            // A part whose marker is absent keeps -1; if two markers carry one hash, the later one
            // sets the sector.
            if (markers[m].NameHash == sDamageableParts[p].MarkerHash)
                PartSectors[p] =
                    (int8_t)gCarLinks.GetDamageSector(markers[m].Position, Region.BoxMin, Region.BoxMax);
        }
    }
}

void CarPartDamage::SetEnabled(bool on)
{
    Enabled = on ? 1 : 0;
    if (on)
        ApplyLevels();
}

uint32_t CarPartDamage::ComputeLevels() const
{
    bool optionOn = gCarLinks.IsDamageOptionOn();
    uint32_t levels = 0;
    for (int p = 0; p < NUM_DAMAGEABLE_PARTS; p++)
    {
        int sector = PartSectors[p];
        if (sector < 0 || sector >= NUM_DAMAGE_SECTORS)
            continue;
        float x = optionOn ? Sectors.Values[sector] / 128.0f : 0.0f;
        int level = 0;
        // Tested from the top so that the highest level met wins. Headlight Left, part 4, at a
        // sector byte of 64 reads 0.5 and reaches level 3, which lands in bits 8 and 9 as 0x300.
        for (int l = 3; l >= 1; l--)
        {
            if (x >= sDamageableParts[p].Thresholds[l])
            {
                level = l;
                break;
            }
        }
        levels |= (uint32_t)level << (2 * p);
    }
    return levels;
}

void CarPartDamage::AddDamage(int sector, float amount, float force)
{
    // Sector numbers wrap in a ring of 32, so -1 means 31.
    sector &= 31;
    uint8_t oldByte = Sectors.Values[sector];
    float oldValue = oldByte / 128.0f;
    float value = oldValue + amount;
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    if (value == oldValue)
        return;
    uint8_t newByte = (uint8_t)(value * 128.0f);
    Sectors.Values[sector] = newByte;
    // Sum is kept equal to the total of the bytes, so a write to a byte needs its difference added
    // here.
    Sectors.Sum += (int32_t)newByte - (int32_t)oldByte;
    uint32_t levels = ComputeLevels();
    if (levels == AcceptedLevels)
        return;
    // A weak hit may add to the damage but not move a part to another level; if it would, both
    // byte and sum go back. Such hits therefore stall below a threshold until one of 0.2 or more
    // crosses it.
    if (force < 0.2f)
    {
        Sectors.Values[sector] = oldByte;
        Sectors.Sum += (int32_t)oldByte - (int32_t)newByte;
    }
    else
    {
        AcceptedLevels = levels;
    }
}

void CarPartDamage::ApplyImpact(const bVector3 &position, float force)
{
    if (!gCarLinks.IsDamageOptionOn() || force < 0.05f)
        return;
    Region.OnImpact(position, force);
    RaiseZones(position, force);
    int s = gCarLinks.GetDamageSector(position, Region.BoxMin, Region.BoxMax);
    if (s < 0 || s >= NUM_DAMAGE_SECTORS)
        return;
    float amount = force;
    AddDamage(s, amount, force);
    // Neighbours on both sides get half as much per step away: 0.4 at the centre gives 0.2, 0.1,
    // 0.05 and 0.025. The full force is still passed for the 0.2 test, so a far sector can change
    // a part's level.
    for (int i = 1; i <= 4; i++)
    {
        amount *= 0.5f;
        AddDamage((s + i) & 31, amount, force);
        AddDamage((s - i) & 31, amount, force);
    }
    ApplyLevels();
}

// Zone records: enabled word, reserved word and the two part slots of the zone.
static CarDamageZoneRecord sDamageZones[NUM_DAMAGE_ZONES] = {
    {0, 0, {32, -1}}, {0, 0, {32, -1}}, {0, 0, {16, -1}}, {0, 0, {10, -1}}, {0, 0, {17, 19}}, {0, 0, {18, 20}},
};
static const float kZoneDamagedLine = 0.25f;
static const float kZoneCeiling = 4.0f;

void SetDamageZoneEnabled(int zone, uint32_t enabled)
{
    if (zone >= 0 && zone < NUM_DAMAGE_ZONES) sDamageZones[zone].Enabled = enabled;
}

const CarDamageZoneRecord *GetDamageZoneTable() { return sDamageZones; }

void CarPartDamage::AddImpactToZones(const bVector3 &position, float strength)
{
    RaiseZones(position, strength);
    ApplyLevels();
}

void CarPartDamage::RaiseZones(const bVector3 &position, float strength)
{
    const float *weights = GetRegionWeights(GetRegionCell(&Region, position));
    // Zone i uses the weight of region i. At weight 1.0 a strength of 0.1 adds 0.5, which is
    // already past the 0.25 line; the total stops at 3.99.
    for (int i = 0; i < NUM_DAMAGE_ZONES; i++)
    {
        if (ZoneDamage[i] > kZoneCeiling) continue;
        const float v = ZoneDamage[i] + weights[i] * 5.0f * strength;
        ZoneDamage[i] = v < kZoneCeiling - 0.01f ? v : kZoneCeiling - 0.01f;
    }
}

bool CarPartDamage::IsZoneDamaged(int zone) const
{
    if (zone < 0 || zone >= NUM_DAMAGE_ZONES) return false;
    // The amount rises for disabled zones too, so enabling one later can make it read as damaged
    // at once.
    return sDamageZones[zone].Enabled != 0 && ZoneDamage[zone] > kZoneDamagedLine;
}

void CarPartDamage::DamageAll()
{
    for (int s = 0; s < NUM_DAMAGE_SECTORS; s++)
        AddDamage(s, 1.0f, 10000.0f);
    ApplyLevels();
}

void CarPartDamage::RepairAll()
{
    memset(Sectors.Values, 0, sizeof(Sectors.Values));
    Sectors.Sum = 0;
    AcceptedLevels = 0;
    // Called here as well because ApplyLevels returns early while disabled, which would leave old
    // damage in the shown values.
    UpdateShownValues();
    ApplyLevels();
}

float CarPartDamage::GetTotalDamage() const
{
    if (!gCarLinks.IsDamageOptionOn())
        return 0.0f;
    // 32 sectors at 128 make 4096, so a fully damaged car gives 1.0.
    return Sectors.Sum / 4096.0f;
}

// Copies the sector values to the shown values when the total moved by more than 0.02 (always
// when it fell to 0 or the option is off), resetting the effect instances.
void CarPartDamage::UpdateShownValues()
{
    bool optionOn = gCarLinks.IsDamageOptionOn();
    float current = optionOn ? Sectors.Sum / 4096.0f : 0.0f;
    float shown = optionOn ? Sectors.ShownSum / 4096.0f : 0.0f;
    // 0.02 of 4096 is about 82: a move of 81 is held back and one of 82 is copied.
    if (std::fabs(current - shown) <= 0.02f && Sectors.Sum != 0 && optionOn)
        return;
    Sectors.EffectResets++;
    if (optionOn)
    {
        memcpy(Sectors.ShownValues, Sectors.Values, sizeof(Sectors.ShownValues));
        Sectors.ShownSum = (uint16_t)Sectors.Sum;
    }
    else
    {
        memset(Sectors.ShownValues, 0, sizeof(Sectors.ShownValues));
        Sectors.ShownSum = 0;
    }
}

void CarPartDamage::ApplyLevels()
{
    if (!Enabled)
        return;
    UpdateShownValues();
    uint32_t levels = ComputeLevels();
    for (int p = 0; p < NUM_DAMAGEABLE_PARTS; p++)
    {
        int oldLevel = (int)(AppliedLevels >> (2 * p)) & 3;
        int newLevel = (int)(levels >> (2 * p)) & 3;
        if (oldLevel == newLevel)
            continue;
        // A fall to a lower level above 0 also emits: from 3 to 1 gives intensity 0.1. A return to
        // 0 emits nothing but is still recorded.
        if (newLevel > 0 && sDamageableParts[p].Effect != 0)
            gCarLinks.EmitCarEffect(Car, sDamageableParts[p].Effect, sEffectIntensity[newLevel]);
        AppliedLevels = (AppliedLevels & ~(3u << (2 * p))) | ((uint32_t)newLevel << (2 * p));
    }
    // Sent even when no level changed, since the shown values may have.
    gCarLinks.UpdateCarRenderDamage(Car);
}

void CarPartDamage::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("CarPartDamage");
    for (int i = 0; i < NUM_DAMAGE_REGIONS; i++)
        stream->Value32(&Region.Damage[i]);
    // The effect pointers are not part of the block, so after reading they start empty as in the
    // constructor.
    if (stream->IsReading())
    {
        for (int i = 0; i < NUM_DAMAGE_REGIONS; i++)
            Region.Effects[i] = nullptr;
    }
    stream->EndBlock();
}
