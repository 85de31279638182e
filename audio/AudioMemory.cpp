#include "audio/AudioMemory.h"

#include "audio/AudioManager.h"

static AudioManager sAudioManager;

// pending: memory pool 6 (4194304 bytes with audio enabled, else 16384) once game audio is in
void InitAudioMemory() { TheAudioManager = &sAudioManager; }
