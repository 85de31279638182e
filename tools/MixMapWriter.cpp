/*
 * Serialises the templates collected in a MixMapWriter into one byte image. Build writes the
 * header and a table of offsets preset to -1, then appends the present templates in type order and
 * patches their table entries as it reaches them. Template offsets count from the start of the
 * image, while the section offsets inside a template count from that template's own start.
 */
#include "tools/MixMapWriter.h"

#include "tools/ByteWriter.h"

// Growing the table moves the templates, so a reference from an earlier call is invalid once a
// higher type is requested. Types skipped over stay not present and keep the offset -1.
MixMapWriter::Template &MixMapWriter::At(int type)
{
    if ((int)Templates.size() <= type) Templates.resize((size_t)type + 1);
    Templates[(size_t)type].Present = true;
    return Templates[(size_t)type];
}

// Type 2, index 5, shape 3 gives 0x03020005.
uint32_t MixMapWriter::CtlId(int type, int index, int shape)
{
    return ((uint32_t)shape & 0xF) << 24 | ((uint32_t)type & 0xF) << 16 | ((uint32_t)index & 0xFF);
}

static void WriteSectionHeader(ByteWriter &w, int count, int second = 0, int third = 0)
{
    w.WriteI32(count);
    w.WriteI32(second);
    w.WriteI32(third);
    w.WriteI32(0);
}

static void WriteTemplate(ByteWriter &w, const MixMapWriter::Template &t, int type)
{
    const size_t start = w.Size();
    w.WriteU32(((uint32_t)type & 0xFF) << 16);
    // Six section offsets, where -1 stands for a section that is left out because its list is
    // empty.
    for (int i = 0; i < 6; i++)
        w.WriteI32(-1);
    // Must be called just before a section is written, as it stores the current distance from the
    // template's start. The first section follows the type word and six offsets, so its offset is
    // 28.
    auto mark = [&](int field) { w.PatchU32(start + 4 + 4 * (size_t)field, (uint32_t)(w.Size() - start)); };
    if (!t.Ctls.empty())
    {
        mark(0);
        // Five controls with Shared 2 store 5, 3, 2: the total, the unshared and the shared ones.
        WriteSectionHeader(w, (int)t.Ctls.size(), (int)t.Ctls.size() - t.Shared, t.Shared);
        for (size_t i = 0; i < t.Ctls.size(); i++)
        {
            w.WriteU32(MixMapWriter::CtlId(type, (int)i, t.Ctls[i].Shape));
            w.WriteU32(t.Ctls[i].LevelWord);
            w.WriteU32(t.Ctls[i].InputId);
        }
    }
    if (!t.Controls3D.empty())
    {
        mark(1);
        WriteSectionHeader(w, (int)t.Controls3D.size());
        for (const MixMapWriter::Control3D &c : t.Controls3D)
        {
            w.WriteU32(((uint32_t)c.Records.size() & 0xF) << 24 | ((uint32_t)c.LookupType & 0xFF) << 16 |
                       ((uint32_t)c.ControllerClass & 0x7F) << 4);
            for (const MixMapWriter::Quadrant &q : c.Records)
            {
                w.WriteU32(q.Flags);
                w.WriteU32(q.Shapes);
                for (uint32_t corner : q.Corners)
                    w.WriteU32(corner);
            }
        }
    }
    if (!t.Subs.empty())
    {
        mark(2);
        WriteSectionHeader(w, (int)t.Subs.size());
        for (const MixMapWriter::Sub &s : t.Subs)
        {
            w.WriteU32(0x10000000u | ((uint32_t)s.Inputs.size() & 0xFF) << 16 | ((uint32_t)s.Key & 0xFFFF));
            // Lower is cut to 16 bits so that its sign does not run into Upper: -10000 becomes
            // 0xD8F0.
            w.WriteU32(((uint32_t)s.Upper & 0x7FFF) << 16 | (uint32_t)(uint16_t)(int16_t)s.Lower);
            for (uint32_t id : s.Inputs)
                w.WriteU32(id);
        }
    }
    if (!t.Masters.empty())
    {
        mark(3);
        WriteSectionHeader(w, (int)t.Masters.size(), t.OutputBlocks);
        for (const MixMapWriter::Master &m : t.Masters)
        {
            w.WriteU32(0x20000000u | ((uint32_t)m.Inputs.size() & 0xFF) << 16 | ((uint32_t)m.Key & 0xFFFF));
            w.WriteU32(((uint32_t)m.Range & 0xFFFF) << 16);
            w.WriteU32(m.OutputId);
            for (uint32_t id : m.Inputs)
                w.WriteU32(id);
        }
        // The connection lists have their own offset but no section header; they follow in the
        // order of the masters, one list for each.
        mark(4);
        for (const MixMapWriter::Master &m : t.Masters)
        {
            w.WriteU32((uint32_t)m.OutputMap.size() & 0xF);
            for (size_t e = 0; e < m.OutputMap.size() && e < 15; e++)
                w.WriteU32(m.OutputMap[e]);
        }
    }
    if (!t.Events.empty())
    {
        mark(5);
        WriteSectionHeader(w, (int)t.Events.size());
        for (size_t i = 0; i < t.Events.size(); i++)
        {
            const MixMapWriter::Event &e = t.Events[i];
            w.WriteU32(((uint32_t)e.Type & 0xF) << 24 | ((uint32_t)type & 0xF) << 16 | (uint32_t)i);
            // A negative depth is stored as 16-bit two's complement: -600 becomes 64936, or
            // 0xFDA8.
            w.WriteU32((uint32_t)(uint16_t)(e.Depth < 0 ? 65536 + e.Depth : e.Depth));
            w.WriteU32(e.InputId);
            w.WriteU32(e.TriggerId);
            w.WriteU32(e.Attack);
            w.WriteU32(e.Hold);
            w.WriteU32(e.Release);
        }
    }
}

std::vector<uint8_t> MixMapWriter::Build() const
{
    ByteWriter w;
    w.WriteI32(MapId);
    w.WriteI32((int32_t)Templates.size());
    // The table follows directly after these three words, so MixMapHeader has to stay 12 bytes
    // long.
    w.WriteI32((int32_t)sizeof(MixMapHeader));
    const size_t table = w.Size();
    for (size_t i = 0; i < Templates.size(); i++)
        w.WriteI32(-1);
    for (size_t i = 0; i < Templates.size(); i++)
    {
        if (!Templates[i].Present) continue;
        w.PatchU32(table + 4 * i, (uint32_t)w.Size());
        WriteTemplate(w, Templates[i], (int)i);
    }
    return w.Bytes();
}
