/*
 * Compares strings without case; the result is the difference of the first folded characters that
 * differ.
 */
#include "base/core/SysAscii.h"

int SysStrNICmp(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; i++)
    {
        int c = SysFoldUpper((signed char)a[i]);
        int d = SysFoldUpper((signed char)b[i]);
        if (c != d)
            return c - d;
        if (c == 0)
            return 0;
    }
    return 0;
}
