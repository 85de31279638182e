/*
 * Finds, replaces, removes and builds NAME=value fields directly in character buffers. Records are
 * read in two ways: FindSeparator, behind find, delete and %x, tests the text before each
 * separator and lets a blank begin a name, while TagFieldAppend and TagFieldMerge walk from one
 * control character to the next and look at a name only where a field starts. In both, a separator
 * without a name can end the usable fields.
 */
#include "net/lib/TagFieldRecord.h"

#include "net/lib/TagFieldValues.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Without the cast, bytes from 128 up could be negative where char is signed and would pass for
// control characters.
static inline unsigned Code(char c)
{
    return (unsigned char)c;
}

static inline bool IsControl(char c)
{
    return Code(c) < 32;
}

static inline unsigned FoldUpper(char c)
{
    const unsigned u = Code(c);
    return u >= 'a' && u <= 'z' ? u - 32 : u;
}

// The name table of insertion: letters in upper case, digits and '_' as they
// are, both separators as one end mark, anything else a mark that never matches.
enum
{
    NAME_END = 1,
    NAME_NONE = 0x100,
};

static unsigned NameCode(char c)
{
    const unsigned u = Code(c);
    if (u >= 'a' && u <= 'z') return u - 32;
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_') return u;
    if (u == '=' || u == ':') return NAME_END;
    return NAME_NONE;
}

// The separator of the first field called name, or null.
static const char *FindSeparator(const char *record, const char *name)
{
    if (record == nullptr || name == nullptr || record[0] == 0 || name[0] == 0) return nullptr;
    const int nameLength = (int)std::strlen(name);
    for (const char *p = record; *p != 0; p++)
    {
        if (*p != '=' && *p != ':') continue;
        const bool noName = p == record || Code(p[-1]) <= 32;
        // A bare separator followed by a control character or the terminator ends the search: with
        // A=1, = and B=2 on three lines, B is not found.
        if (noName && IsControl(p[1])) return nullptr;
        if (p - record < nameLength) continue;
        const char *start = p - nameLength;
        int i = 0;
        while (i < nameLength && FoldUpper(start[i]) == FoldUpper(name[i])) i++;
        // The name must start the record or follow a blank or control character, so ID does not
        // match inside OPID=7.
        if (i == nameLength && (start == record || Code(start[-1]) <= 32)) return p;
    }
    return nullptr;
}

const char *TagFieldFind(const char *record, const char *name)
{
    const char *separator = FindSeparator(record, name);
    if (separator == nullptr) return nullptr;
    return separator[1] == ' ' ? separator + 2 : separator + 1;
}

const char *TagFieldFindIndexed(const char *record, const char *name, int index)
{
    if (name == nullptr) return nullptr;
    char work[256];
    const int n = std::snprintf(work, sizeof(work), "%s%d", name, index);
    // A cut name could match the wrong field, so one that does not fit in 255 characters with its
    // index finds nothing.
    if (n < 0 || n >= (int)sizeof(work)) return nullptr;
    return TagFieldFind(record, work);
}

// The separator and the value of the field called name, up to its first
// control character, as the format's %x copies them; its length.
static int SeparatorSpan(const char *record, const char *name, const char **start)
{
    const char *separator = FindSeparator(record, name);
    *start = separator;
    if (separator == nullptr) return 0;
    const char *end = separator + 1;
    while (!IsControl(*end)) end++;
    return (int)(end - separator);
}

static int FieldLength(const char *p)
{
    int n = 0;
    while (!IsControl(p[n])) n++;
    return n;
}

// Compares up to the separator, with '=' and ':' as equals: Size=1 matches SIZE:2. A text without
// a separator runs into its terminator or another unlisted character, which matches nothing, so
// TagFieldAppend adds it as a new field.
static bool SameName(const char *a, const char *b)
{
    for (int i = 0;; i++)
    {
        const unsigned x = NameCode(a[i]);
        const unsigned y = NameCode(b[i]);
        if (x == NAME_NONE || y == NAME_NONE || x != y) return false;
        if (x == NAME_END) return true;
    }
}

int TagFieldAppend(char *record, int capacity, const char *text)
{
    if (record == nullptr || text == nullptr || Code(text[0]) <= 32 || capacity < 1) return -1;
    const int used = (int)strnlen(record, (size_t)capacity);
    if (used >= capacity) return -1;  // not terminated inside its buffer
    const int length = FieldLength(text);

    char *place = nullptr;
    int replaced = 0;
    // Looks for the field of the same name, or for a bare separator, in front of which the new
    // field goes so that a search can still reach it.
    if (text[0] != '~')
    {
        char *p = record;
        for (;;)
        {
            while (*p != 0 && Code(*p) <= 32) p++;
            if (*p == 0) break;
            if (*p == '=' || *p == ':')
            {
                place = p;
                break;
            }
            if (SameName(p, text))
            {
                place = p;
                replaced = FieldLength(p);
                if (p[replaced] != 0) replaced++;
                break;
            }
            while (!IsControl(*p)) p++;
        }
    }
    int end = used;
    if (place == nullptr)
    {
        // A last field without its line feed gets one first, or the new field would run on from
        // it.
        if (end > 0 && Code(record[end - 1]) >= 32 && end < capacity - 1)
        {
            record[end++] = '\n';
            record[end] = 0;
        }
        place = record + end;
    }

    // Replacing A=1 and its line feed, 4 bytes, with A=234 takes 6, so growth is 2. freeBytes
    // leaves out the terminator.
    const int growth = (length + 1) - replaced;
    const int freeBytes = capacity - (end + 1);
    if (growth > 0 && growth > freeBytes) return -1;
    if (growth == 0 && std::memcmp(place, text, (size_t)length + 1) == 0) return 0;
    const int tail = end + 1 - (int)(place - record) - replaced;  // the rest, terminator included
    // The rest moves before the text is written, or a longer field would overwrite it; the two
    // ranges may overlap, hence memmove.
    std::memmove(place + length + 1, place + replaced, (size_t)tail);
    std::memcpy(place, text, (size_t)length);
    place[length] = '\n';
    return length;
}

int TagFieldDelete(char *record, const char *name)
{
    const char *separator = FindSeparator(record, name);
    if (separator == nullptr) return -1;
    char *start = record + (separator - record) - std::strlen(name);
    char *end = record + (separator - record) + 1;
    while (Code(*end) >= 32) end++;
    while (*end != 0 && IsControl(*end)) end++;
    std::memmove(start, end, std::strlen(end) + 1);
    // Trims the end, so the record loses its last line feed here; TagFieldAppend puts one back
    // when it needs it.
    int n = (int)std::strlen(record);
    while (n > 0 && Code(record[n - 1]) <= 32) record[--n] = 0;
    return 0;
}

int TagFieldCopy(char *dst, int capacity, const char *src)
{
    if (dst == nullptr || capacity <= 0) return 0;
    int n = 0;
    if (src != nullptr)
        while (n < capacity - 1 && src[n] != 0)
        {
            dst[n] = src[n];
            n++;
        }
    dst[n] = 0;
    return n;
}

int TagFieldMerge(char *record, int capacity, const char *source)
{
    if (source == nullptr) return 0;
    int written = 0;
    const char *p = source;
    for (;;)
    {
        while (*p != 0 && Code(*p) <= 32) p++;
        if (*p == 0 || *p == '=' || *p == ':') break;
        // A field that does not fit or is unchanged is not counted, and the loop goes on with the
        // next, so a merge can be partial.
        if (TagFieldAppend(record, capacity, p) > 0) written++;
        while (!IsControl(*p)) p++;
    }
    return written;
}

// Appends n characters to the output, as many as fit before the terminator.
static void PutText(char *out, int capacity, int *o, const char *text, int n)
{
    for (int i = 0; i < n && *o < capacity - 1; i++) out[(*o)++] = text[i];
}

// The format "A%d B%d" with 1 and 2 gives A=1 and B=2 on two lines. Output that fills up ends the
// loop, so later arguments are never read, and the result is cut but terminated.
int TagFieldFormat(char *out, int capacity, const char *format, ...)
{
    if (out == nullptr || capacity < 1) return 0;
    va_list args;
    va_start(args, format);
    int o = 0;
    const char *source = "";
    const char *f = format != nullptr ? format : "";
    char value[TAGFIELD_WORK_STRING];
    while (*f != 0 && o < capacity - 1)
    {
        const char c = *f++;
        if (Code(c) <= 32)
        {
            out[o++] = '\n';
            while (*f != 0 && Code(*f) <= 32) f++;
            continue;
        }
        const unsigned letter = Code(*f);
        if (c != '%' || !((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
        {
            if (c == '%' && *f == 0) break;
            out[o++] = c;
            continue;
        }
        f++;
        int n = -1;
        switch (letter)
        {
        case 'a': n = TagFieldEncodeAddress(value, sizeof(value), va_arg(args, uint32_t)); break;
        case 'd': n = TagFieldEncodeInt(value, sizeof(value), va_arg(args, int32_t)); break;
        case 'e': n = TagFieldEncodeDate(value, sizeof(value), va_arg(args, uint32_t)); break;
        case 'f': n = TagFieldEncodeFlags(value, sizeof(value), va_arg(args, uint32_t)); break;
        case 's': n = TagFieldEncodeString(value, sizeof(value), va_arg(args, const char *)); break;
        case 'i':
            // Later %x letters read from this record until another %i; before the first one they
            // find nothing and write '='.
            source = va_arg(args, const char *);
            if (source == nullptr) source = "";
            break;
        case 'x':
        {
            const char *name = va_arg(args, const char *);
            const char *span = nullptr;
            const int length = SeparatorSpan(source, name, &span);
            // The span brings its own separator, so NAME=%x and NAME%x give the same result, and a
            // source field with ':' keeps it.
            if (o > 0 && out[o - 1] == '=') o--;
            if (span != nullptr)
                PutText(out, capacity, &o, span, length);
            else
                PutText(out, capacity, &o, "=", 1);
            break;
        }
        case 'r':
        {
            const char *text = va_arg(args, const char *);
            if (text != nullptr) PutText(out, capacity, &o, text, (int)std::strlen(text));
            break;
        }
        default: break;
        }
        if (n >= 0)
        {
            if (o > 0 && out[o - 1] == '=') o--;
            PutText(out, capacity, &o, "=", 1);
            PutText(out, capacity, &o, value, n);
        }
    }
    va_end(args);
    out[o] = 0;
    return o;
}
