#pragma once
// The slot tables of the shops: decal zones of texture slots, the colour slots of vinyl layers,
// paint kinds, garage camera views, category and vinyl-group icons, and the race-mode mask of the
// unlock tests. Slots outside a table's range answer 169 (MISC), false or 0.
#include <cstdint>

struct CarPart;

// Decal texture slots 97..152 give their zone 52..58; anything else 169.
int GetDecalZoneForTextureSlot(int slot);
bool IsVinylColourSlot(int slot);
// The decal zone slots (52..62, the wide-body zones with them): a zone is chosen with its decal
// and costs nothing of its own.
bool IsDecalZoneSlot(int slot);
// Layer 64 owns colour slots 77..80, 65 81..84, 66 85..88, 67 89..92.
bool IsColourSlotOfLayer(int layer, int slot);
// Colour 1..4 of layer 64..67; anything else 169.
int GetVinylColourSlot(int layer, int colour);
// The colour slot of `layer` with the colour index of `colourSlot` (77..92); other slots move by
// 4 x layer (169 when that leaves the slots).
int MoveColourSlotToLayer(int colourSlot, int layer);
// The wide-body zone of a door or quarter zone (55..58 give 59..62); others unchanged.
int GetWidebodyDecalZone(int zone);
// The paint kind (bStringHash of GLOSS, HOSE, MUFFLER, RIM, VINYL or 0xD6640DFF) a paint slot
// takes; 0 for other slots.
uint32_t GetPaintKindForSlot(int slot);
uint32_t GetPartCameraView(int slot);
uint32_t GetPartAnimView(int slot);
// Label and icon keys of the category items 0..8 and the icons of vinyl groups 0..27; 0 outside.
uint32_t GetCategoryLabel(int item);
uint32_t GetCategoryIcon(int item);
uint32_t GetVinylGroupIcon(int group);

// A vinyl that covers every layer: its NUMCOLOURS attribute is 64.
bool IsFullVinyl(const CarPart *part);

// The race-mode mask of the unlock tests: career (game mode 1, or 2 in sub-state 9) 2 from the
// career home and 6 otherwise; online (mode 8) by race sub-kind 0..5 32, 64, 8, 16, 256, 128 and
// 504 for others; every other mode 1.
int GetRaceModeMask();
