#include "audio/states/SndMixCurve.h"

#include <cmath>

// STAND-IN: the dynamic mixer's MixCurve(shape, x, linear) replaces this; the
// same laws computed directly instead of from the mixer's tables.
int SndMixCurveLinear(int shape, int x)
{
    if (shape < 0 || shape > 9) return 0;
    if (x < 0) x = 0;
    if (x > 0x7FFF) x = 0x7FFF;
    if ((shape & 1) != 0) x = 0x7FFF - x;
    const float quarter = 1.5707963f * (float)x / 32767.0f;
    int v;
    switch (shape >> 1)
    {
    case 0: v = (int)(32767.0f * std::cos(quarter)); break;
    case 1: v = (int)(32767.0f * std::cos(quarter)); v = v * v >> 15; break;
    case 2: v = 0x7FFF - (int)(32767.0f * std::sin(quarter)); break;
    case 3: v = 0x7FFF - (int)(32767.0f * std::sin(quarter)); v = v * v >> 15; break;
    default: v = 0x7FFF - x; break;
    }
    return v < 0 ? 0 : v;
}
