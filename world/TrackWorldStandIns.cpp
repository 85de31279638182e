#include "world/TrackWorldStandIns.h"

void CreateClanSlotPool() {}
void ReleaseClans() {}
void CreateSkidSetSlotPool(int) {}
void ReleaseSkidSets() {}
void InitFernShakers() {}
void ShutdownFernShakers() {}
void ReleaseAllFernShakers() {}
void StartFernShake(uint32_t, const bVector3 &) {}
void CreateBoundaryMarker() {}
void RunRegionScript() {}
void ReleaseBoundaryMarker() {}
void CreateTerrainEffectEmitters() {}
void DestroyTerrainEffectEmitters() {}
void ReleaseWorldEventList() {}
void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}

const SurfaceEffectSlot *GetSurfaceEffectSlot(int, int)
{
    return nullptr;
}
