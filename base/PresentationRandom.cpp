/*
 * Draws pass a private seed to bRandomSeeded; reading that seed and setting it again repeats the
 * draws.
 */
#include "base/PresentationRandom.h"

#include "base/bRandom.h"

static unsigned int sPresentationSeed = 0x2F6B1C5Du;

unsigned int bPresentationRandom(unsigned int n) { return bRandomSeeded(n, &sPresentationSeed); }
void bSetPresentationSeed(unsigned int seed) { sPresentationSeed = seed; }
unsigned int bGetPresentationSeed() { return sPresentationSeed; }
