/*
 * Turns light descriptions into the renderer's binary records and appends them to a ChunkWriter.
 * The flat records are built in memory and written as raw bytes, so the layout of their structs is
 * the format itself, and fields not set here go out as 0 or, for a material, as the caller gave
 * them. The light pack is the one nested chunk: header, box tree and lights lie inside an outer
 * chunk, and the leaves name lights by their place in the light list.
 */
#include "tools/LightDataWriter.h"

#include "base/StringHash.h"
#include "tools/ChunkWriter.h"

#include <cstring>

void WriteLightRigChunk(ChunkWriter &w, const std::vector<LightRigDesc> &rigs)
{
    w.BeginChunk(BCHUNK_LIGHT_RIGS);
    for (const LightRigDesc &r : rigs)
    {
        eLightRig rig = {};
        rig.Key = r.Key;
        std::memcpy(rig.Lights, r.Lights, sizeof(rig.Lights));
        w.Bytes().WriteBytes(&rig, sizeof(rig));
    }
    w.EndChunk();
}

void WriteLightMaterialChunk(ChunkWriter &w, const char *name, const eLightMaterial &fields)
{
    // The platform record and links are cleared whatever the caller passed, and the hash comes
    // from name, not from fields.
    eLightMaterial m = fields;
    m.PlatformRecord = 0;
    m.Links[0] = m.Links[1] = 0;
    m.NameHash = bStringHash(name);
    if (m.Kind == 0) m.Kind = LIGHT_MATERIAL_KIND;
    w.AddChunk(BCHUNK_LIGHT_MATERIAL, &m, sizeof(m));
}

// A tree node as the box tree stores it, then its 16-bit child offsets or item indexes.
static void WriteNode(ByteWriter &b, const bVector3 &centre, const bVector3 &half, int16_t count,
                      const std::vector<uint16_t> &items)
{
    b.WriteF32(centre.x);
    b.WriteF32(centre.y);
    b.WriteF32(centre.z);
    b.WriteU16(0);
    // The sign tells the two kinds of node apart: a root over 3 leaves stores 3, a leaf with 5
    // lights stores -5.
    b.WriteU16((uint16_t)count);
    b.WriteF32(half.x);
    b.WriteF32(half.y);
    b.WriteF32(half.z);
    for (uint16_t v : items) b.WriteU16(v);
    while (b.Size() % 4 != 0) b.WriteU8(0);
}

// Must agree with what WriteNode emits: a 28-byte head and 2 bytes per item, rounded up to 4.
// Three items make 34 bytes, so 36.
static size_t NodeSize(size_t items) { return (28 + 2 * items + 3) & ~(size_t)3; }

void WriteLightPackChunk(ChunkWriter &w, uint32_t sectionId, uint16_t version, const std::vector<LightDesc> &lights,
                         const std::vector<LightPackLeaf> &leaves)
{
    ByteWriter &b = w.Bytes();
    w.BeginChunk(BCHUNK_LIGHT_PACK);
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_LIGHT_PACK_HEADER);
    eLightPackHeader h = {};
    h.Version = version;
    h.SectionId = sectionId;
    b.WriteBytes(&h, sizeof(h));
    w.EndChunk();

    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_LIGHT_PACK_TREE);
    const size_t start = b.Size();
    // These 4 + 12 bytes put the first node at offset 16, the value stored here.
    b.WriteU32(16); // the root pointer, set at load
    b.WriteFill(0, 12);
    if (leaves.size() == 1)
        WriteNode(b, leaves[0].Centre, leaves[0].Half, (int16_t)-(int)leaves[0].Lights.size(), leaves[0].Lights);
    else
    {
        bVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (const LightPackLeaf &l : leaves)
            for (int a = 0; a < 3; a++)
            {
                lo[a] = lo[a] < l.Centre[a] - l.Half[a] ? lo[a] : l.Centre[a] - l.Half[a];
                hi[a] = hi[a] > l.Centre[a] + l.Half[a] ? hi[a] : l.Centre[a] + l.Half[a];
            }
        std::vector<uint16_t> offsets;
        // Offsets count from the start of the tree's payload. With leaves of 2, 5 and 1 lights the
        // root takes 36 bytes, so the leaves start at 52, 84 and 124. Each offset has to fit in 16
        // bits.
        size_t offset = 16 + NodeSize(leaves.size());
        for (const LightPackLeaf &l : leaves)
        {
            offsets.push_back((uint16_t)offset);
            offset += NodeSize(l.Lights.size());
        }
        WriteNode(b, (lo + hi) * 0.5f, (hi - lo) * 0.5f + bVector3(0.01f, 0.01f, 0.01f), (int16_t)leaves.size(),
                  offsets);
        // Has to follow the order in which the offsets were added up.
        for (const LightPackLeaf &l : leaves) WriteNode(b, l.Centre, l.Half, (int16_t)-(int)l.Lights.size(), l.Lights);
    }
    (void)start;
    w.EndChunk();

    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_LIGHT_PACK_LIGHTS);
    for (const LightDesc &d : lights)
    {
        eLight l = {};
        l.Type = d.Type;
        l.Enabled = d.Enabled;
        l.Colour = d.Colour;
        for (int a = 0; a < 3; a++)
        {
            l.Position[a] = d.Position[a];
            l.Direction[a] = d.Direction[a];
        }
        l.OuterRadius = d.OuterRadius;
        l.InnerRadius = d.InnerRadius;
        l.ConeAngle = d.ConeAngle;
        b.WriteBytes(&l, sizeof(l));
    }
    w.EndChunk();
    w.EndChunk();
}

void WriteTrackLightingChunk(ChunkWriter &w, const std::vector<TrackLightingDesc> &records)
{
    // The padding lies inside the chunk but is measured from the writer's start: a payload that
    // begins at byte 40 gets 8 zero bytes.
    w.BeginChunk(BCHUNK_TRACK_LIGHTING);
    // The records start at the payload's first 16-byte boundary.
    while (w.Bytes().Size() % 16 != 0) w.Bytes().WriteU8(0);
    for (const TrackLightingDesc &d : records)
    {
        eTrackLightingRecord r = {};
        r.Type = d.Type;
        r.Key = d.Key;
        for (int a = 0; a < 3; a++) r.SunDirection[a] = d.SunDirection[a];
        w.Bytes().WriteBytes(&r, sizeof(r));
    }
    w.EndChunk();
}
