/*
 * Both calls have empty bodies and touch no state.
 */
#include "world/TrackWorldStandIns.h"

void ReleaseWorldEffectModels() {}
void RemoveFinishedWorldEffectModels() {}
