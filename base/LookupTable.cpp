#include "base/LookupTable.h"

#include <cmath>

float LookupTable::GetValue(float x) const
{
    if (!Values || Count <= 0)
        return 0.0f;
    float p = (x - MinX) * Scale;
    if (!(p >= 0.0f))
        return Values[0]; // below the table, or not a number
    // Compare in floating point first so a huge x cannot overflow the index.
    if (p >= (float)(Count - 1))
        return Values[Count - 1];
    int i = (int)p;
    if (i >= Count - 1)
        return Values[Count - 1];
    float f = p - floorf(p);
    return Values[i] * (1.0f - f) + Values[i + 1] * f;
}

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
        if ((y < prev) != (y < cur))
            return MinX + ((y - prev) / (cur - prev) + (float)(k - 1)) / Scale;
    }
    return MinX + (float)(Count - 1) / Scale;
}
