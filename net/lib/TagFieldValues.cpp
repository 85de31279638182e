/*
 * Turns typed values into the text of a record field and back. The setters share one path: a work
 * area on the stack takes the name and '=', an encoder writes the value behind them, and
 * TagFieldAppend puts the finished field into the record, so a value too long for its work area
 * never reaches the append. The readers start at the value's first character and work on the
 * record's text in place, without changing it. Nothing is kept between calls; the clock is
 * consulted where a date comes out as 0.
 */
#include "net/lib/TagFieldValues.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldTime.h"

#include <cstdio>
#include <cstring>

// The index is the bit number: '@' is bit 0, 'A' to 'Z' are bits 1 to 26 and '0' to '3' are bits
// 27 to 30. TagFieldGetFlags computes the same mapping backwards, so the two must change together.
static const char kFlagLetters[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
static const char kHexDigits[] = "0123456789abcdef";

// Where plain char is signed, bytes from 128 up would be negative; going through unsigned char
// keeps them above the control characters and lets the packed form be recognised.
static inline unsigned Code(char c)
{
    return (unsigned char)c;
}

// The value of a hexadecimal digit in either case; any other character counts as 0.
static unsigned HexValue(char c)
{
    const unsigned u = Code(c);
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return 0;
}

static bool IsHexDigit(char c)
{
    const unsigned u = Code(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Control characters and the quote would end a value in ValueSpan, '%' would start an escape, and
// a leading '^' would select the packed form in TagFieldGetString. Codes from 128 up pass
// unchanged.
static bool NeedsEscape(unsigned u)
{
    return u < 32 || u == 127 || u == '"' || u == '%' || u == ':' || u == '=' || u == '^';
}

// Text with a space is put in quotes, the space itself staying as it is: a b= becomes "a b%3d",
// eight characters with the quotes. A result of -1 leaves out cut short and without a terminator.
int TagFieldEncodeString(char *out, int capacity, const char *text)
{
    const bool quoted = std::strchr(text, ' ') != nullptr;
    int o = 0;
    auto put = [&](char c) {
        // Counting goes on after the buffer is full, so a single comparison at the end detects any
        // overflow.
        if (o < capacity - 1) out[o] = c;
        o++;
    };
    if (quoted) put('"');
    for (const char *p = text; *p != 0; p++)
    {
        const unsigned u = Code(*p);
        if (NeedsEscape(u))
        {
            put('%');
            put(kHexDigits[u >> 4]);
            put(kHexDigits[u & 15]);
        }
        else
            put(*p);
    }
    if (quoted) put('"');
    if (o > capacity - 1) return -1;
    out[o] = 0;
    return o;
}

int TagFieldEncodeInt(char *out, int capacity, int32_t value)
{
    char digits[16];
    // Negating in unsigned arithmetic covers -2147483648, whose magnitude does not fit int32_t.
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    int n = 0;
    // Testing at the end gives the value 0 its one digit. Digits come out lowest first and are
    // copied in reverse below.
    do
    {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int length = n + (value < 0 ? 1 : 0);
    if (length > capacity - 1) return -1;
    int o = 0;
    if (value < 0) out[o++] = '-';
    while (n > 0) out[o++] = digits[--n];
    out[o] = 0;
    return o;
}

int TagFieldEncodeFlags(char *out, int capacity, uint32_t flags)
{
    int o = 0;
    // The loop ends once no higher bit is set, so flags 5 gives "@B" after three rounds and 0
    // gives an empty text.
    for (int bit = 0; bit < 31 && (flags >> bit) != 0; bit++)
    {
        if ((flags >> bit & 1u) == 0) continue;
        if (o >= capacity - 1) return -1;
        out[o++] = kFlagLetters[bit];
    }
    out[o] = 0;
    return o;
}

int TagFieldEncodeAddress(char *out, int capacity, uint32_t address)
{
    char dotted[20];
    FormatHostAddress(address, dotted, sizeof(dotted));
    const int n = std::snprintf(out, (size_t)capacity, "%s", dotted);
    // snprintf returns the length the full text needs, so a result of capacity or more means the
    // text was cut.
    return n < capacity ? n : -1;
}

int TagFieldEncodeTag(char *out, int capacity, uint32_t code)
{
    int o = 0;
    // Bytes are taken from the top down, and the loop ends when only zero bytes remain. Spaces
    // used as padding are dropped: 0x41422020 gives "AB".
    for (uint32_t v = code; v != 0; v <<= 8)
    {
        const uint32_t b = v >> 24;
        if (b < 0x21 || b > 0x7F) continue;
        if (o >= capacity - 1) return -1;
        out[o++] = (char)b;
    }
    out[o] = 0;
    return o;
}

int TagFieldEncodeDate(char *out, int capacity, uint32_t seconds)
{
    BrokenDownTime t;
    // A 0 stands for the current time, so the first second of 1970 cannot be written; 86400 gives
    // "1970.1.2 0:00:00".
    TagFieldTimeBreakDown(seconds != 0 ? seconds : NetClockSeconds(), &t);
    const int n = std::snprintf(out, (size_t)capacity, "%d.%d.%d %d:%02d:%02d", t.Year + 1900, t.Month + 1, t.Day,
                                t.Hour, t.Minute, t.Second);
    return n < capacity ? n : -1;
}

int TagFieldEncodeBinary(char *out, int capacity, const void *bytes, int count)
{
    // A null pointer is accepted only with count 0, which writes a bare '$'.
    if (count < 0 || (bytes == nullptr && count > 0)) return -1;
    // The '$', two digits per byte and the terminator take 2 * count + 2 characters, so three
    // bytes fill a capacity of 8. Dividing the room rather than doubling count keeps a huge count
    // from overflowing.
    if (count > (capacity - 2) / 2) return -1;
    const unsigned char *b = (const unsigned char *)bytes;
    int o = 0;
    out[o++] = '$';
    for (int i = 0; i < count; i++)
    {
        out[o++] = kHexDigits[b[i] >> 4];
        out[o++] = kHexDigits[b[i] & 15];
    }
    out[o] = 0;
    return o;
}

// Puts "name=" at the front of a work area; returns where the value goes, or
// -1. A null name puts nothing: the value stands alone.
static int StartField(char *work, int capacity, const char *name)
{
    if (name == nullptr) return 0;
    const int n = (int)std::strlen(name);
    // Besides the name there must be room for '=' and for the terminator of an empty value.
    if (n + 2 > capacity) return -1;
    std::memcpy(work, name, (size_t)n);
    work[n] = '=';
    return n + 1;
}

// Inserts a field whose value an encoder wrote after the name; a null name
// first empties the record.
template <typename Encode>
static int SetField(char *record, int capacity, const char *name, char *work, int workSize, Encode encode)
{
    if (record == nullptr) return -1;
    // The old contents go before the value is encoded, so with a null name they are lost even when
    // the encoder then fails.
    if (name == nullptr && capacity > 0) record[0] = 0;
    const int start = StartField(work, workSize, name);
    if (start < 0) return -1;
    // The encoder is given only the room behind the name and '=', so a longer name leaves less for
    // the value.
    if (encode(work + start, workSize - start) < 0) return -1;
    return TagFieldAppend(record, capacity, work);
}

int TagFieldSetString(char *record, int capacity, const char *name, const char *text)
{
    // A null text removes the field and reports 0, whether or not there was one; an empty text
    // instead stores a field with an empty value. With a null name too, the record is left as it
    // is.
    if (text == nullptr)
    {
        if (record != nullptr && name != nullptr) TagFieldDelete(record, name);
        return 0;
    }
    char work[TAGFIELD_WORK_STRING];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeString(out, room, text); });
}

int TagFieldSetInt(char *record, int capacity, const char *name, int32_t value)
{
    char work[TAGFIELD_WORK_SMALL];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeInt(out, room, value); });
}

int TagFieldSetFlags(char *record, int capacity, const char *name, uint32_t flags)
{
    char work[TAGFIELD_WORK_SMALL];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeFlags(out, room, flags); });
}

int TagFieldSetAddress(char *record, int capacity, const char *name, uint32_t address)
{
    char work[TAGFIELD_WORK_SMALL];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeAddress(out, room, address); });
}

int TagFieldSetTag(char *record, int capacity, const char *name, uint32_t code)
{
    char work[TAGFIELD_WORK_SMALL];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeTag(out, room, code); });
}

int TagFieldSetDate(char *record, int capacity, const char *name, uint32_t seconds)
{
    char work[TAGFIELD_WORK_SMALL];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeDate(out, room, seconds); });
}

int TagFieldSetBinary(char *record, int capacity, const char *name, const void *bytes, int count)
{
    // This size limits the data: an eight-character name and '=' leave 8439 characters, enough for
    // (8439 - 2) / 2 = 4218 bytes.
    char work[TAGFIELD_WORK_BINARY];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeBinary(out, room, bytes, count); });
}

// '$' and two hexadecimal digits per byte: a running byte m (from 0) takes
// each text byte XOR m, rotated left by 3, XOR the next key character.
int TagFieldEncodeMasked(char *out, int capacity, const char *key, const char *text)
{
    static const char kDefaultKey[] = "vx";
    static const char kDigits[] = "0123456789abcdef";
    if (key == nullptr || key[0] == 0) key = kDefaultKey;
    if (text == nullptr) text = "";
    if (capacity < 2) return -1;
    int o = 0;
    out[o++] = '$';
    uint8_t m = 0;
    const char *k = key;
    for (const char *p = text; *p != 0; p++)
    {
        // Two digits and the terminator must still fit, at o, o + 1 and o + 2.
        if (o + 2 >= capacity) return -1;
        const uint8_t x = (uint8_t)((uint8_t)*p ^ m);
        // The cast drops the bits that the left shift pushes above the byte, which completes the
        // rotation. Because m feeds the next step, equal letters encode differently: with key "k",
        // "AA" gives 0x41 rotated to 0x0a, XOR 0x6b = 0x61, then 0x41 XOR 0x61 = 0x20 rotated to
        // 0x01, XOR 0x6b = 0x6a, so "$616a".
        m = (uint8_t)(((x << 3) | (x >> 5)) ^ (uint8_t)*k);
        // The key starts over when it runs out, so its length sets no limit on the text.
        if (*++k == 0) k = key;
        out[o++] = kDigits[m >> 4];
        out[o++] = kDigits[m & 15];
    }
    out[o] = 0;
    return o;
}

int TagFieldSetMasked(char *record, int capacity, const char *name, const char *key, const char *text)
{
    char work[TAGFIELD_WORK_BINARY];
    return SetField(record, capacity, name, work, sizeof(work),
                    [&](char *out, int room) { return TagFieldEncodeMasked(out, room, key, text); });
}

int32_t TagFieldGetInt(const char *value, int32_t defaultValue)
{
    // The default is for an absent field only; a value that starts with no digit gives 0, and
    // "12abc" gives 12.
    if (value == nullptr) return defaultValue;
    const char *p = value;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Unsigned arithmetic makes too many digits wrap instead of overflowing a signed integer, and
    // lets "-2147483648" read back exactly.
    uint32_t n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10u + (uint32_t)(*p++ - '0');
    return (int32_t)(negative ? 0u - n : n);
}

uint32_t TagFieldGetFlags(const char *value, uint32_t defaultValue)
{
    if (value == nullptr) return defaultValue;
    uint32_t flags = 0;
    // The first character outside the alphabet ends the loop, the terminator included. Letters
    // count in either case, so "@B" and "@b" both give 1 | 4 = 5, and an empty value gives 0
    // rather than the default.
    for (const char *p = value;; p++)
    {
        const unsigned u = Code(*p);
        int bit;
        if (u == '@' || u == '`')
            bit = 0;
        else if (u >= 'A' && u <= 'Z')
            bit = (int)(u - 'A') + 1;
        else if (u >= 'a' && u <= 'z')
            bit = (int)(u - 'a') + 1;
        else if (u >= '0' && u <= '3')
            bit = (int)(u - '0') + 27;
        else
            break;
        flags |= 1u << bit;
    }
    return flags;
}

// Digits build the low byte (overflow runs into the next), '.' shifts by 8.
static uint32_t ReadDottedValue(const char **text)
{
    uint32_t v = 0;
    const char *p = *text;
    for (;; p++)
    {
        if (*p >= '0' && *p <= '9')
            v = (v & 0xFFFFFF00u) + (v & 255u) * 10u + (uint32_t)(*p - '0');
        else if (*p == '.')
            v <<= 8;
        else
            break;
    }
    *text = p;
    return v;
}

uint32_t TagFieldGetAddress(const char *value, uint32_t defaultValue)
{
    if (value == nullptr) return defaultValue;
    return ReadDottedValue(&value);
}

uint32_t TagFieldGetTag(const char *value, uint32_t defaultValue)
{
    if (value == nullptr || Code(value[0]) <= 32 || Code(value[0]) >= 127) return defaultValue;
    uint32_t code = 0x20202020u;
    // The four spaces in the start value serve as padding and as a counter. While fewer than four
    // characters are in, the top byte is still 0x20; the fourth moves the first character there,
    // which is at least 0x21, and the loop stops. "AB" gives 0x20204142, with the padding in
    // front.
    for (const char *p = value; code < 0x20FFFFFFu; p++)
    {
        const unsigned u = Code(*p);
        if (u <= 32 || u >= 127) break;
        code = code << 8 | u;
    }
    return code;
}

// Reads up to maxDigits decimal digits; false when there are none.
static bool ReadPart(const char **text, int maxDigits, int *out)
{
    const char *p = *text;
    int n = 0;
    int digits = 0;
    // The digit limit lets parts stand together without separators: "0102" read twice with a limit
    // of 2 gives 1 and then 2.
    while (digits < maxDigits && *p >= '0' && *p <= '9')
    {
        n = n * 10 + (*p++ - '0');
        digits++;
    }
    if (digits == 0) return false;
    if (*p != 0 && !(*p >= '0' && *p <= '9') && Code(*p) >= 32) p++;  // one optional separator
    *text = p;
    *out = n;
    return true;
}

static uint32_t ReadDateText(const char *value)
{
    int year, month, day, hour, minute, second;
    const char *p = value;
    // All six parts are required, so a date without a time of day counts as unreadable and gives
    // 0.
    if (!ReadPart(&p, 4, &year) || !ReadPart(&p, 2, &month) || !ReadPart(&p, 2, &day) || !ReadPart(&p, 2, &hour) ||
        !ReadPart(&p, 2, &minute) || !ReadPart(&p, 2, &second))
        return 0;
    // These ranges do not look at the month's length. February 30 passes here and gives 0 only
    // because TagFieldTimeSeconds finds no second with that breakdown; the same happens to dates
    // past the end of the 32-bit range.
    if (year < 1970 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 61)
        return 0;
    BrokenDownTime t = {};
    t.Year = year - 1900;
    t.Month = month - 1;
    t.Day = day;
    t.Hour = hour;
    t.Minute = minute;
    t.Second = second;
    return TagFieldTimeSeconds(&t);
}

uint32_t TagFieldGetDate(const char *value, uint32_t defaultValue)
{
    uint32_t seconds = 0;
    if (value != nullptr)
    {
        if (value[0] == '$')
        {
            // Each digit shifts the earlier ones up by four bits, so of more than eight digits the
            // last eight count.
            for (const char *p = value + 1; IsHexDigit(*p); p++) seconds = seconds << 4 | HexValue(*p);
        }
        else
        {
            int digits = 0;
            uint32_t n = 0;
            while (digits <= 256 && value[digits] >= '0' && value[digits] <= '9')
                n = n * 10u + (uint32_t)(value[digits++] - '0');
            // Only digits followed by a space, a control character or the end are a plain count of
            // seconds. "1970.1.2 0:00:00" stops at the '.' after four digits and goes to
            // ReadDateText.
            if (digits > 0 && digits <= 256 && Code(value[digits]) <= 32)
                seconds = n;  // a 0 here goes straight to the default
            else
                seconds = ReadDateText(value);
        }
    }
    // A 0 marks an unreadable value, so a text that really means the first second of 1970 is also
    // replaced by the default.
    if (seconds != 0) return seconds;
    return defaultValue != 0 ? defaultValue : NetClockSeconds();
}

// Seven-bit packed bytes after a '^': the low 7 bits of each character of code
// 128 or above, least significant first. With out null only counts.
static int UnpackSevenBit(const char *p, unsigned char *out, int maxBytes)
{
    uint32_t bits = 0;
    int held = 0;
    int n = 0;
    for (; Code(*p) >= 128 && n < maxBytes; p++)
    {
        // At most 7 bits are left over from the round before, so held never exceeds 14. The
        // characters 0xc1 0x80 add 0x41 and then 0, which gives the byte 0x41 and leaves six bits
        // that are dropped.
        bits |= (Code(*p) & 127u) << held;
        held += 7;
        if (held >= 8)
        {
            if (out != nullptr) out[n] = (unsigned char)bits;
            n++;
            bits >>= 8;
            held -= 8;
        }
    }
    return n;
}

static int PackedLength(const char *p)
{
    int n = 0;
    while (Code(p[n]) >= 128) n++;
    // Only whole bytes count, as in UnpackSevenBit: three characters carry 21 bits, which is 2
    // bytes.
    return 7 * n / 8;
}

// Copies the default text as a text reader does for an absent value.
static int DefaultText(char *dst, int capacity, const char *defaultText)
{
    // With a null default an absent value is reported as a failure, which lets a caller tell it
    // from an empty one.
    if (defaultText == nullptr) return -1;
    if (dst == nullptr) return (int)std::strlen(defaultText);
    if (capacity < 1) return -1;
    return TagFieldCopy(dst, capacity, defaultText);
}

// Decodes the escaped characters of [p, end): "%%" is '%', '%' and two
// characters of code 32 or above are one byte, a lone '%' stands for itself.
// With dst null only counts.
static int DecodeEscaped(const char *p, const char *end, char *dst, int maxChars)
{
    int n = 0;
    while (p < end && (dst == nullptr || n < maxChars))
    {
        char c = *p;
        // This test must come before the general escape, which would take the second '%' for a
        // hexadecimal digit of value 0.
        if (c == '%' && p + 1 < end && p[1] == '%')
            p += 2;
        else if (c == '%' && p + 2 < end + 0 && Code(p[1]) >= 32 && Code(p[2]) >= 32)
        {
            // "%3d" gives '='. Characters that are not hexadecimal digits count as 0, so "%g1"
            // gives the code 1.
            c = (char)(HexValue(p[1]) << 4 | HexValue(p[2]));
            p += 3;
        }
        else
            p++;
        if (dst != nullptr) dst[n] = c;
        n++;
    }
    return n;
}

// The span of a value: a quoted one from after its quote to the next quote,
// an unquoted one to the end of its field; both end at a control character.
static const char *ValueSpan(const char *value, const char **end)
{
    const char *p = value;
    // An opening quote decides what ends the value. The encoder writes a quote inside the text as
    // "%22", so the next bare quote closes it. Spaces end neither form.
    const bool quoted = *p == '"';
    if (quoted) p++;
    const char *e = p;
    while (Code(*e) >= 32 && !(quoted && *e == '"')) e++;
    *end = e;
    return p;
}

int TagFieldGetString(const char *value, char *dst, int capacity, const char *defaultText)
{
    if (value == nullptr) return DefaultText(dst, capacity, defaultText);
    if (value[0] == '^')
    {
        // The length returned for a null dst leaves out the terminator; a buffer for the whole
        // text needs one character more.
        if (dst == nullptr) return PackedLength(value + 1);
        if (capacity < 1) return -1;
        const int n = UnpackSevenBit(value + 1, (unsigned char *)dst, capacity - 1);
        dst[n] = 0;
        return n;
    }
    const char *end;
    const char *start = ValueSpan(value, &end);
    if (dst == nullptr) return DecodeEscaped(start, end, nullptr, 0);
    if (capacity < 1) return -1;
    // Text that is too long is cut to capacity - 1 characters without an error, and the count
    // stored is returned. The limit applies to decoded characters, so an escape is not split.
    const int n = DecodeEscaped(start, end, dst, capacity - 1);
    dst[n] = 0;
    return n;
}

// Items are separated in the raw text and decoded afterwards, so an escaped delimiter stays inside
// its item: with ',' the value "a%2cb,c" holds "a,b" and "c". An index past the last item gives
// the default, while an item that is present but empty gives an empty text.
int TagFieldGetItem(const char *value, char *dst, int capacity, const char *defaultText, int index, char delimiter)
{
    if (value == nullptr || index < 0) return DefaultText(dst, capacity, defaultText);
    const char *end;
    const char *p = ValueSpan(value, &end);
    for (int i = 0; i < index; i++)
    {
        while (p < end && *p != delimiter) p++;
        if (p >= end) return DefaultText(dst, capacity, defaultText);
        p++;
    }
    const char *itemEnd = p;
    while (itemEnd < end && *itemEnd != delimiter) itemEnd++;
    if (dst == nullptr) return DecodeEscaped(p, itemEnd, nullptr, 0);
    if (capacity < 1) return -1;
    const int n = DecodeEscaped(p, itemEnd, dst, capacity - 1);
    dst[n] = 0;
    return n;
}

int TagFieldGetBinary(const char *value, void *dst, int capacity)
{
    if (value == nullptr || (value[0] != '$' && value[0] != '^')) return -1;
    const char *p = value + 1;
    if (dst == nullptr)
    {
        if (value[0] == '^') return PackedLength(p);
        int n = 0;
        while (Code(p[n]) >= 48) n++;
        // Two characters make a byte and an odd last one is ignored, so "$abc" holds one byte. The
        // copying loop below uses the same limit of 48 and arrives at the same count.
        return n / 2;
    }
    if (capacity < 1) return -1;
    if (value[0] == '^') return UnpackSevenBit(p, (unsigned char *)dst, capacity);
    unsigned char *out = (unsigned char *)dst;
    int n = 0;
    // The second character is looked at only when the first is not the terminator, so reading
    // stays within the text.
    while (n < capacity && Code(p[0]) >= 48 && Code(p[1]) >= 48)
    {
        out[n++] = (unsigned char)(HexValue(p[0]) << 4 | HexValue(p[1]));
        p += 2;
    }
    return n;
}

// One 'b', 'w' or 'l' number: at most maxDigits hexadecimal digits, an
// optional '-' before them; a ',' is consumed when reading stopped short.
static uint32_t ReadListNumber(const char **text, int maxDigits)
{
    const char *p = *text;
    bool negative = false;
    if (*p == '-')
    {
        negative = true;
        p++;
    }
    uint32_t n = 0;
    int digits = 0;
    while (digits < maxDigits && Code(*p) >= 48)
    {
        n = n << 4 | HexValue(*p++);
        digits++;
    }
    // A number of full width needs no separator: two 'b' items read both "0102" and "1,2" as 1 and
    // 2.
    if (digits < maxDigits && *p == ',') p++;
    *text = p;
    return negative ? 0u - n : n;
}

// Walks the layout and the text side by side, with position as the offset in the structure. Layout
// "l*" with size 8 and text "1,2" stores 1 at offset 0 and 2 at offset 4. When the text runs out,
// number items store 0, so a repeated one fills the rest with zeros.
int TagFieldUnpack(const char *value, void *dst, int size, const char *layout)
{
    const char *v = value != nullptr ? value : "";
    if (size < 0) size = 65535;
    unsigned char *out = (unsigned char *)dst;
    int position = 0;
    const char *l = layout != nullptr ? layout : "";
    while (*l != 0 && position < size)
    {
        // A '#' makes the layout skip ahead to just behind the next '=', or to its end when there
        // is none.
        if (*l == '#')
        {
            while (*l != 0 && *l != '=') l++;
            if (*l == '=') l++;
            continue;
        }
        int count = 0;
        bool hasCount = false;
        // Stopping at 65536 keeps count from overflowing; the loop after this one passes over the
        // remaining digits.
        while (*l >= '0' && *l <= '9' && count < 65536)
        {
            count = count * 10 + (*l++ - '0');
            hasCount = true;
        }
        while (*l >= '0' && *l <= '9') l++;
        const char item = *l;
        if (item == 0) break;
        const bool repeat = l[1] == '*';
        for (;;)
        {
            const int before = position;
            // An 'a' item only moves the position: it takes nothing from the text and leaves the
            // skipped bytes as they were.
            if (item == 'a')
                position += hasCount ? count : 1;
            else if (item == 'b' || item == 'w' || item == 'l')
            {
                const int bytes = item == 'b' ? 1 : item == 'w' ? 2 : 4;
                const uint32_t n = ReadListNumber(&v, bytes * 2);
                // The bytes are stored lowest first on any host. Position advances by the whole
                // item even where the bytes are not stored, so "l*" with size 6 writes six bytes
                // and returns 8.
                for (int i = 0; i < bytes; i++, position++)
                    if (out != nullptr && position < size) out[position] = (unsigned char)(n >> (8 * i));
            }
            else if (item == 's' && count > 0)
            {
                // The count includes a terminator: "4s" takes at most three characters and fills
                // the rest with zeros. A character below code 48 other than '%' ends the text.
                int i = 0;
                while (i < count - 1 && (Code(*v) >= 48 || *v == '%'))
                {
                    char c = *v;
                    if (c == '%' && v[1] != 0 && v[2] != 0)
                    {
                        c = (char)(HexValue(v[1]) << 4 | HexValue(v[2]));
                        v += 3;
                    }
                    else
                        v++;
                    if (out != nullptr && position + i < size) out[position + i] = (unsigned char)c;
                    i++;
                }
                for (; i < count; i++)
                    if (out != nullptr && position + i < size) out[position + i] = 0;
                if (*v == ',') v++;
                position += count;
            }
            // A repeated item that moves nothing would repeat for ever.
            if (position >= size || !repeat || position == before) break;
        }
        l += repeat ? 2 : 1;
    }
    return position;
}

// TagFieldFind's null for an absent field is what selects the default; a field that is there
// without digits gives 0.
int32_t TagFieldReadInt(const char *record, const char *name, int32_t defaultValue)
{
    return TagFieldGetInt(TagFieldFind(record, name), defaultValue);
}

// The buffer must hold at least one character. An absent field and a failed read both leave an
// empty text, so callers have nothing to check.
void TagFieldReadText(const char *record, const char *name, char *out, int capacity)
{
    out[0] = 0;
    if (TagFieldGetString(TagFieldFind(record, name), out, capacity, "") < 0) out[0] = 0;
}
