#pragma once
// Stitched sounds: the audio data chunk of the bundles (0x8003B500) with the layered sound
// descriptions. Both handlers return 0 for a chunk of another id and 1 when they took it.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_AUDIO_DATA = 0x8003B500;

int LoadAudioDataChunk(bChunk *chunk);
int UnloadAudioDataChunk(bChunk *chunk);
