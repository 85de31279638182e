#pragma once
// Text conversions of the network library: the lobby and messenger speak
// UTF-8, the front end uses 16-bit characters or an 8-bit code page.
#include <cstdint>

// 1, 2 or 3 bytes used, or 4 for a lead byte that starts no such sequence
// (nothing stored). Follow bytes are not checked; a terminator ends a
// sequence early (the bytes up to it are used).
int Utf8DecodeChar(const char *bytes, uint16_t *code);
int Utf8Length(const char *text);
// Characters decoded into at most capacity - 1 units and a terminator;
// returns the units written + 1.
int Utf8ToWide(uint16_t *out, int capacity, const char *text);
// Each byte as the UTF-8 of its table code point; returns bytes written + 1.
int CodePageToUtf8(char *out, int capacity, const char *text, const uint16_t table[256]);
// Each character as one byte through the range table (entries of first code,
// last code and a byte for each code; an entry with last code 0 ends it);
// codes in no range, or whose byte is 255, give the replacement (nothing when
// it is 0). Returns bytes written + 1.
int Utf8ToCodePage(char *out, int capacity, const char *text, char replacement, const uint16_t *ranges);
// The first place in text where pattern matches, letters in either case; or null.
const char *FindTextNoCase(const char *text, const char *pattern);
