// The car-state scheduler: which rate bits are due at a send opportunity.
#include "net/peer/NetCarStateRates.h"

// Each rate bit is timed on its own, and NetCarStateRateMask records what it reports, so a second
// call at the same tick no longer finds those bits due.
static const int32_t kDefaultRates[NET_CAR_STATE_RATES] = {20, 10, 5, 5};

NetCarStateRates gNetCarStateRates = {{20, 10, 5, 5}, {0, 0, 0, 0}};

void NetCarStateRates::Reset(int32_t now)
{
    for (int b = 0; b < NET_CAR_STATE_RATES; b++)
    {
        Rate[b] = kDefaultRates[b];
        LastDue[b] = now;
    }
}

uint8_t NetCarStateRateMask(int32_t now)
{
    NetCarStateRates &r = gNetCarStateRates;
    uint8_t mask = 0;
    for (int b = 0; b < NET_CAR_STATE_RATES; b++)
    {
        if (r.Rate[b] <= 0) continue;
        const float period = 1.0f / (float)r.Rate[b];
        const float elapsed = (float)(now - r.LastDue[b]) * 0.00025f;
        if (!(period <= elapsed)) continue;
        // Bit 0 was not due, so a slower due bit keeps its old time and waits for bit 0.
        if (b >= 1 && mask == 0) return 0;
        r.LastDue[b] = now;
        mask = (uint8_t)(mask | 1u << b);
    }
    return mask;
}
