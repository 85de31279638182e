/*
 * Finds x by scanning for the first step that reaches y.
 */
#include "base/LookupTable.h"

#include <cmath>

float LookupTable::FindX(float y) const
{
    if (!Values || Count <= 0)
        return MinX;
    if (fabsf(y - Values[0]) < 0.000001f)
        return MinX;
    for (int k = 1; k < Count; k++)
    {
        float prev = Values[k - 1];
        float cur = Values[k];
        if (fabsf(y - cur) < 0.000001f)
            return MinX + (float)k / Scale;
        // True for rising or falling steps, and only if prev and cur differ, so the divisor is not
        // zero.
        if ((y < prev) != (y < cur))
            return MinX + ((y - prev) / (cur - prev) + (float)(k - 1)) / Scale;
    }
    // A y short of the first value also ends here.
    return MinX + (float)(Count - 1) / Scale;
}
