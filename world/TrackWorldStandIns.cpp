#include "world/TrackWorldStandIns.h"

void CreateClanSlotPool() {}
void ReleaseClans() {}
void CreateSkidSetSlotPool(int) {}
void ReleaseSkidSets() {}
void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}

void SkidMaker::Add(Car *, const bVector3 &, const bVector3 &, int, float) {}

void SkidMaker::Detach()
{
    CurrentSet = nullptr;
}
