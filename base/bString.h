// The base library's string functions: fixed, ASCII-only semantics so results
// are the same on every platform. Characters compare as signed 8-bit values;
// case folding maps a-z to A-Z and leaves every other byte alone.
#pragma once

#include <cstdint>

typedef uint16_t wchar16;

int bStrLen(const char *s);
char *bStrCpy(char *dst, const char *src);
// Copies until n characters or a terminator have been copied; no padding and no
// forced terminator.
char *bStrNCpy(char *dst, const char *src, int n);
// dst = a followed by b (dst may be a).
char *bStrCat(char *dst, const char *a, const char *b);
int bStrCompare(const char *a, const char *b);
int bStrCmp(const char *a, const char *b);
int bStrICmp(const char *a, const char *b);
int bStrNCmp(const char *a, const char *b, int n);
int bStrNICmp(const char *a, const char *b, int n);
char *bStrChr(const char *s, int c);
// Folds s to upper case in place and returns a pointer to its terminator.
char *bStrUpr(char *s);
int bToUpper(int c);
int bToLower(int c);

// Decimal with optional sign, or hexadecimal after "0x"; no white space
// skipped, no overflow check.
int32_t bAtoI(const char *s);
float bAtoF(const char *s);

int bWideStrLen(const wchar16 *w);
// Widens each byte with its sign (0x80..0xFF become 0xFF80..0xFFFF).
wchar16 *bStrCpyToWide(wchar16 *dst, const char *src);

// Copies at most size - 1 characters and always terminates (size > 0).
char *bSafeStrCpy(char *dst, const char *src, int size);

// False when the memory at p can be neither read nor written.
bool bIsPointerAccessible(const void *p);
