#include "world/scenery/WorldEffectModels.h"

void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}
