// The step format of the network fuzz targets: an operation byte, a length
// byte and that many bytes (fewer when the input ends first). Where lengths
// may be wide, bit 3 of the operation adds 256 to the length.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzStep
{
    int Op;
    int Length;          // as the step says
    const uint8_t *Bytes;
    int Count;           // bytes the input still had, at most Length
};

// Reads the step at *at and moves past it; false when fewer than two bytes are left.
static inline bool FuzzNextStep(const uint8_t *data, size_t size, size_t *at, bool wide, FuzzStep *step)
{
    if (*at + 2 > size) return false;
    step->Op = data[*at];
    step->Length = data[*at + 1] + (wide && (step->Op & 8) != 0 ? 256 : 0);
    *at += 2;
    step->Count = (size_t)step->Length <= size - *at ? step->Length : (int)(size - *at);
    step->Bytes = data + *at;
    *at += (size_t)step->Count;
    return true;
}
