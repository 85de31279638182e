/*
 * Copies, compares, searches and parses zero-terminated strings. The length functions, bStrChr and
 * the source of bSafeStrCpy accept null; the copy and compare loops and the number parsers read
 * through their pointers without a check. Results go into buffers the caller must make large
 * enough, and bSafeStrCpy is the one copy that takes the buffer size and still terminates. bAtoF
 * hands its exponent to bAtoI, so a change to the integer syntax also changes which floats are
 * accepted.
 */
#include "base/bString.h"

#include "base/core/SysAscii.h"
#include "platform/VirtualMemory.h"

#include <cstring>

static inline int FoldUpper(int c)
{
    return SysFoldUpper(c);
}

int bToUpper(int c)
{
    return FoldUpper(c);
}

int bToLower(int c)
{
    return SysFoldLower(c);
}

int bStrLen(const char *s)
{
    if (s == nullptr)
        return 0;
    int n = 0;
    while (s[n] != 0)
        n++;
    return n;
}

char *bStrCpy(char *dst, const char *src)
{
    char *d = dst;
    while ((*d++ = *src++) != 0)
    {
    }
    return dst;
}

char *bStrNCpy(char *dst, const char *src, int n)
{
    // With n = 3, "abc" fills three characters and leaves dst without a terminator.
    for (int i = 0; i < n; i++)
    {
        dst[i] = src[i];
        if (src[i] == 0)
            break;
    }
    return dst;
}

char *bStrCat(char *dst, const char *a, const char *b)
{
    int la = bStrLen(a);
    if (dst != a)
        std::memmove(dst, a, (size_t)la);
    // Measured before the copy below overwrites the terminator of a, so all three arguments may be
    // one string: "ab" becomes "abab".
    int lb = bStrLen(b);
    std::memmove(dst + la, b, (size_t)lb);
    dst[la + lb] = 0;
    return dst;
}

char *bSafeStrCpy(char *dst, const char *src, int size)
{
    // Without room for a terminator dst is left untouched. Otherwise a null src gives an empty
    // string, and size 4 cuts "hello" to "hel".
    if (size <= 0)
        return dst;
    int i = 0;
    if (src != nullptr)
        for (; i < size - 1 && src[i] != 0; i++)
            dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

int bStrCompare(const char *a, const char *b)
{
    // Signed bytes put 0x80..0xFF before ASCII: 0xE9 is -23 and sorts below 'A'.
    const signed char *p = (const signed char *)a;
    const signed char *q = (const signed char *)b;
    while (*p != 0 && *p == *q)
    {
        p++;
        q++;
    }
    return *p - *q;
}

int bStrCmp(const char *a, const char *b)
{
    return bStrCompare(a, b);
}

int bStrICmp(const char *a, const char *b)
{
    const signed char *p = (const signed char *)a;
    const signed char *q = (const signed char *)b;
    for (;; p++, q++)
    {
        int c = FoldUpper(*p);
        int d = FoldUpper(*q);
        // If b ends first, c differs from d, so testing c for zero is enough to stop at either
        // terminator.
        if (c == 0 || c != d)
            return c - d;
    }
}

int bStrNCmp(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; i++)
    {
        if (a[i] != b[i])
            return (signed char)a[i] - (signed char)b[i];
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

int bStrNICmp(const char *a, const char *b, int n)
{
    return SysStrNICmp(a, b, n);
}

char *bStrChr(const char *s, int c)
{
    if (s == nullptr)
        return nullptr;
    char ch = (char)c;
    for (;; s++)
    {
        // Testing for the match before the terminator lets a search for 0 return the end of the
        // string.
        if (*s == ch)
            return (char *)s;
        if (*s == 0)
            return nullptr;
    }
}

char *bStrUpr(char *s)
{
    for (; *s != 0; s++)
        *s = (char)FoldUpper((signed char)*s);
    return s;
}

int32_t bAtoI(const char *s)
{
    // Unsigned, so that too many digits wrap instead of overflowing a signed integer: "4294967295"
    // gives -1.
    uint32_t value = 0;
    // The prefix must come first and in lower case; "-0x10" takes the decimal path, stops at the x
    // and gives 0.
    if (s[0] == '0' && s[1] == 'x')
    {
        for (s += 2;; s++)
        {
            int c = *s, d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            value = value * 16 + (uint32_t)d;
        }
        return (int32_t)value;
    }
    bool negative = false;
    if (*s == '-' || *s == '+')
    {
        negative = *s == '-';
        s++;
    }
    for (; *s >= '0' && *s <= '9'; s++)
        value = value * 10 + (uint32_t)(*s - '0');
    return (int32_t)(negative ? 0u - value : value);
}

// Reads sign, integer digits, a fraction and an exponent. The fraction is rounded
// to a float and nudged up by one unit in its last place when non-zero, so "0.5"
// reads as the float just above 0.5, as the data tools expect.
float bAtoF(const char *s)
{
    long double value = 0;
    bool negative = false;
    if (*s == '-' || *s == '+')
    {
        negative = *s == '-';
        s++;
    }
    for (; *s >= '0' && *s <= '9'; s++)
        value = value * 10 + (*s - '0');
    if (*s == '.')
    {
        long double scale = 1;
        long double fraction = 0;
        for (s++; *s >= '0' && *s <= '9'; s++)
        {
            scale = scale * 0.1L;
            fraction += (*s - '0') * scale;
        }
        float f = (float)fraction;
        if (f != 0)
        {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            // For a positive float, adding one to its bit pattern gives the next larger float.
            bits++;
            std::memcpy(&f, &bits, 4);
        }
        value += f;
    }
    if (*s == 'e' || *s == 'E')
    {
        // An exponent without digits reads as 0 and leaves the value unchanged.
        int exponent = bAtoI(s + 1);
        // Beyond 6000 steps the wide value has long since reached infinity or
        // zero; the cap keeps a hostile exponent from spinning for seconds.
        if (exponent > 6000)
            exponent = 6000;
        if (exponent < -6000)
            exponent = -6000;
        for (int i = 0; i < exponent; i++)
            value *= 10;
        for (int i = 0; i > exponent; i--)
            value *= 0.1L;
    }
    // The sign goes on last, so the nudge points away from zero: "-0.5" reads as the float just
    // below -0.5.
    if (negative)
        value = -value;
    // Narrowing can drop the nudge again: for "1.5" it is half a unit in the last place of the
    // result, and the tie rounds back to 1.5.
    return (float)value;
}

int bWideStrLen(const wchar16 *w)
{
    if (w == nullptr)
        return 0;
    int n = 0;
    while (w[n] != 0)
        n++;
    return n;
}

wchar16 *bStrCpyToWide(wchar16 *dst, const char *src)
{
    int i = 0;
    // The test runs after the store, so the terminator is widened and copied too.
    do
        dst[i] = (wchar16)(int16_t)(signed char)src[i];
    while (src[i++] != 0);
    return dst;
}

bool bIsPointerAccessible(const void *p)
{
    return PlatformIsPointerReadable(p);
}
