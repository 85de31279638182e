/*
 * Turns table descriptions into nested chunks. The caller makes tree nodes and record bytes with
 * the small helpers and puts them in a description; the chunk writer then emits header, types,
 * offsets, records and tree in that order. Nothing is checked, so the parts of a description must
 * already agree with each other.
 */
#include "tools/AttributeTableWriter.h"

#include "base/StringHash.h"
#include "race/world/AttributeInstance.h"

std::array<uint16_t, 4> AttributeLeaf(int record) { return {0, (uint16_t)record, 0, 0}; }

// The first child must not be 0, because a first entry of 0 marks a leaf: AttributeInner(0, 5, 6,
// 7) would read as a leaf naming record 5.
std::array<uint16_t, 4> AttributeInner(int a, int b, int c, int d)
{
    return {(uint16_t)a, (uint16_t)b, (uint16_t)c, (uint16_t)d};
}

std::vector<uint8_t> AttributeRecord(const std::vector<AttributeValue> &values)
{
    ByteWriter b;
    for (const AttributeValue &v : values)
    {
        if (v.IsInt)
            b.WriteI32(v.I);
        else
            b.WriteF32(v.F);
    }
    return b.Bytes();
}

void WriteAttributeTablesChunk(ChunkWriter &w, const std::vector<AttributeTableDesc> &tables)
{
    w.BeginChunk(BCHUNK_ATTRIBUTE_TABLES);
    for (const AttributeTableDesc &t : tables)
    {
        w.BeginChunk(BCHUNK_ATTRIBUTE_TABLE);
        w.BeginChunk(BCHUNK_ATTRIBUTE_HEADER);
        ByteWriter &b = w.Bytes();
        b.WriteU32(bStringHash(t.Name.c_str()));
        b.WriteF32(t.MinX);
        b.WriteF32(t.MinY);
        b.WriteF32(t.MaxX);
        b.WriteF32(t.MaxY);
        b.WriteI32((int32_t)t.Tree.size());
        b.WriteI32((int32_t)t.Records.size());
        b.WriteI32(t.RecordSize);
        b.WriteI32((int32_t)t.Types.size());
        w.EndChunk();
        w.BeginChunk(BCHUNK_ATTRIBUTE_TYPES);
        for (int32_t v : t.Types) w.Bytes().WriteI32(v);
        w.EndChunk();
        // The header counts only Types, so Offsets needs one entry for each type.
        w.BeginChunk(BCHUNK_ATTRIBUTE_OFFSETS);
        for (int32_t v : t.Offsets) w.Bytes().WriteI32(v);
        w.EndChunk();
        w.BeginChunk(BCHUNK_ATTRIBUTE_RECORDS);
        // Records are joined without lengths or padding, so each must be exactly RecordSize bytes
        // for record n to start at n * RecordSize.
        for (const std::vector<uint8_t> &r : t.Records) w.Bytes().WriteBytes(r.data(), r.size());
        w.EndChunk();
        if (!t.Tree.empty())
        {
            w.BeginChunk(t.WordTree ? BCHUNK_ATTRIBUTE_WORD_TREE : BCHUNK_ATTRIBUTE_BYTE_TREE);
            for (const std::array<uint16_t, 4> &node : t.Tree)
                for (uint16_t e : node)
                {
                    if (t.WordTree)
                        w.Bytes().WriteU16(e);
                    else
                        w.Bytes().WriteU8((uint8_t)e);
                }
            w.EndChunk();
        }
        w.EndChunk();
    }
    w.EndChunk();
}
