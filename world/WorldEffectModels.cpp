#include "world/WorldEffectModels.h"

void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}
