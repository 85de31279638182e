// The front end's key of a formatted text.
#pragma once

#include <cstdint>

// Formats into a 256-byte buffer (bPrintf rules) and returns bStringHash of the result (case
// kept). The language-string keys of tracks, sponsors and stock cars and the keys of the garage
// slots are built with it.
uint32_t FEHashFormat(const char *format, ...);
