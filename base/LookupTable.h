// Evenly spaced lookup tables (torque curves, drag, AI tuning): value k
// belongs to x = minimum + k / scale. The table does not own its values.
#pragma once

#include <cstdint>

struct LookupTable
{
    int32_t Count;
    float MinX;
    float MaxX;
    float Scale;           // entries per unit of x (1 / step)
    const float *Values;

    // Linear interpolation, held at the first and last value outside the table.
    // Inline: the car physics reads its curves many times a step.
    float GetValue(float x) const
    {
        if (!Values || Count <= 0)
            return 0.0f;
        const float p = (x - MinX) * Scale;
        if (!(p >= 0.0f))
            return Values[0]; // below the table, or not a number
        // Compare in floating point first so a huge x cannot overflow the index.
        if (p >= (float)(Count - 1))
            return Values[Count - 1];
        const int i = (int)p;
        if (i >= Count - 1)
            return Values[Count - 1];
        // p is not negative, so its whole part is the index (exact as a float).
        const float f = p - (float)i;
        return Values[i] * (1.0f - f) + Values[i + 1] * f;
    }

    // Inverse lookup for monotonic tables: the x at which the table reaches y.
    float FindX(float y) const;
};
