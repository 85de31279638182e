// Movie subtitle tables: from which frame on which text (by string id) is
// shown where, how justified, on which shape and in which colour. Parsed from
// a tab-separated text whose first line names the columns.
#pragma once

#include <cstdint>

namespace AV
{

// Justification codes of the JUSTIFY_X and JUSTIFY_Y columns.
enum : int32_t
{
    JUSTIFY_RIGHT = 0,
    JUSTIFY_TOP = 1,
    JUSTIFY_CENTER = 2,
    JUSTIFY_LEFT = 3,
    JUSTIFY_BOTTOM = 4,
};

struct SubtitleEntry
{
    int32_t X = 32;
    int32_t Y = 350;
    int32_t Width = 600;
    int32_t Height = 50;
    int32_t StringId = -1;
    int32_t Frame = -1; // first frame of the entry, compared as unsigned
    int32_t JustifyX = JUSTIFY_CENTER;
    int32_t JustifyY = JUSTIFY_CENTER;
    int32_t Shape = 0;
    uint8_t A = 255, R = 255, G = 255, B = 255;
    uint32_t Extra[3] = {0, 0, 0}; // the caller's; nothing here fills them
};

struct SubtitleTable
{
    SubtitleEntry *Entries = nullptr;
    uint32_t EntryCount = 0;

    // Fills the table from the text (length bytes). A text without any column name, or without
    // a line feed, leaves the table empty; only lines ended by a line feed are entries. Returns
    // the length when entry lines were read, else 0.
    static int32_t Parse(SubtitleTable *table, const char *text, int32_t length);
    // n default entries with the position and size; STRINGID is the entry's index, entry 0
    // starts at frame 0. False (table empty) when the entries cannot be allocated.
    static bool Make(SubtitleTable *table, uint32_t n, int32_t x, int32_t y, int32_t width, int32_t height);
    static void Free(SubtitleTable *table);
    static uint32_t Count(const SubtitleTable *table) { return table->EntryCount; }
    // None when index is not below the count.
    static SubtitleEntry *Entry(SubtitleTable *table, uint32_t index);
    // The entry with the greatest index whose FRAME is below frame (unsigned), entry 0 when
    // there is none; none for an empty table.
    static SubtitleEntry *EntryForFrame(SubtitleTable *table, uint32_t frame);

    static void SetX(SubtitleEntry *e, int32_t v) { e->X = v; }
    static void SetY(SubtitleEntry *e, int32_t v) { e->Y = v; }
    static void SetWidth(SubtitleEntry *e, int32_t v) { e->Width = v; }
    static void SetHeight(SubtitleEntry *e, int32_t v) { e->Height = v; }
    static void SetStringId(SubtitleEntry *e, int32_t v) { e->StringId = v; }
    static void SetFrame(SubtitleEntry *e, int32_t v) { e->Frame = v; }
    static void SetJustifyX(SubtitleEntry *e, int32_t v) { e->JustifyX = v; }
    static void SetJustifyY(SubtitleEntry *e, int32_t v) { e->JustifyY = v; }
    static void SetShape(SubtitleEntry *e, int32_t v) { e->Shape = v; }
    static void SetA(SubtitleEntry *e, uint8_t v) { e->A = v; }
    static void SetR(SubtitleEntry *e, uint8_t v) { e->R = v; }
    static void SetG(SubtitleEntry *e, uint8_t v) { e->G = v; }
    static void SetB(SubtitleEntry *e, uint8_t v) { e->B = v; }
};

} // namespace AV
