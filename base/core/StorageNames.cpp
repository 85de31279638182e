/*
 * Converts save names between UTF-16 and the 8-bit text used on disk, vets that text as a single
 * path component and matches it against listing patterns. StorageEncodeSafeName is the strict
 * route: it refuses separators in the raw name, encodes, then has StorageIsSafeName check the
 * result. The encoder and decoder alone only report whether the text fits. No state is kept.
 */
#include "base/core/StorageNames.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstring>

bool StorageEncodeName(const uint16_t *name, char *out, int outSize)
{
    int length = 0;
    for (int i = 0; name[i] != 0; ++i)
    {
        uint16_t c = name[i];
        // A backslash before 'x' is itself escaped so that decoding cannot take name text for an
        // escape: the name "\x" becomes "\x005cx".
        if (c > 255 || (c == '\\' && name[i + 1] == 'x'))
        {
            // Six characters and the terminator must fit, so an escape at length 0 needs an
            // outSize of at least 7.
            if (length + 6 >= outSize)
            {
                return false;
            }
            std::snprintf(out + length, 7, "\\x%04x", unsigned(c));
            length += 6;
        }
        else
        {
            if (length + 1 >= outSize)
            {
                return false;
            }
            out[length++] = char(c);
        }
    }
    if (length >= outSize)
    {
        return false;
    }
    out[length] = '\0';
    return true;
}

// Takes lower-case digits only, as "%04x" writes them. The terminator gives -1, which stops both
// callers at the end of the text.
static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool StorageDecodeName(const char *text, uint16_t *out, int outSize)
{
    int length = 0;
    for (int i = 0; text[i] != '\0';)
    {
        if (length + 1 >= outSize)
        {
            return false;
        }
        if (text[i] == '\\' && text[i + 1] == 'x')
        {
            // Stops after four digits or at the first other character, so "\x41g" decodes to 0x41
            // and then 'g'.
            int value = 0, digits = 0;
            while (digits < 4 && HexDigit(text[i + 2 + digits]) >= 0)
            {
                value = value * 16 + HexDigit(text[i + 2 + digits]);
                ++digits;
            }
            out[length++] = uint16_t(value);
            i += 2 + digits;
        }
        else
        {
            out[length++] = uint8_t(text[i++]);
        }
    }
    out[length] = 0;
    return true;
}

bool StorageIsSafeName(const char *encoded)
{
    size_t length = std::strlen(encoded);
    if (length == 0 || length > STORAGE_MAX_NAME || std::strcmp(encoded, ".") == 0 || std::strcmp(encoded, "..") == 0)
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        unsigned char c = uint8_t(encoded[i]);
        if (c < 32 || c == '/' || c == ':')
        {
            return false;
        }
        // The only back-slashes allowed are the "\x" escapes of the name text.
        if (c == '\\')
        {
            if (encoded[i + 1] != 'x')
            {
                return false;
            }
            for (int k = 2; k < 6; ++k)
            {
                if (HexDigit(encoded[i + size_t(k)]) < 0)
                {
                    return false;
                }
            }
            // Five here and one from the loop step pass the six characters of the escape.
            i += 5;
        }
    }
    return true;
}

bool StorageEncodeSafeName(const uint16_t *name, char *out)
{
    if (name == nullptr)
    {
        return false;
    }
    // Backslashes must be refused before encoding, because an encoded one looks like the escapes
    // that StorageIsSafeName accepts.
    for (int i = 0; name[i] != 0; ++i)
    {
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':')
        {
            return false;
        }
    }
    return StorageEncodeName(name, out, STORAGE_MAX_NAME + 1) && StorageIsSafeName(out);
}

// Splits at the operator that stands last, so operators group from the left.
static bool MatchRange(const char *name, const char *pattern, const char *patternEnd)
{
    // Scanning from the end makes "a|b&c" split at '&', giving (a|b)&c.
    for (const char *p = patternEnd; p > pattern;)
    {
        --p;
        char op = *p;
        if (op == '&' || op == '|' || op == '^' || op == '!' || op == '~')
        {
            bool left = MatchRange(name, pattern, p);
            bool right = MatchRange(name, p + 1, patternEnd);
            if (op == '&')
                return left && right;
            if (op == '^')
                return left != right;
            return left || right;
        }
    }
    return PlatformWildcardMatchRange(name, pattern, patternEnd, PLATFORM_WILDCARD_DIGIT);
}

bool StorageMatchName(const char *name, const char *pattern)
{
    return MatchRange(name, pattern, pattern + std::strlen(pattern));
}
