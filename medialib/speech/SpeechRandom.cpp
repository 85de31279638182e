// The speech library's random generator: six words added into each other
// with carries, and a history of the values given out per key so that a key
// does not hear the same choice again soon.
#include "medialib/speech/Speech.h"

#include <cstring>

namespace
{

struct Generator
{
    uint32_t W[6];
    struct
    {
        int32_t Value;
        int32_t Key;  // the key + 1; 0 for a place not yet written
    } History[32];
    int Position;
};

// The words for seed 0 without the warm-up steps.
Generator gGenerator = {{(uint32_t)-231928234, (uint32_t)-2010044695, (uint32_t)-970662609, 117621916,
                         (uint32_t)-1640677507, 1876900708},
                        {},
                        0};

} // namespace

uint32_t SPCH_next()
{
    uint32_t *w = gGenerator.W;
    const uint32_t old4 = w[4];
    w[4] = w[4] + w[5];
    uint32_t carry = w[4] < old4 || w[4] < w[5];
    for (int i = 3; i >= 1; i--)
    {
        const uint32_t old = w[i];
        w[i] = w[i] + w[i + 1] + carry;
        carry = w[i] < old;
    }
    w[0] = w[0] + w[1] + carry;
    for (int i = 5; i >= 0; i--)
        if (++w[i] != 0) break;
    return w[0];
}

void SpchSeedWords(int32_t seed, uint32_t w[6])
{
    const uint32_t x = (uint32_t)seed * 65537u;
    w[0] = x - 231928234u;
    w[1] = x - 2010044695u;
    w[2] = x - 970662609u;
    w[3] = x + 117621916u;
    w[4] = x - 1640677507u;
    w[5] = x + 1876900708u;
}

void SPCH_seed(int32_t seed)
{
    std::memset(gGenerator.History, 0, sizeof(gGenerator.History));
    SpchSeedWords(seed, gGenerator.W);
    const uint32_t x = (uint32_t)seed * 65537u;
    gGenerator.Position = 0;
    const int steps = 32 - (int32_t)x % 32;
    for (int i = 0; i < steps; i++) SPCH_next();
}

int32_t SPCH_random(int32_t n, int32_t key)
{
    if (n <= 0) return 0;
    auto draw = [n]() { return (int32_t)(((uint64_t)(uint32_t)n * (SPCH_next() >> 16)) >> 16); };
    int32_t c = draw();
    if (key == -1) return c;
    const int look = n / 2 < 10 ? n / 2 : 10;
    // How far back c was given out for this key among its last look values;
    // -1 when it was not.
    auto depth = [&](int32_t value) {
        int seen = 0;
        for (int i = 1; i <= 32 && seen < look; i++)
        {
            const auto &entry = gGenerator.History[(gGenerator.Position - i + 64) % 32];
            if (entry.Key != key + 1) continue;
            if (entry.Value == value) return i;
            seen++;
        }
        return -1;
    };
    int best = depth(c);
    if (best >= 0)
    {
        int32_t remembered = c;
        for (int tries = 0; tries < 32; tries++)
        {
            const int32_t again = draw();
            const int d = depth(again);
            if (d < 0)
            {
                remembered = again;
                best = -1;
                break;
            }
            if (d > best)
            {
                best = d;
                remembered = again;
            }
        }
        c = remembered;
    }
    gGenerator.History[gGenerator.Position].Value = c;
    gGenerator.History[gGenerator.Position].Key = key + 1;
    gGenerator.Position = (gGenerator.Position + 1) % 32;
    return c;
}
