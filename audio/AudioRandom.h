#pragma once
// The game audio's own random sequence: the same generator as the game's
// (bRandom, bRandomFloat) on a seed of its own, set from the world's seed when
// a race loads, so that sound never moves the world's random stream and a race
// plays back alike with audio on or off.

#include <cstdint>

void SeedAudioRandom(uint32_t seed);
uint32_t GetAudioRandomSeed();
// [0, n), as bRandom.
uint32_t AudioRandom(uint32_t n);
// [0, x), as bRandomFloat.
float AudioRandomFloat(float x);
