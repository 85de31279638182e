// The "COMP" encoder: LZ with 12-bit distances (1..4095) and lengths 3..18, 16
// token flags per little-endian flag word; or stored data.
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>

// Appends one "COMP" block holding the data, coded or (stored true) as it is.
void EncodeCOMP(const uint8_t *data, size_t size, ByteWriter *out, bool stored = false);
