#pragma once
// STAND-IN: the track world's per-race services that the world creates and releases; the track world's own modules replace each.
// Clans, skid sets, fern and bush shakers, the boundary marker and its region
// script, the terrain effect emitters and the world-effect models are made
// with a race's world and released with it; none of them exists yet, so each
// call does nothing.
#include "base/bVector.h"

#include <cstdint>

void CreateClanSlotPool();
void ReleaseClans();
void CreateSkidSetSlotPool(int slots);
void ReleaseSkidSets();
void InitFernShakers();
void ShutdownFernShakers();
void ReleaseAllFernShakers();
// Starts the shake of a fern or bush prop for a trigger's key.
void StartFernShake(uint32_t key, const bVector3 &velocity);
void CreateBoundaryMarker();
void RunRegionScript();
void ReleaseBoundaryMarker();
void CreateTerrainEffectEmitters();
void DestroyTerrainEffectEmitters();
void ReleaseWorldEventList();
void ReleaseWorldEffectModels();
// Removes the world-effect models whose effect has finished (once a frame).
void RemoveFinishedWorldEffectModels();

// One tyre-effect slot (1..7) of a road surface: its effect and the start and
// full values of the quantity that drives it; null when the surface has no
// effect there (no surface effects are loaded yet).
struct SurfaceEffectSlot
{
    const char *Name;
    float Start;
    float Full;
};
const SurfaceEffectSlot *GetSurfaceEffectSlot(int surface, int slot);
