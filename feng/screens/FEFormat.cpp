/*
 * Expands a printf-style format against a typed argument list, without reading an argument that
 * was not given. FEFormatArgs walks the format once, rebuilds each conversion in a small local
 * spec, checks its letter against the kind of the next argument and sends the result to Out, which
 * keeps the buffer bounded and terminated. A conversion that finds no fitting argument is copied
 * through as it was written.
 */
#include "feng/screens/FEFormat.h"

#include <cstring>

#include "base/bPrintf.h"

namespace
{

struct Out
{
    char *Buffer;
    int Size;
    int Count;

    void Put(const char *text, int n)
    {
        // Count stops at Size - 1, so a byte stays free for the terminator even when the text is
        // cut.
        for (int i = 0; i < n && Count < Size - 1; i++)
            Buffer[Count++] = text[i];
        Buffer[Count] = 0;
    }
};

bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '$';
}

} // namespace

void FECopyText(char *destination, const char *source, int size)
{
    if (destination == nullptr || size <= 0)
        return;
    int n = 0;
    for (; source != nullptr && source[n] != 0 && n < size - 1; n++)
        destination[n] = source[n];
    destination[n] = 0;
}

int FEFormatArgs(char *buffer, int size, const char *format, const FEFormatArg *args, int count)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    Out out = {buffer, size, 0};
    buffer[0] = 0;
    if (format == nullptr)
        return 0;
    int next = 0;
    for (const char *f = format; *f != 0;)
    {
        if (*f != '%')
        {
            out.Put(f++, 1);
            continue;
        }
        if (f[1] == '%')
        {
            out.Put("%", 1);
            f += 2;
            continue;
        }
        // A conversion: flags, width, precision, size letters, then the conversion letter.
        const char *start = f++;
        // The limits of 8, 14 and 20 below keep spec within its 32 bytes: at most 20 characters,
        // then the letter and the terminator.
        char spec[32];
        int n = 0;
        spec[n++] = '%';
        while (IsFlag(*f) && n < 8)
            spec[n++] = *f++;
        while (*f >= '0' && *f <= '9' && n < 14)
            spec[n++] = *f++;
        if (*f == '.')
        {
            spec[n++] = *f++;
            while (*f >= '0' && *f <= '9' && n < 20)
                spec[n++] = *f++;
        }
        // Size letters are dropped because the number is passed as an int: "%ld" becomes "%d", and
        // only the low 32 bits of Number are printed.
        while (*f == 'h' || *f == 'l' || *f == 'L')
            f++;
        const char c = *f;
        bool taken = false;
        if (c != 0 && next < count && (*f < '0' || *f > '9'))
        {
            const FEFormatArg &a = args[next];
            spec[n++] = c;
            spec[n] = 0;
            char piece[256];
            if (std::strchr("diouxXc", c) != nullptr && a.Type == FEFormatArg::NUMBER)
            {
                bSNPrintf(piece, sizeof(piece), spec, (int)a.Number);
                taken = true;
            }
            else if (std::strchr("feEgG", c) != nullptr && a.Type == FEFormatArg::REAL)
            {
                bSNPrintf(piece, sizeof(piece), spec, a.Real);
                taken = true;
            }
            if (taken)
                out.Put(piece, (int)std::strlen(piece));
            else if (c == 's' && a.Type == FEFormatArg::TEXT)
            {
                // Straight into the output: a text may be longer than a piece.
                out.Count += bSNPrintf(out.Buffer + out.Count, out.Size - out.Count, spec,
                                       a.Text != nullptr ? a.Text : "(null)");
                taken = true;
            }
        }
        if (c != 0)
            f++;
        // next moves only when an argument was used, so with the single number 7 the format "%s
        // %d" gives "%s 7".
        if (taken)
            next++;
        else
            out.Put(start, (int)(f - start));
    }
    return out.Count;
}
