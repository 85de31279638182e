#pragma once
// The platform's part of a saved player profile: the input devices' bindings
// block (six 181-byte records, one per input-device slot: the device's
// identifier, nine 32-bit settings, a flag byte and 32 action bindings),
// appended after the front end's profile. The block is the input layer's
// (input/InputDevices.h); this is how the profile writer and reader reach it.
#include <cstdint>

// 1086.
int GetPlatformSaveDataSize();
// Writes the block (exactly GetPlatformSaveDataSize bytes).
void WritePlatformSaveData(uint8_t *out);
// Reads a block of size bytes: each record whose device is connected is
// restored, the others are skipped. The records restored, or -1 for a block
// of the wrong size.
int ReadPlatformSaveData(const uint8_t *in, int size);
