// Name hashes and the checksum of the system.
#pragma once

#include <cstdint>

// h = 0xFFFFFFFF; h = h * 33 + byte for every byte (0..255). Case counts; the
// empty string (and null) hash to 0xFFFFFFFF.
uint32_t bStringHash(const char *text);

// Continues the hash from h, so bStringHashAppend(b, bStringHash(a)) equals the
// hash of a followed by b.
uint32_t bStringHashAppend(const char *text, uint32_t h);

// The front end's name hash: the same with a-z folded to upper case.
uint32_t FEHashUpper(const char *text);

// POSIX cksum's CRC with a caller's start value: with start 0 it equals the
// output of the cksum program for the same bytes. A length of 0 or less
// returns ~start.
uint32_t bCrc32(const void *data, int length, uint32_t start);
// The 256-entry table of the CRC-32 polynomial 0x04C11DB7, most significant bit
// first, that bCrc32 steps with; other checksums of the same polynomial share it.
const uint32_t *bCrc32Table();
