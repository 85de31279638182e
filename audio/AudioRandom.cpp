/*
 * Passes one private seed to the seeded generators, so both kinds of draw advance the same
 * sequence.
 */
#include "audio/AudioRandom.h"

#include "base/bRandom.h"

static unsigned int sAudioSeed = B_RANDOM_DEFAULT_SEED;

void SeedAudioRandom(uint32_t seed) { sAudioSeed = seed; }
uint32_t GetAudioRandomSeed() { return sAudioSeed; }
uint32_t AudioRandom(uint32_t n) { return bRandomSeeded(n, &sAudioSeed); }
float AudioRandomFloat(float x) { return bRandomFloatSeeded(x, &sAudioSeed); }
