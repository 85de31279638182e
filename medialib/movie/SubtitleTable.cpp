/*
 * Turns tab-separated text into an array of subtitle entries and finds the entry for a movie
 * frame. Parse counts line feeds to size the array, maps the header's cells to columns, then walks
 * the remaining cells and copies one running entry into the array at each line feed. Make fills a
 * table without text. Both drop the old entries first, so a table must be initialised before it is
 * passed in. EntryForFrame searches by halving and needs the frames in ascending unsigned order.
 */
#include "medialib/movie/SubtitleTable.h"

#include "medialib/movie/MovieMemory.h"

#include <cstring>
#include <new>

namespace AV
{
namespace
{

// The values index kColumnNames, so both lists must keep the same order.
enum Column
{
    COL_FRAME,
    COL_STRINGID,
    COL_X,
    COL_Y,
    COL_WIDTH,
    COL_HEIGHT,
    COL_JUSTIFY_X,
    COL_JUSTIFY_Y,
    COL_SHAPE,
    COL_A,
    COL_R,
    COL_G,
    COL_B,
    COLUMN_COUNT
};
const char *const kColumnNames[COLUMN_COUNT] = {"FRAME",     "STRINGID",  "X",     "Y", "WIDTH", "HEIGHT", "JUSTIFY_X",
                                                "JUSTIFY_Y", "SHAPE",     "A",     "R", "G",     "B"};
// The index of a name is its code: CENTER is 2, as JUSTIFY_CENTER.
const char *const kJustifyNames[5] = {"RIGHT", "TOP", "CENTER", "LEFT", "BOTTOM"};

// Tab and line feed are left out because they end cells; '\r' is in, so the last cell of a CRLF
// line still reads.
bool IsSpace(char c)
{
    return c == ' ' || c == '\r' || c == '\v' || c == '\f';
}

// A cell's text without its leading and trailing white space.
void Trim(const char *&begin, const char *&end)
{
    while (begin < end && IsSpace(*begin))
        ++begin;
    while (end > begin && IsSpace(end[-1]))
        --end;
}

bool Contains(const char *text, int32_t length, const char *name)
{
    size_t n = std::strlen(name);
    for (int32_t i = 0; i + (int32_t)n <= length; ++i)
        if (std::memcmp(text + i, name, n) == 0)
            return true;
    return false;
}

int HeaderColumn(const char *begin, const char *end)
{
    Trim(begin, end);
    for (int c = 0; c < COLUMN_COUNT; ++c)
        if ((size_t)(end - begin) == std::strlen(kColumnNames[c]) &&
            std::memcmp(begin, kColumnNames[c], end - begin) == 0)
            return c;
    return -1;
}

// A decimal integer with an optional sign; false when the cell holds none.
bool ReadNumber(const char *begin, const char *end, int32_t *value)
{
    Trim(begin, end);
    bool negative = false;
    if (begin < end && (*begin == '-' || *begin == '+'))
        negative = *begin++ == '-';
    if (begin >= end || *begin < '0' || *begin > '9')
        return false;
    uint32_t v = 0;
    // Reading stops at the first other character, so "12px" gives 12. Unsigned arithmetic wraps
    // instead of overflowing: 4294967295 ends up as -1.
    for (; begin < end && *begin >= '0' && *begin <= '9'; ++begin)
        v = v * 10u + (uint32_t)(*begin - '0');
    *value = (int32_t)(negative ? 0u - v : v);
    return true;
}

bool ReadJustify(const char *begin, const char *end, int32_t *value)
{
    Trim(begin, end);
    for (int k = 0; k < 5; ++k)
    {
        size_t n = std::strlen(kJustifyNames[k]);
        if ((size_t)(end - begin) != n)
            continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
        {
            char c = begin[i];
            // The cell's letters are raised to capitals first, so "center" matches here, while
            // header names must match in case.
            same = (c >= 'a' && c <= 'z' ? c - 32 : c) == kJustifyNames[k][i];
        }
        if (same)
        {
            *value = k;
            return true;
        }
    }
    return false;
}

// A cell that does not read leaves its field alone, which is how a blank cell keeps the previous
// line's value. Justification cells take names only, not codes.
void ReadCell(SubtitleEntry *e, int column, const char *begin, const char *end)
{
    int32_t v;
    if (column == COL_JUSTIFY_X || column == COL_JUSTIFY_Y)
    {
        if (ReadJustify(begin, end, &v))
            (column == COL_JUSTIFY_X ? e->JustifyX : e->JustifyY) = v;
        return;
    }
    if (!ReadNumber(begin, end, &v))
        return;
    switch (column)
    {
    case COL_FRAME: e->Frame = v; break;
    case COL_STRINGID: e->StringId = v; break;
    case COL_X: e->X = v; break;
    case COL_Y: e->Y = v; break;
    case COL_WIDTH: e->Width = v; break;
    case COL_HEIGHT: e->Height = v; break;
    case COL_SHAPE: e->Shape = v; break;
    // The casts keep the low 8 bits: 256 becomes 0, -1 becomes 255.
    case COL_A: e->A = (uint8_t)v; break;
    case COL_R: e->R = (uint8_t)v; break;
    case COL_G: e->G = (uint8_t)v; break;
    case COL_B: e->B = (uint8_t)v; break;
    default: break;
    }
}

// The entries come from the library's hooks with their count in the 4 bytes before the first.
bool AllocateEntries(SubtitleTable *table, uint32_t n)
{
    SubtitleTable::Free(table);
    if (n == 0)
        return true;
    // Keeps the block's size within the int32_t passed below.
    if (n > (uint32_t)((0x7FFFFFFF - 16) / sizeof(SubtitleEntry)))
        return false;
    uint8_t *block = (uint8_t *)AV::Allocate("", (int32_t)(16 + n * sizeof(SubtitleEntry)), 16, 0);
    if (!block)
        return false;
    // The 16 bytes ahead of the entries keep them at the block's alignment; Free steps back over
    // the same 16.
    std::memcpy(block + 12, &n, 4);
    SubtitleEntry *entries = (SubtitleEntry *)(block + 16);
    for (uint32_t i = 0; i < n; ++i)
        new (&entries[i]) SubtitleEntry();
    table->Entries = entries;
    table->EntryCount = n;
    return true;
}

} // namespace

int32_t SubtitleTable::Parse(SubtitleTable *table, const char *text, int32_t length)
{
    Free(table);
    if (!text || length <= 0)
        return 0;
    bool named = false;
    for (const char *name : kColumnNames)
        named = named || Contains(text, length, name);
    if (!named)
        return 0;
    uint32_t lineFeeds = 0;
    for (int32_t i = 0; i < length; ++i)
        lineFeeds += text[i] == '\n';
    // The header's line feed is no entry; a text without any has no header line either.
    if (lineFeeds < 2 || !AllocateEntries(table, lineFeeds - 1))
        return 0;

    // Maps a cell's position in its line to a column; positions from 256 on are ignored.
    int cellColumn[256];
    int headerCells = 0;
    const char *p = text, *end = text + length;
    for (const char *cell = p;; ++p)
    {
        if (p == end || *p == '\t' || *p == '\n')
        {
            if (headerCells < 256)
                cellColumn[headerCells++] = HeaderColumn(cell, p);
            cell = p + 1;
            if (p == end || *p == '\n')
                break;
        }
    }
    ++p;

    // Declared outside the loop so values carry over: after a line with X 100, an empty X cell
    // also gives 100. A blank line repeats the whole previous entry.
    SubtitleEntry current;
    uint32_t entry = 0;
    int position = 0;
    const char *cell = p;
    for (; p < end && entry < table->EntryCount; ++p)
    {
        if (*p != '\t' && *p != '\n')
            continue;
        if (position < headerCells && cellColumn[position] >= 0)
            ReadCell(&current, cellColumn[position], cell, p);
        ++position;
        cell = p + 1;
        if (*p == '\n')
        {
            table->Entries[entry++] = current;
            position = 0;
        }
    }
    return length;
}

bool SubtitleTable::Make(SubtitleTable *table, uint32_t n, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!AllocateEntries(table, n))
        return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        SubtitleEntry &e = table->Entries[i];
        e.X = x, e.Y = y, e.Width = width, e.Height = height;
        e.StringId = (int32_t)i;
    }
    // The other entries keep Frame -1, the greatest unsigned value, so EntryForFrame does not
    // reach them until their frame is set.
    if (n > 0)
        table->Entries[0].Frame = 0;
    return true;
}

void SubtitleTable::Free(SubtitleTable *table)
{
    if (table->Entries)
        AV::Free((uint8_t *)table->Entries - 16);
    table->Entries = nullptr;
    table->EntryCount = 0;
}

SubtitleEntry *SubtitleTable::Entry(SubtitleTable *table, uint32_t index)
{
    return index < table->EntryCount ? &table->Entries[index] : nullptr;
}

SubtitleEntry *SubtitleTable::EntryForFrame(SubtitleTable *table, uint32_t frame)
{
    if (table->EntryCount == 0)
        return nullptr;
    int64_t lo = -1, hi = table->EntryCount;
    // Ends with hi at the first entry whose frame is not below the wanted one. With frames 0, 10,
    // 20, frame 15 gives hi 2 and entry 1; frame 10 gives hi 1 and entry 0, so an entry applies
    // from the frame after its own.
    while (hi - lo > 1)
    {
        int64_t mid = (lo + hi) / 2;
        if ((uint32_t)table->Entries[mid].Frame < frame)
            lo = mid;
        else
            hi = mid;
    }
    int64_t index = hi >= 2 ? hi - 1 : 0;
    if (index > (int64_t)table->EntryCount - 1)
        index = table->EntryCount - 1;
    return &table->Entries[index];
}

} // namespace AV
