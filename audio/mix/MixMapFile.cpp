/*
 * Validates a mix map image and records where each template's parts lie, so that later readers can
 * use the offsets without checking them again. MixMapCheck tests the header and the template
 * table, then hands each present template to a Checker. That resolves the section offsets first
 * and then measures each section, either as fixed-size records or by walking entries whose length
 * depends on a count in their first word. The first failure ends the check and leaves its reason
 * in the caller's buffer.
 */
#include "audio/mix/MixMapFile.h"

#include <cstdio>

namespace
{

struct Checker
{
    const uint8_t *Data;
    int64_t Size;
    char *Why;
    size_t WhySize;

    // The sum is made in 64 bits, so a large 32-bit offset or record count cannot wrap round and
    // pass.
    bool Fits(int64_t at, int64_t bytes) const { return at >= 0 && bytes >= 0 && at + bytes <= Size; }

    // Returns false in every case, so a caller can report and fail in one statement; a null or
    // empty reason buffer just drops the text.
    bool Refuse(const char *format, int a, int b = 0)
    {
        if (Why != nullptr && WhySize > 0) std::snprintf(Why, WhySize, format, a, b);
        return false;
    }

    // A section's absolute offset, -1 when absent; false when it leaves the file.
    bool Section(int templateIndex, int32_t base, int32_t relative, int64_t headerBytes, int32_t *at)
    {
        *at = -1;
        // An absent section is valid and leaves the offset at -1, which the caller tests before
        // reading its header.
        if (relative == -1) return true;
        const int64_t absolute = (int64_t)base + relative;
        // Any negative offset other than -1 is refused. A template at 100 with a section word of
        // 28 gives 128; the file size limit keeps the sum within 32 bits once it fits.
        if (relative < 0 || !Fits(absolute, headerBytes))
            return Refuse("template %d: a section at %d leaves the file", templateIndex, relative);
        *at = (int32_t)absolute;
        return true;
    }

    // Walks count entries of head bytes plus a counted tail; false when one leaves the file.
    bool Walk(int templateIndex, int32_t first, int count, int headBytes, int countShift, uint32_t countMask,
              int tailBytes, int *tailTotal)
    {
        int64_t at = first;
        *tailTotal = 0;
        // A huge count cannot run on for long, because every entry uses up at least its head and
        // the walk stops at the end of the file.
        for (int e = 0; e < count; e++)
        {
            // The head must fit before its first word is read for the tail count.
            if (!Fits(at, headBytes)) return Refuse("template %d: entry %d leaves the file", templateIndex, e);
            const int tail = (int)((MixWord(Data, (int32_t)at) >> countShift) & countMask);
            // A 3D entry with two quadrant records, for example, advances by 4 + 2 * 24 = 52
            // bytes.
            at += headBytes + (int64_t)tail * tailBytes;
            if (at > Size) return Refuse("template %d: entry %d leaves the file", templateIndex, e);
            *tailTotal += tail;
        }
        return true;
    }

    // Fills t as it goes, so a refused template may be partly filled. A section with a count below
    // 1 keeps its defaults and is treated like an absent one.
    bool Template(int index, int32_t offset, MixTemplateInfo *t)
    {
        if (!Fits(offset, (int64_t)sizeof(MixTemplateHeader)))
            return Refuse("template %d at %d leaves the file", index, offset);
        t->Offset = offset;
        t->Type = index;
        int32_t ctl, d3, sub, master, connections, evt;
        if (!Section(index, offset, (int32_t)MixWord(Data, offset + 4), 16, &ctl)) return false;
        if (!Section(index, offset, (int32_t)MixWord(Data, offset + 8), 16, &d3)) return false;
        if (!Section(index, offset, (int32_t)MixWord(Data, offset + 12), 16, &sub)) return false;
        if (!Section(index, offset, (int32_t)MixWord(Data, offset + 16), 16, &master)) return false;
        // The connection list has no section header, so only its start is tested here; its entries
        // are walked with the master channels.
        if (!Section(index, offset, (int32_t)MixWord(Data, offset + 20), 0, &connections)) return false;
        if (!Section(index, offset, (int32_t)MixWord(Data, offset + 24), 16, &evt)) return false;

        if (ctl >= 0)
        {
            const int32_t count = (int32_t)MixWord(Data, ctl);
            const int32_t processors = (int32_t)MixWord(Data, ctl + 4);
            const int32_t shared = (int32_t)MixWord(Data, ctl + 8);
            if (count >= 1)
            {
                if (shared < 0 || shared > count)
                    return Refuse("template %d: %d shared controls", index, shared);
                // Every control after the shared leading ones has its own processor: five controls
                // with two shared need exactly three. The range test above keeps this subtraction
                // from overflowing.
                if (processors != count - shared)
                    return Refuse("template %d: %d data processors", index, processors);
                if (!Fits((int64_t)ctl + 16, (int64_t)count * (int64_t)sizeof(MixCtlRecord)))
                    return Refuse("template %d: %d mix controls leave the file", index, count);
                t->CtlRecords = ctl + 16;
                t->CtlCount = count;
                t->SharedCount = shared;
            }
        }
        if (d3 >= 0)
        {
            const int32_t count = (int32_t)MixWord(Data, d3);
            if (count >= 1)
            {
                if (!Walk(index, d3 + 16, count, 4, 24, 0xF, (int)sizeof(Mix3DQuadrantRecord), &t->Records3D))
                    return false;
                t->Entries3D = d3 + 16;
                t->Count3D = count;
            }
        }
        if (sub >= 0)
        {
            const int32_t count = (int32_t)MixWord(Data, sub);
            if (count >= 1)
            {
                if (!Walk(index, sub + 16, count, 8, 16, 0xFF, 4, &t->SubInputs)) return false;
                t->SubEntries = sub + 16;
                t->SubCount = count;
            }
        }
        if (master >= 0)
        {
            const int32_t count = (int32_t)MixWord(Data, master);
            const int32_t blocks = (int32_t)MixWord(Data, master + 4);
            if (count >= 1)
            {
                if (!Walk(index, master + 16, count, 12, 16, 0xFF, 4, &t->MasterInputs)) return false;
                t->MasterEntries = master + 16;
                t->MasterCount = count;
                // A negative block count is stored as 0 instead of refusing the map.
                t->OutputBlockCount = blocks < 0 ? 0 : blocks;
                if (connections >= 0)
                {
                    int entries = 0;
                    // The list holds one entry per master channel, so it is walked with the master
                    // count: a word whose low 4 bits count the words after it. The total is not
                    // kept.
                    if (!Walk(index, connections, count, 4, 0, 0xF, 4, &entries)) return false;
                    t->Connections = connections;
                }
            }
        }
        if (evt >= 0)
        {
            const int32_t count = (int32_t)MixWord(Data, evt);
            if (count >= 1)
            {
                if (!Fits((int64_t)evt + 16, (int64_t)count * (int64_t)sizeof(MixEvtRecord)))
                    return Refuse("template %d: %d event controls leave the file", index, count);
                t->EvtRecords = evt + 16;
                t->EvtCount = count;
            }
        }
        return true;
    }
};

} // namespace

// Clears info before any test, so info must not be null; after a refusal its contents must not be
// used.
bool MixMapCheck(const uint8_t *data, size_t size, MixMapInfo *info, char *why, size_t whySize)
{
    Checker c{data, (int64_t)size, why, whySize};
    *info = MixMapInfo();
    if (data == nullptr || size < sizeof(MixMapHeader)) return c.Refuse("%d bytes hold no header", (int)size);
    // Offsets are kept as signed 32-bit values, so no larger file can be described.
    if (size > 0x7FFFFFFF) return c.Refuse("a file of more than %d bytes", 0x7FFFFFFF);
    info->MapId = (int32_t)MixWord(data, 0);
    const int32_t count = (int32_t)MixWord(data, 4);
    const int32_t table = (int32_t)MixWord(data, 8);
    if (count < 0 || count > MIX_MAP_MAX_TEMPLATES) return c.Refuse("a template count of %d", count);
    // The whole table must fit, even though only its first MIX_MAP_TYPES entries are looked at
    // below.
    if (!c.Fits(table, (int64_t)count * 4)) return c.Refuse("the template table at %d leaves the file", table);
    info->TemplateCount = count;
    for (int i = 0; i < count && i < MIX_MAP_TYPES; i++)
    {
        const int32_t offset = (int32_t)MixWord(data, table + 4 * i);
        // An absent template keeps the default info, with offset -1 and zero counts.
        if (offset == -1) continue;
        if (!c.Template(i, offset, &info->Templates[i])) return false;
    }
    return true;
}
