#pragma once
// The presentation sequence: draws of what is only shown (camera focus pulls,
// effects), kept apart from the global sequence so that showing never moves
// the simulation's draws.

// [0, n) from the presentation seed, which it advances; n = 0 gives 0.
unsigned int bPresentationRandom(unsigned int n);
void bSetPresentationSeed(unsigned int seed);
unsigned int bGetPresentationSeed();
