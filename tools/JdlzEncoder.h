// The "JDLZ" encoder: greedy LZ with near matches (distance 1..16, length up to
// 4098, which also codes runs through overlapping copies) and far matches
// (distance 17..2064, length up to 34).
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>

// Appends one "JDLZ" version 2 block holding the data.
void EncodeJDLZ(const uint8_t *data, size_t size, ByteWriter *out);
