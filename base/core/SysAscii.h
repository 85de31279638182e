// ASCII case folding of the core library, the one rule every name comparison
// of the system uses (the base library's string functions fold through it):
// a-z and A-Z map onto each other, every other byte stays as it is, so the
// results do not depend on the locale.
#pragma once

inline int SysFoldUpper(int c)
{
    return (c >= 'a' && c <= 'z') ? c & ~0x20 : c;
}

inline int SysFoldLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c | 0x20 : c;
}

// Compares at most n characters without case, as signed 8-bit values; stops at
// the first terminator.
int SysStrNICmp(const char *a, const char *b, int n);
