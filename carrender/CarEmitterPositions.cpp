#include "carrender/CarEmitterPositions.h"

void InitCarEmitterPositions() {}
void ReleaseCarEmitterPositions() {}
