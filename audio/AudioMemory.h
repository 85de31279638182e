#pragma once
// The audio memory pool and the audio manager object.

// Creates the "Audio Memory Pool" (memory pool 6) and the audio manager in it.
void InitAudioMemory();
