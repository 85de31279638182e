// STAND-IN: see the header.
#include "world/scenery/WorldEffectModels.h"

void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}
