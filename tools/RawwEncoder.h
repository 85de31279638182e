// Stored blocks: "RAWW" framing around the data as it is.
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>

// Appends one "RAWW" block holding the data.
void EncodeRAWW(const uint8_t *data, size_t size, ByteWriter *out);
