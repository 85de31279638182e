#include "render/engine/PlatformSaveData.h"

// STAND-IN: see the header.
int GetPlatformSaveDataSize()
{
    return 6 * 181;
}
