#include "render/Textures.h"

void eRefreshCachedTextures() {}
void eFillEnvironmentCubeMap() {}
