// The global random sequence (replayed identically from its seed), private
// seeded sequences, and the ticker: the high-resolution counter scaled so that
// 32-bit differences cover at least a minute.
#pragma once

#include <cstdint>

#define B_RANDOM_DEFAULT_SEED 0x12345678u

// [0, n): the old seed modulo n; advances the global seed. n = 0 gives 0.
unsigned int bRandom(unsigned int n);
// [0, x): (old seed mod 0x7FFFFFFF) * 2^-31 * x; advances the global seed.
float bRandomFloat(float x);
unsigned int bRandomSeeded(unsigned int n, unsigned int *seed);
float bRandomFloatSeeded(float x, unsigned int *seed);
// Writes the successor of seed without drawing.
void bNextRandomSeed(unsigned int seed, unsigned int *out);
void bSetRandomSeed(unsigned int seed);
unsigned int bGetRandomSeed();

// Reads the counter frequency and chooses the shift.
void bInitTicker();
// The same for a given frequency (counts per second).
void bInitTickerFrequency(double frequency);
int bGetTickerShift();
float bGetTickerMilliseconds(); // milliseconds per raw counter tick

// The current counter value shifted right by the ticker shift.
unsigned int bGetTicker();
// Milliseconds from start to end (a negative signed difference counts as 0).
float bGetTickerDifference(unsigned int start, unsigned int end);
float bGetTickerDifferenceToNow(unsigned int start);
