/*
 * Turns a printf-style format and its arguments into bounded text with a table-driven state
 * machine. Each format character is classed and looked up with the current state; the new state
 * says whether to print it, add it to the pending ConversionSpec or run a conversion. Number
 * conversions build digits in stack buffers and pass them through EmitField to PrintOutput, which
 * stores what fits and counts everything. bFormatTakes walks the same table to check a format
 * without printing. The number format and the call statistics are shared by all callers.
 */
#include "base/bPrintf.h"
#include "base/bFormatTakes.h"

#include "base/bRandom.h"
#include "base/bString.h"

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// Number format of the $ flag.
static char gDecimalPoint = '.';
static char gGroupSeparator = ',';
// A size below 1 turns grouping off.
static int gGroupSize = 3;

static bPrintHookFunc gPrintHook;
static std::atomic<float> gPrintfMilliseconds{0.0f};
static std::atomic<int> gPrintfCalls{0};

// Width and precision are capped so that a stray large number in a format
// cannot make a conversion run for long; text beyond the cap is not produced.
static const int kMaxField = 4096;
// Bounds the digits a precision can ask for, and with it the stack buffers of the number
// conversions; padding needs no buffer, so widths may go higher.
static const int kMaxDigits = 400;

// Row indices of kNextState; their order must match its rows.
enum
{
    CLASS_ORDINARY,
    CLASS_PERCENT,
    CLASS_DOT,
    CLASS_STAR,
    CLASS_ZERO,
    CLASS_DIGIT,
    CLASS_FLAG,
    CLASS_SIZE,
    CLASS_CONVERSION,
};

// Column indices of kNextState. The state entered on a character also selects what bPrintf does
// with that character.
enum
{
    STATE_NORMAL,
    STATE_PERCENT,
    STATE_FLAG,
    STATE_WIDTH,
    STATE_DOT,
    STATE_PRECISION,
    STATE_SIZE,
    STATE_CONVERSION,
};

// Indexed [class of the character][current state]. "%-08.3f" runs through PERCENT, FLAG, FLAG,
// WIDTH, DOT, PRECISION and CONVERSION. A character that does not fit where it stands leads back
// to NORMAL and is printed itself, which is also how "%%" yields one percent sign.
static const unsigned char kNextState[9][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, // ordinary
    {1, 0, 0, 0, 0, 0, 0, 1}, // '%'
    {0, 4, 4, 4, 0, 0, 0, 0}, // '.'
    {0, 3, 3, 0, 5, 0, 0, 0}, // '*'
    {0, 2, 2, 3, 5, 5, 0, 0}, // '0'
    {0, 3, 3, 3, 5, 5, 0, 0}, // '1'-'9'
    {0, 2, 2, 0, 0, 0, 0, 0}, // flag
    {0, 6, 6, 6, 6, 6, 6, 0}, // size
    {0, 7, 7, 7, 7, 7, 7, 0}, // conversion
};

static int CharClass(char c)
{
    // Bytes outside this range are ordinary text, whether char is signed or not.
    if (c < 32 || c > 122)
        return CLASS_ORDINARY;
    switch (c)
    {
    case '%': return CLASS_PERCENT;
    case '.': return CLASS_DOT;
    case '*': return CLASS_STAR;
    case '0': return CLASS_ZERO;
    case ' ': case '#': case '$': case '+': case '-': return CLASS_FLAG;
    // Only h has an effect later; integers with the other size letters are still read as int.
    case 'F': case 'I': case 'L': case 'N': case 'h': case 'l': return CLASS_SIZE;
    case 'B': case 'C': case 'E': case 'G': case 'S': case 'X': case 'b': case 'c': case 'd': case 'e':
    case 'f': case 'g': case 'i': case 'n': case 'o': case 'p': case 's': case 't': case 'u': case 'v':
    case 'w': case 'x': case 'y': case 'z':
        return CLASS_CONVERSION;
    default:
        return (c >= '1' && c <= '9') ? CLASS_DIGIT : CLASS_ORDINARY;
    }
}

// The output target: characters beyond the buffer are counted but not stored.
struct PrintOutput
{
    char *Target;
    int Size;
    int Stored;
    // All characters produced, stored or not: "hello" into a Size of 4 leaves Stored at 3 and
    // Count at 5.
    int Count;

    void Put(char c)
    {
        Count++;
        if (Target != nullptr && Stored < Size - 1)
            Target[Stored++] = c;
    }
    void Put(const char *text, int length)
    {
        for (int i = 0; i < length; i++)
            Put(text[i]);
    }
};

struct ConversionSpec
{
    bool Space, Alternate, Group, Plus, Left, ZeroPad, Short;
    int Width;
    int Precision; // -1: unset
};

// Writes prefix and text padded to the width by the flags.
static void EmitField(PrintOutput *out, const ConversionSpec &spec, const char *prefix, int prefixLength,
                      const char *text, int length)
{
    int pad = spec.Width - length - prefixLength;
    if (spec.Left)
    {
        out->Put(prefix, prefixLength);
        out->Put(text, length);
        for (; pad > 0; pad--)
            out->Put(' ');
    }
    else if (spec.ZeroPad)
    {
        // The sign or 0x goes before the zeros: -42 in a width of 6 gives -00042.
        out->Put(prefix, prefixLength);
        for (; pad > 0; pad--)
            out->Put('0');
        out->Put(text, length);
    }
    else
    {
        for (; pad > 0; pad--)
            out->Put(' ');
        out->Put(prefix, prefixLength);
        out->Put(text, length);
    }
}

// Writes at most one sign character, unterminated, and returns how many. The + flag wins over the
// space flag.
static int SignPrefix(const ConversionSpec &spec, bool negative, char *prefix)
{
    if (negative)
        prefix[0] = '-';
    else if (spec.Plus)
        prefix[0] = '+';
    else if (spec.Space)
        prefix[0] = ' ';
    else
        return 0;
    return 1;
}

// Digits of value in the base, right to left into the end of buffer; returns the
// start. At least minDigits digits; with grouping a separator goes in front of
// every further group.
static char *FormatDigits(char *end, uint64_t value, unsigned base, bool upper, int minDigits, bool group)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char *p = end;
    int n = 0;
    bool grouping = group && gGroupSize >= 1;
    // n counts digits but not separators, so 1234567 in groups of 3 gets a comma after 3 and after
    // 6 digits from the right. A value of 0 with minDigits 0 yields no digits.
    while (value != 0 || n < minDigits)
    {
        if (grouping && n > 0 && n % gGroupSize == 0)
            *--p = gGroupSeparator;
        *--p = digits[value % base];
        value /= base;
        n++;
    }
    return p;
}

// Reduces the argument to a sign and a 64-bit magnitude, so one digit routine serves all bases.
// args is a pointer so that the caller's list moves on.
static void ConvertInteger(PrintOutput *out, ConversionSpec spec, char conversion, va_list *args)
{
    bool isSigned = conversion == 'd' || conversion == 'i';
    bool negative = false;
    uint64_t value;
    if (conversion == 'p')
        value = (uint64_t)(uintptr_t)va_arg(*args, void *);
    else if (isSigned)
    {
        int v = va_arg(*args, int);
        // With h the value wraps to 16 bits: 70000 prints as 4464.
        if (spec.Short)
            v = (short)v;
        // Negating as unsigned keeps the lowest int defined: -2147483648 becomes 2147483648.
        negative = v < 0;
        value = negative ? (uint64_t)(0u - (unsigned)v) : (uint64_t)v;
    }
    else
    {
        unsigned v = va_arg(*args, unsigned);
        if (spec.Short)
            v = (unsigned short)v;
        value = v;
    }

    if (conversion == 'p')
    {
        // Pointers print as at least eight upper-case hex digits, whatever precision was given.
        spec.Precision = 8;
        conversion = 'X';
    }
    if (spec.Precision >= 0)
        spec.ZeroPad = false;
    // The default of one digit makes 0 print as "0"; an explicit precision of 0 leaves it empty.
    int precision = spec.Precision < 0 ? 1 : spec.Precision;
    if (precision > kMaxDigits)
        precision = kMaxDigits;

    unsigned base = 10;
    if (conversion == 'o')
        base = 8;
    else if (conversion == 'x' || conversion == 'X')
        base = 16;
    else if (conversion == 'b')
        base = 2;

    char buffer[kMaxDigits * 2 + 80];
    char *end = buffer + sizeof(buffer);
    char *text = FormatDigits(end, value, base, conversion == 'X', precision, spec.Group);
    // text == end must be tested first, because with no digits there is no character to read.
    if (conversion == 'o' && spec.Alternate && (text == end || *text != '0'))
        *--text = '0';

    char prefix[2];
    int prefixLength = 0;
    if (isSigned)
        prefixLength = SignPrefix(spec, negative, prefix);
    else if ((conversion == 'x' || conversion == 'X') && spec.Alternate && value != 0)
    {
        prefix[0] = '0';
        prefix[1] = conversion;
        prefixLength = 2;
    }
    EmitField(out, spec, prefix, prefixLength, text, (int)(end - text));
}

// Adds one to the written digits from the last backwards, skipping the point and
// separators; the '0' kept in front of the first digit takes a carry out of it.
static void RoundUp(char *first, char *end)
{
    // With the spare '0' passed as first, 9.99 held as 09.99 becomes 10.00.
    for (char *p = end - 1; p >= first; p--)
    {
        if (*p < '0' || *p > '9')
            continue;
        if (*p == '9')
        {
            *p = '0';
            continue;
        }
        (*p)++;
        return;
    }
}

// Splits the magnitude into digits by repeated scaling in long double: first the integer digits
// from the highest power of ten down, then the decimals, then a rounding step over the text. e, E,
// g and G all give exponent form.
static void ConvertFloat(PrintOutput *out, ConversionSpec spec, char conversion, va_list *args)
{
    double d = va_arg(*args, double);
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    uint32_t high = (uint32_t)(bits >> 32);
    // All exponent bits set means infinity or NaN. Each text is seven characters long, which is
    // the length passed, and only spaces may fill the field.
    if ((high & 0x7FF00000u) == 0x7FF00000u)
    {
        const char *text = high == 0xFFF00000u ? "-1.#INF" : high == 0x7FF00000u ? "1.#INF " : "1.#QNAN";
        spec.ZeroPad = false;
        EmitField(out, spec, "", 0, text, 7);
        return;
    }

    // Negative zero counts as positive and prints no minus.
    bool negative = d < 0;
    typedef long double wide;
    wide value = negative ? -(wide)d : (wide)d;
    int precision = spec.Precision < 0 ? 3 : spec.Precision;
    if (precision > kMaxDigits)
        precision = kMaxDigits;
    bool exponentForm = conversion != 'f';

    wide v;
    int exponent = 0;
    if (exponentForm && value != 0)
    {
        // The first loop brings the value below 1, the second back to at least 1: 1234 goes to
        // 0.1234 with exponent 4, then to 1.234 with exponent 3.
        while (value >= 1)
        {
            value *= 0.1L;
            exponent++;
        }
        while (value < 1)
        {
            value *= 10;
            exponent--;
        }
        v = 1;
    }
    else if (value < 1)
    {
        v = 0.1L;
        exponent = -1;
    }
    else
    {
        v = 1;
        while (v * 10 <= value)
            v *= 10;
    }

    int integerDigits = 0;
    // Steps down exactly as the digit loop below steps v, so the count agrees with the digits
    // written there and the groups line up from the point.
    for (wide t = v; t >= 1; t *= 0.1L)
        integerDigits++;

    char buffer[kMaxDigits * 3 + 100];
    char *p = buffer;
    *p++ = '0'; // takes a carry out of the first digit
    char *first = p;
    bool grouping = spec.Group && gGroupSize >= 1;
    if (integerDigits == 0)
        *p++ = '0';
    for (int remaining = integerDigits; v >= 1 && p < buffer + kMaxDigits * 2; remaining--)
    {
        int digit = (int)(value / v);
        // Accumulated rounding error could give a digit just outside 0 to 9.
        if (digit < 0)
            digit = 0;
        if (digit > 9)
            digit = 9;
        value -= digit * v;
        v *= 0.1L;
        if (grouping && p != first && remaining % gGroupSize == 0)
            *p++ = gGroupSeparator;
        *p++ = (char)('0' + digit);
    }
    if (precision > 0 || spec.Alternate)
        *p++ = spec.Group ? gDecimalPoint : '.';
    for (int i = 0; i < precision; i++)
    {
        value *= 10;
        int digit = (int)value;
        if (digit < 0)
            digit = 0;
        if (digit > 9)
            digit = 9;
        value -= digit;
        *p++ = (char)('0' + digit);
    }
    // Rounds halves away from zero: 2.5 at precision 0 leaves 0.5 here and prints 3.
    if (value * 10 >= 5)
        RoundUp(buffer, p);
    char *text = buffer[0] == '0' ? first : buffer;

    if (exponentForm)
    {
        *p++ = (conversion == 'E' || conversion == 'G') ? 'E' : 'e';
        *p++ = exponent < 0 ? '-' : '+';
        int e = exponent < 0 ? -exponent : exponent;
        *p++ = (char)('0' + e / 100 % 10);
        *p++ = (char)('0' + e / 10 % 10);
        *p++ = (char)('0' + e % 10);
    }
    char prefix[1];
    int prefixLength = SignPrefix(spec, negative, prefix);
    EmitField(out, spec, prefix, prefixLength, text, (int)(p - text));
}

// Prints a 16.16 value with integer arithmetic only: 0x18000 gives integer 1 and fraction 0x8000,
// which yields the decimals 5 and 0.
static void ConvertFixed(PrintOutput *out, ConversionSpec spec, va_list *args)
{
    uint32_t value = (uint32_t)va_arg(*args, int);
    bool negative = (value & 0x80000000u) != 0;
    if (negative)
        value = 0u - value;
    int precision = spec.Precision < 0 ? 2 : spec.Precision;
    if (precision > kMaxDigits)
        precision = kMaxDigits;
    uint32_t integer = value >> 16;
    uint32_t fraction = value & 0xFFFF;

    char digits[kMaxDigits + 2];
    for (int i = 0; i < precision; i++)
    {
        fraction *= 10;
        uint32_t digit = fraction >> 16;
        fraction -= digit << 16;
        digits[i] = (char)('0' + digit);
    }
    // Rounds by the next digit. 0x1FFFF first gives 1.99 with a 9 to follow, so both nines turn to
    // 0 and the carry makes it 2.00.
    if (fraction != 0 && ((fraction * 10) >> 16) >= 5)
    {
        int i = precision - 1;
        for (; i >= 0 && digits[i] == '9'; i--)
            digits[i] = '0';
        if (i >= 0)
            digits[i]++;
        else
            integer++;
    }

    char buffer[kMaxDigits * 2 + 80];
    // The integer grows left from this point and the decimals follow to the right, so the text is
    // contiguous.
    char *end = buffer + 40;
    char *text = FormatDigits(end, integer, 10, false, 1, spec.Group);
    char *p = end;
    if (precision > 0 || spec.Alternate)
        *p++ = spec.Group ? gDecimalPoint : '.';
    std::memcpy(p, digits, (size_t)precision);
    p += precision;
    char prefix[1];
    int prefixLength = SignPrefix(spec, negative, prefix);
    EmitField(out, spec, prefix, prefixLength, text, (int)(p - text));
}

static void ConvertString(PrintOutput *out, const ConversionSpec &spec, va_list *args)
{
    const char *s = va_arg(*args, const char *);
    if (s == nullptr)
        s = "(null)";
    else if (!bIsPointerAccessible(s))
        s = "(badptr)";
    int length = 0;
    while (s[length] != 0 && (spec.Precision < 0 || length < spec.Precision))
        length++;
    EmitField(out, spec, "", 0, s, length);
}

// %v2 / %v3: returns the number of format characters consumed after the 'v'.
static int ConvertVector(PrintOutput *out, const ConversionSpec &spec, char which, va_list *args)
{
    // The pointer is taken off the list before any check, so later arguments stay aligned even on
    // an error.
    const float *v = va_arg(*args, const float *);
    if (!bIsPointerAccessible(v))
    {
        out->Put("bPrintf:invalid pointer", 23);
        return 0;
    }
    if (which != '2' && which != '3')
    {
        // With 0 returned, the character after v goes through the format loop as usual.
        out->Put("bPrintf:invalid bVector", 23);
        return 0;
    }
    char text[512];
    int n;
    int w = spec.Width, pr = spec.Precision;
    if (which == '2')
        n = bSNPrintf(text, sizeof(text), "[%*.*f,%*.*f]", w, pr, (double)v[0], w, pr, (double)v[1]);
    else
        n = bSNPrintf(text, sizeof(text), "[%*.*f,%*.*f,%*.*f]", w, pr, (double)v[0], w, pr, (double)v[1], w, pr,
                      (double)v[2]);
    out->Put(text, n);
    return 1;
}

// True when the format's conversions take exactly the argument kinds listed, in order: d for
// integers and characters, f for floating values, s for strings. "%d of %s" matches "ds". A *, a
// size letter or another conversion makes it false.
bool bFormatTakes(const char *format, const char *kinds)
{
    if (format == nullptr || kinds == nullptr)
        return false;
    const char *next = kinds;
    int state = STATE_NORMAL;
    for (const char *f = format; *f != 0; f++)
    {
        const char c = *f;
        state = kNextState[CharClass(c)][state];
        if ((state == STATE_WIDTH || state == STATE_PRECISION) && c == '*')
            return false;
        if (state == STATE_SIZE)
            return false;
        if (state != STATE_CONVERSION)
            continue;
        char kind = 0;
        switch (c)
        {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c': kind = 'd'; break;
        case 'f': case 'e': case 'g': case 'E': case 'G': kind = 'f'; break;
        case 's': kind = 's'; break;
        default: return false;
        }
        // Too few kinds fail here as well: the terminator equals no kind, so next never passes it.
        if (*next != kind)
            return false;
        next++;
    }
    // A format ending inside a conversion prints nothing for it; it still takes no argument.
    return *next == 0;
}

int bPrintf(char *target, int size, const char *format, va_list argList)
{
    PrintOutput out = {target, size, 0, 0};
    ConversionSpec spec = {};
    // The copy leaves the caller's list alone and gives the converters a true va_list object to
    // take the address of; a va_list parameter may have decayed to a pointer.
    va_list args;
    va_copy(args, argList);
    int state = STATE_NORMAL;
    for (const char *f = format; f != nullptr && *f != 0; f++)
    {
        char c = *f;
        state = kNextState[CharClass(c)][state];
        switch (state)
        {
        case STATE_NORMAL:
            out.Put(c);
            break;
        case STATE_PERCENT:
            spec = ConversionSpec{};
            spec.Precision = -1;
            break;
        case STATE_FLAG:
            switch (c)
            {
            case ' ': spec.Space = true; break;
            case '#': spec.Alternate = true; break;
            case '$': spec.Group = true; break;
            case '+': spec.Plus = true; break;
            case '-': spec.Left = true; break;
            case '0': spec.ZeroPad = true; break;
            }
            break;
        case STATE_WIDTH:
            // Typed digits are added only while the width is below 4096, so 99999 stops at 9999
            // and the multiplication cannot overflow.
            if (c == '*')
            {
                int w = va_arg(args, int);
                // A negative * width means left alignment, as in C; the lowest int cannot be
                // negated and takes the cap.
                if (w < 0)
                {
                    spec.Left = true;
                    w = w == INT32_MIN ? kMaxField : -w;
                }
                spec.Width = w < kMaxField ? w : kMaxField;
            }
            else if (spec.Width < kMaxField)
                spec.Width = spec.Width * 10 + (c - '0');
            break;
        case STATE_DOT:
            spec.Precision = 0;
            break;
        case STATE_PRECISION:
            if (c == '*')
            {
                int pr = va_arg(args, int);
                spec.Precision = pr < 0 ? -1 : (pr < kMaxField ? pr : kMaxField);
            }
            else if (spec.Precision < kMaxField)
                spec.Precision = spec.Precision * 10 + (c - '0');
            break;
        case STATE_SIZE:
            if (c == 'h')
                spec.Short = true;
            break;
        case STATE_CONVERSION:
            switch (c)
            {
            case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'b': case 'p':
                ConvertInteger(&out, spec, c, &args);
                break;
            case 'f': case 'e': case 'E': case 'g': case 'G':
                ConvertFloat(&out, spec, c, &args);
                break;
            case 'z':
                ConvertFixed(&out, spec, &args);
                break;
            case 'c': {
                char ch = (char)va_arg(args, int);
                EmitField(&out, spec, "", 0, &ch, 1);
                break;
            }
            case 's':
                ConvertString(&out, spec, &args);
                break;
            case 'v':
                f += ConvertVector(&out, spec, f[1], &args);
                break;
            case 'n': {
                // Receives the count including characters cut off, not the number stored.
                int *where = va_arg(args, int *);
                if (where != nullptr)
                    *where = out.Count;
                break;
            }
            default:
                // B, C, S, t, w and y are accepted and print nothing; they take no argument.
                break;
            }
            break;
        }
    }
    va_end(args);
    if (target != nullptr && size > 0)
        target[out.Stored] = 0;
    return target != nullptr ? out.Stored : out.Count;
}

// Formats and adds the call to the statistics. The time is measured on the real
// clock only: reading the virtual clock would move it, so formatting would change
// the game's time.
int bVSNPrintf(char *buffer, int size, const char *format, va_list args)
{
    bool timed = !PlatformIsVirtualClock();
    unsigned int start = timed ? bGetTicker() : 0;
    int n = bPrintf(buffer, size, format, args);
    if (timed)
    {
        float ms = bGetTickerDifferenceToNow(start);
        // A failed exchange reloads old, so the loop retries with the current sum.
        float old = gPrintfMilliseconds.load(std::memory_order_relaxed);
        while (!gPrintfMilliseconds.compare_exchange_weak(old, old + ms, std::memory_order_relaxed))
        {
        }
    }
    // Counted under the virtual clock too, though no time is added then; a %v conversion adds a
    // call of its own.
    gPrintfCalls.fetch_add(1, std::memory_order_relaxed);
    return n;
}

int bSNPrintf(char *buffer, int size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = bVSNPrintf(buffer, size, format, args);
    va_end(args);
    return n;
}

// Applies to later $ conversions; without the flag the point stays '.'.
void bPrintfSetNumberFormat(char point, char separator, int groupSize)
{
    gDecimalPoint = point;
    gGroupSeparator = separator;
    gGroupSize = groupSize;
}

void bSetPrintHook(bPrintHookFunc hook)
{
    gPrintHook = hook;
}

bPrintHookFunc bGetPrintHook()
{
    return gPrintHook;
}

// The two totals are read separately and may come from different moments.
void bGetPrintfStats(float *milliseconds, int *calls)
{
    if (milliseconds != nullptr)
        *milliseconds = gPrintfMilliseconds;
    if (calls != nullptr)
        *calls = gPrintfCalls;
}
