#pragma once
// The shops' questions about the slots and parts of the customisation context's rides (the
// committed ride unless said otherwise): what is installed, which vinyl a layer shows, which
// performance parts supersede others, what the current career car owns, and whether a slot may
// be painted and a paint or decal is unlocked. Slots outside 0..169 answer none or false.
struct CarPart;
struct PerformancePackage;
struct PerformancePart;

bool HasPartInSlot(int slot);
// No part, or a stock part (level 0).
bool IsSlotEmptyOrStock(int slot);
bool IsPartInSlot(int slot, const CarPart *part);
bool HasVinylInLayer(int slot);
// Layer 64..67: its part is a full vinyl; 169: any layer's is; other slots false.
bool LayerHasFullVinyl(int slot);
bool PreviewHasFullVinyl();
// The vinyl a layer shows: with a full vinyl in any layer, the first part of layers 64..66 (the
// layer's own when those are empty); else the layer's own. None outside 64..67.
const CarPart *GetLayerPartForDisplay(int slot);
bool IsEngineLevelThreeOrMore();
// Performance parts 40, 41 or 43 (resp. 12, 13 or 14) installed.
bool HasBrakePaintUpgrade();
bool HasAnyOfUpgrades12To14();
bool ArePackagePartsInstalled(const PerformancePackage &package);
// True when the first installed part of the entry's removal list belongs to a package of a
// higher level than the entry's own package; false when none is installed.
bool IsEntrySuperseded(const PerformancePart &entry);
int CountSupersededEntries(const PerformancePackage &package);
// Whether the career car of the current car key owns the part; false without one.
bool IsPartOwned(int slot, const CarPart *part);
// Whether the option on screen (its slot; 169 for none) may be painted.
bool IsCurrentOptionPaintable(int optionSlot);
bool IsPaintUnlocked(const CarPart *part);
// True unless an unlocked paint of the car type and slot has the slot's paint kind.
bool AreAllPaintsLocked(int slot);
bool IsDecalUnlocked(const CarPart *part);
class RideInfo;
// Whether a ride's trunk-audio layout (a non-stock part in slot 34) provides component slot
// 35..46: its level and the ride's car type decide how many slots there are.
bool IsTrunkAudioSlotAllowed(const RideInfo &ride, int slot);
// The last component slot a layout of a level (1..7) provides on a car type; 34 (none) for others.
int GetTrunkAudioLastSlot(int level, int carType);
