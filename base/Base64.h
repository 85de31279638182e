// Base64 (RFC 4648 alphabet, "=" padding) into caller buffers, for online
// messages and world records.
#pragma once

// Encodes length bytes; returns the text length (4 per started group of 3 bytes),
// plus 1 when terminate is 1. A group is written only when it fits in capacity,
// the terminator only when there is room for it. Null data returns 0.
int bBase64Encode(const void *data, int length, char *out, int capacity, int terminate);

// Decodes length characters; returns the number of bytes decoded (written only as
// far as capacity allows, no terminator). 0 for null text, a length that is not a
// multiple of 4, a character outside the alphabet, or "=" anywhere but as the
// padding at the end of the last group.
int bBase64Decode(const char *text, int length, void *out, int capacity);
