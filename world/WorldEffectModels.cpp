// STAND-IN: see the header.
#include "world/WorldEffectModels.h"

void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}
