#include "base/bRandom.h"

#include "platform/Clock.h"

#include <atomic>
#include <cmath>

static unsigned int gRandomSeed = B_RANDOM_DEFAULT_SEED;
// The ticker settings are read from any thread that formats or profiles, and the
// first reader may set them up; they are atomics so that this is no data race.
static std::atomic<int> gTickerShift{0};
static std::atomic<float> gTickerMilliseconds{1.0f / 1000000.0f};
static std::atomic<bool> gTickerReady{false};

static inline unsigned int StepSeed(unsigned int seed)
{
    unsigned int s = seed ^ 0x1D872B41u;
    unsigned int t = (s >> 5) ^ s;
    return (t << 27) ^ (s >> 5);
}

void bNextRandomSeed(unsigned int seed, unsigned int *out)
{
    *out = StepSeed(seed);
}

unsigned int bRandomSeeded(unsigned int n, unsigned int *seed)
{
    unsigned int old = *seed;
    *seed = StepSeed(old);
    return n == 0 ? 0 : old % n;
}

// The largest remainders round to exactly x in float precision; they give the
// float just inside x instead, so the result stays in [0, x).
float bRandomFloatSeeded(float x, unsigned int *seed)
{
    unsigned int old = *seed;
    *seed = StepSeed(old);
    float f = (float)((double)(old % 0x7FFFFFFFu) * (1.0 / 2147483648.0) * (double)x);
    if (x > 0 && f >= x)
        f = std::nextafter(x, 0.0f);
    else if (x < 0 && f <= x)
        f = std::nextafter(x, 0.0f);
    return f;
}

unsigned int bRandom(unsigned int n)
{
    return bRandomSeeded(n, &gRandomSeed);
}

float bRandomFloat(float x)
{
    return bRandomFloatSeeded(x, &gRandomSeed);
}

void bSetRandomSeed(unsigned int seed)
{
    gRandomSeed = seed;
}

unsigned int bGetRandomSeed()
{
    return gRandomSeed;
}

void bInitTickerFrequency(double frequency)
{
    if (!(frequency > 0))
        frequency = 1000000.0; // a counter that reports no frequency counts microseconds
    double msPerTick = 1000.0 / frequency;
    int shift = 0;
    while (shift < 31 && msPerTick * 2147483648.0 * (double)(1u << shift) < 60000.0)
        shift++;
    gTickerShift = shift;
    gTickerMilliseconds = (float)msPerTick;
    gTickerReady = true;
}

void bInitTicker()
{
    bInitTickerFrequency((double)PlatformCounterFrequency());
}

int bGetTickerShift()
{
    return gTickerShift;
}

float bGetTickerMilliseconds()
{
    return gTickerMilliseconds;
}

unsigned int bGetTicker()
{
    if (!gTickerReady)
        bInitTicker();
    return (unsigned int)(PlatformReadCounter() >> gTickerShift.load());
}

float bGetTickerDifference(unsigned int start, unsigned int end)
{
    if (!gTickerReady)
        bInitTicker();
    int d = (int)(end - start);
    if (d < 0)
        d = 0;
    return (float)d * (float)(1u << gTickerShift.load()) * gTickerMilliseconds.load();
}

float bGetTickerDifferenceToNow(unsigned int start)
{
    return bGetTickerDifference(start, bGetTicker());
}
