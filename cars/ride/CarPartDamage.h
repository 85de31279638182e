#pragma once
// Visible part damage of a car: 32 damage sectors around the car; mirrors, plates, lights,
// windows and the radiator read the sector of their marker and break in three steps.
#include "base/bList.h"
#include "base/bVector.h"

#include <cstdint>

struct SnapshotStream;

enum
{
    NUM_DAMAGE_SECTORS = 32,
    NUM_DAMAGEABLE_PARTS = 15,
    NUM_DAMAGE_REGIONS = 6,
    NUM_DAMAGE_REGION_CELLS = 24,
    NUM_DAMAGE_ZONES = 6,
};

// The damage zones the car draw reads: 0 and 1 the side mirrors, 2 the exhaust, 3 the trunk,
// 4 and 5 the doors.
struct CarDamageZoneRecord
{
    uint32_t Enabled;
    uint32_t Reserved;
    int32_t Slots[2];
};
// The shipped zone table has every zone disabled; the car data tools and tests may enable one.
void SetDamageZoneEnabled(int zone, uint32_t enabled);
const CarDamageZoneRecord *GetDamageZoneTable();


// A position marker of the car model (name hash and position).
struct CarDamageMarker
{
    uint32_t NameHash;
    bVector3 Position;
};

// The damage sectors of one car, listed globally.
struct CarDamageSectorRecord : public bNode
{
    uint8_t Values[NUM_DAMAGE_SECTORS]; // 0..128 stands for 0..1.0
    int32_t Sum;                        // total in units of 1/4096
    uint8_t ShownValues[NUM_DAMAGE_SECTORS];
    uint16_t ShownSum;
    int32_t EffectResets;               // times the effect instances were reset
};

// The car's box and the six region damage values the car renderer reads.
struct CarDamageRegionRecord
{
    bVector3 BoxMin;
    bVector3 BoxMax;
    int32_t Damage[NUM_DAMAGE_REGIONS];
    void *Effects[NUM_DAMAGE_REGIONS];

    // Spreads an impact over the six regions by the weights of the point's cell.
    void OnImpact(const bVector3 &position, float force);
};

// The cell (0..23) of the region weight table for a point: x in 4 steps, y in 3, z in 2.
int GetRegionCell(const CarDamageRegionRecord *region, const bVector3 &point);
// The weight table, built when the first damage object is made.
const float *GetRegionWeights(int cell);

class CarPartDamage
{
  public:
    CarPartDamage(void *car, uint32_t baseModelNameHash, const bVector3 &boxMin, const bVector3 &boxMax);
    ~CarPartDamage();
    CarPartDamage(const CarPartDamage &) = delete;
    CarPartDamage &operator=(const CarPartDamage &) = delete;

    void FindPartSectors(const CarDamageMarker *markers, int count);
    void SetEnabled(bool on);
    void ApplyImpact(const bVector3 &position, float force);
    // Raises the six zone values by an impact at a car-space position (strength at least 0.05).
    void AddImpactToZones(const bVector3 &position, float strength);
    // Zone 0..5 enabled in the zone table and its value above the damaged line (0.25).
    bool IsZoneDamaged(int zone) const;
    float GetZoneDamage(int zone) const
    {
        return zone >= 0 && zone < NUM_DAMAGE_ZONES ? ZoneDamage[zone] : 0.0f;
    }
    // Raises one sector by amount; a change of part levels by a force below 0.2 is undone.
    void AddDamage(int sector, float amount, float force);
    void DamageAll();
    void RepairAll();
    void ApplyLevels();
    float GetTotalDamage() const;
    void DoSnapshot(SnapshotStream *stream);

    float GetSectorValue(int sector) const { return Sectors.Values[sector & 31] / 128.0f; }
    int GetPartLevel(int part) const { return (int)(AppliedLevels >> (2 * part)) & 3; }
    int GetAcceptedLevel(int part) const { return (int)(AcceptedLevels >> (2 * part)) & 3; }
    int GetPartSector(int part) const { return PartSectors[part]; }
    const CarDamageSectorRecord &GetSectorRecord() const { return Sectors; }
    CarDamageRegionRecord &GetRegionRecord() { return Region; }
    uint32_t GetBaseModelNameHash() const { return BaseModelNameHash; }

    static const char *GetPartName(int part);
    static uint32_t GetPartMarkerHash(int part);

  private:
    uint32_t ComputeLevels() const;
    void UpdateShownValues();
    void RaiseZones(const bVector3 &position, float strength);

    void *Car;
    uint32_t BaseModelNameHash;
    uint8_t Enabled;
    CarDamageSectorRecord Sectors;
    uint32_t AppliedLevels;
    uint32_t AcceptedLevels;
    int8_t PartSectors[NUM_DAMAGEABLE_PARTS];
    CarDamageRegionRecord Region;
    float ZoneDamage[NUM_DAMAGE_ZONES];
};

// The number of damage objects alive (their sector records are on the global list).
int CountCarDamageSectorRecords();
