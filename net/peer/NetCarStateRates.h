#pragma once
// The scheduler of the car-state stream: four rates in messages per second,
// one per rate-mask bit, and for each the real-time tick it was last due. A
// slower bit fires only together with bit 0.
#include <cstdint>

enum
{
    NET_CAR_STATE_RATES = 4,
};

struct NetCarStateRates
{
    int32_t Rate[NET_CAR_STATE_RATES];       // messages per second; 0 or less never due
    int32_t LastDue[NET_CAR_STATE_RATES];    // real-time ticks (1/4000 s)

    // The rates 20, 10, 5 and 5, every bit last due at `now`.
    void Reset(int32_t now);
};

extern NetCarStateRates gNetCarStateRates;

// The rate mask for one car-state opportunity at real-time tick `now`
// (0: send nothing now); the due bits' times move to now.
uint8_t NetCarStateRateMask(int32_t now);
