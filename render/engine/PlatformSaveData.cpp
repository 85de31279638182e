/*
 * Forwards the profile's size, write and read requests straight to the input bindings, keeping no
 * state.
 */
#include "render/engine/PlatformSaveData.h"

#include "input/InputDevices.h"

int GetPlatformSaveDataSize()
{
    return INPUT_BINDINGS_BLOCK_SIZE;
}

void WritePlatformSaveData(uint8_t *out)
{
    SaveDeviceBindings(out);
}

int ReadPlatformSaveData(const uint8_t *in, int size)
{
    return LoadDeviceBindings(in, size);
}
