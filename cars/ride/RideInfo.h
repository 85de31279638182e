#pragma once
// The configuration of one car: car type, performance model and one part per slot, with the
// visibility of each slot re-derived by one refresh after every change of a part.
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "performance/CarPerformance.h"

#include <cstdint>

struct SnapshotStream;
struct CarTypeInfo;

class RideInfo
{
  public:
    RideInfo();
    RideInfo(const RideInfo &other);
    ~RideInfo() {}
    RideInfo &operator=(const RideInfo &other);

    // Sets the car type and flags, clears every slot and shows every slot; no refresh runs.
    // savedFlag is kept in snapshots, sessionFlag is not; every caller passes 0 for both.
    void Init(int carType, int ignored, int savedFlag, int sessionFlag);

    int GetCarType() const { return Type; }
    const CarTypeInfo *GetCarTypeInfo() const;
    const CarPart *GetPart(int slot) const
    {
        return slot >= 0 && slot < CAR_SLOT_COUNT ? Parts[slot] : nullptr;
    }
    bool IsVisible(int slot) const { return slot >= 0 && slot < CAR_SLOT_COUNT && Visible[slot] != 0; }
    PerformanceUpgrades &GetUpgrades() { return Performance.GetUpgrades(); }
    const PerformanceUpgrades &GetUpgrades() const { return Performance.GetUpgrades(); }
    CarPerformance &GetPerformance() { return Performance; }
    uint32_t GetDummySkinHash() const { return DummySkinHash; }
    uint32_t GetDummyWheelHash() const { return DummyWheelHash; }
    uint32_t GetDummySpinnerHash() const { return DummySpinnerHash; }
    int GetHydraulicsLevel() const { return HydraulicsLevel; }
    // Marks a ride drawn at random for a career opponent (the first flag byte; Init clears it).
    void SetRandomCarFlag(bool on) { Flags[0] = on ? 1 : 0; }
    bool IsRandomCar() const { return Flags[0] != 0; }
    // The variant byte (the fourth header byte; 1 after Init; saved in snapshots). Written
    // through Car::SetRideVariant, which refreshes the car's skins.
    uint8_t GetVariant() const { return Flags[3]; }
    void SetVariant(uint8_t value) { Flags[3] = value; }
    // The extra part (the second word after the visible flags; none after Init, copied with the
    // record): a light part of type HEADLIGHT or BRAKELIGHT set here takes that light's glows off
    // the car.
    const CarPart *GetExtraPart() const { return ExtraPart; }
    void SetExtraPart(const CarPart *part) { ExtraPart = part; }

    // Stores a part and refreshes; returns the previous part. Slots 97..104 and slots outside
    // 0..169 are refused (null); slot 25 is left and returns its part.
    const CarPart *SetPart(int slot, const CarPart *part);

    // Empties a hood decal texture slot 97..104 (which SetPart refuses) and refreshes; other
    // slots are left alone.
    void ClearHoodDecalTexture(int slot);

    void SetStockParts(bool alternatePaint);
    void SetStockPartsDefault() { SetStockParts(false); }
    void ClearVinyls();
    const CarPart *GetRandomPartOfLevel(int slot, int level) const;
    void SetRandomPartOfLevel(int slot, int level);
    void ApplyPresetRide(uint32_t presetNameHash);
    void SetDummySkin(int n);
    void UpdatePerformance(bool computerDriven, bool simulateLaunch, bool partsAreCurrent, bool useRaceMode);
    void ApplyPartPerformance(bool computerDriven, bool randomize);
    void RandomizeVisualParts();
    void RandomizeVinylsAndPaint();
    const CarPart *GetRandomRim(int level) const;
    const CarPart *GetRandomVinyl(int level, const int *groups, int groupCount) const;
    bool IsAudioComponentSlotUsable(int slot) const;
    void SetCustomTuningValue(float value, bool inTenths, bool active);
    void DoSnapshot(SnapshotStream *stream);

    // The refresh: re-derives the widebody doors and decals, the hood-under part, the hydraulics
    // level and the visible flags from the parts.
    void UpdatePartVisibility();

    // Collision volume of the ride (name hash of the base model name + "_CV", or a body's "CV").
    uint32_t GetDefaultCollisionVolumeHash() const;
    uint32_t GetCollisionVolumeHash() const;

  private:
    void SetPartNoRefresh(int slot, const CarPart *part) { Parts[slot] = part; }
    int GetOverallLevel() const;

    int32_t Type;
    uint8_t Flags[4];
    CarPerformance Performance;
    uint8_t ByteAfterPerformance;
    uint8_t HydraulicsLevel;
    uint32_t DummySkinHash;
    uint32_t DummyWheelHash;
    uint32_t DummySpinnerHash;
    const CarPart *Parts[CAR_SLOT_COUNT];
    uint8_t Visible[CAR_SLOT_COUNT];
    int32_t Word;
    const CarPart *ExtraPart;
};
