// The save device's name codec: how a save's UTF-16 name becomes the name of
// its folder and record on disk and back, which names are safe to use, and the
// name patterns of a listing.
#pragma once

#include <cstdint>

enum
{
    STORAGE_MAX_NAME = 31,
};

// Name text: UTF-16 to 8-bit, characters above 255 and a backslash followed
// by 'x' written as "\x%04x"; false when the result does not fit.
bool StorageEncodeName(const uint16_t *name, char *out, int outSize);
bool StorageDecodeName(const char *text, uint16_t *out, int outSize);
// True for a name that stays inside its folder: 1 to 31 characters, no
// separators, no drive prefix, not "." or "..".
bool StorageIsSafeName(const char *encoded);
// Encodes a UTF-16 name (out holds STORAGE_MAX_NAME + 1 characters) and checks
// that it stays inside its folder; false for a name with a separator or a
// drive prefix, or one that does not fit.
bool StorageEncodeSafeName(const uint16_t *name, char *out);

// Wildcard match ignoring case: '?' any one, '#' any digit, '*' any run;
// sub-patterns joined by '&', '|', '^' (and '!', '~' as '|'), grouped from the left.
bool StorageMatchName(const char *name, const char *pattern);
