// The CRC-32 table of the polynomial 0x04C11DB7, most significant bit first,
// shared by every checksum of that polynomial (the base library's bCrc32 and
// the save device's checksum among them).
#pragma once

#include <cstdint>

// The 256 entries, built at compile time.
const uint32_t *SysCrc32Table();
