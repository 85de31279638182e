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
    float GetValue(float x) const;

    // Inverse lookup for monotonic tables: the x at which the table reaches y.
    float FindX(float y) const;
};
