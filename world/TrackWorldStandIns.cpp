#include "world/TrackWorldStandIns.h"

void CreateClanSlotPool() {}
void ReleaseClans() {}
void CreateSkidSetSlotPool(int) {}
void ReleaseSkidSets() {}
void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}
