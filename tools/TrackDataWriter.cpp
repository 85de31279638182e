/*
 * Turns plain descriptions of track data into the binary chunks whose record layouts the world
 * headers define. Most writers fill zeroed fixed-size records from the descriptions, convert
 * floats to fixed point where the record wants it, and append the result to the caller's
 * ChunkWriter. Records refer to each other by their position in a list, so the order of a
 * description is part of the output. An alignment request comes right before the BeginChunk it
 * applies to, and each BeginChunk is closed by an EndChunk in the same function. BuildStreamFile
 * and BuildPrecullScript return their bytes or text instead, and BuildStreamFile also makes the
 * entries that WriteStreamingSectionChunk takes.
 */
#include "tools/TrackDataWriter.h"

#include "base/BoxTree.h"
#include "base/StringHash.h"
#include "world/scenery/EffectPoints.h"
#include "world/roads/RoadNetwork.h"
#include "world/scenery/SceneryInstance.h"
#include "world/scenery/SectionScenery.h"
#include "world/events/SectionTriggers.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathRecords.h"
#include "world/sections/TrackSectionChunks.h"
#include "world/sections/VisibleSectionManager.h"
#include "tools/ChunkWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>


// Copies the record's memory as it stands, so the struct's layout is the file format. T has to be
// plain data without pointers, and moving a field changes the files written.
template <typename T> static void WriteRecord(ByteWriter &b, const T &record)
{
    b.WriteBytes(&record, sizeof(T));
}

// Clears the whole object, including fields with default values of their own, so that whatever a
// writer does not set goes out as zero.
template <typename T> static T Zeroed()
{
    T record;
    std::memset((void *)&record, 0, sizeof(T));
    return record;
}

// A zeroed record with the leading bytes given for it (an empty list leaves it zeroed).
template <typename T> static T ZeroedWithBytes(const std::vector<std::vector<uint8_t>> &bytes, size_t i)
{
    // An index past the end of the list counts as an empty entry, and bytes beyond the size of the
    // record are dropped.
    T record = Zeroed<T>();
    if (i < bytes.size() && !bytes[i].empty())
        std::memcpy((void *)&record, bytes[i].data(), std::min(bytes[i].size(), sizeof(record)));
    return record;
}

// A leaf chunk of records whose payload starts on an alignment boundary.
template <typename T> static void WriteRecordChunk(ChunkWriter &w, uint32_t id, const std::vector<T> &records,
                                                   size_t alignment)
{
    // The request concerns the payload of the chunk begun next, so it has to come before
    // BeginChunk. An empty list still gives a chunk, with no payload.
    w.AlignNextPayload(alignment);
    w.BeginChunk(id);
    for (const T &r : records)
        WriteRecord(w.Bytes(), r);
    w.EndChunk();
}

// The 2-D box of a list of points.
static void BoxOf(const std::vector<bVector2> &points, float *minX, float *minY, float *maxX, float *maxY)
{
    *minX = *minY = 1.0e30f;
    *maxX = *maxY = -1.0e30f;
    // With no points the box stays inverted, 1e30 for the low side and -1e30 for the high side, so
    // an ordinary point is never inside it.
    for (const bVector2 &p : points)
    {
        *minX = std::fmin(*minX, p.x);
        *minY = std::fmin(*minY, p.y);
        *maxX = std::fmax(*maxX, p.x);
        *maxY = std::fmax(*maxY, p.y);
    }
}

// (x, y) pairs of 32-bit floats.
static void WritePoints(ByteWriter &b, const std::vector<bVector2> &points)
{
    for (const bVector2 &p : points)
    {
        b.WriteF32(p.x);
        b.WriteF32(p.y);
    }
}

// Clamps before rounding, so a value out of range sticks at the limit instead of wrapping: 40000
// gives 32767. Halves round away from zero, 2.5 to 3. Since fmin passes over a NaN, that too ends
// as 32767.
static int16_t ToI16(float value)
{
    return (int16_t)std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, value)));
}

// Makes a record with the names cut to their fields, terminating zero included. The listing and
// map window fields stay zero until SetTrackListing and SetTrackMapWindow fill them, which has to
// happen before the record is written.
TrackInfo MakeTrackInfo(int trackNumber, const char *region, const char *worldFolder, uint32_t flags)
{
    TrackInfo t = Zeroed<TrackInfo>();
    std::snprintf(t.RegionName, sizeof(t.RegionName), "%s", region);
    std::snprintf(t.WorldFolder, sizeof(t.WorldFolder), "%s", worldFolder);
    t.TrackNumber = (int16_t)trackNumber;
    t.Flags = flags;
    // Zero is not the starting value here: AIIndex begins at 0xFFFF and all 2 x 6 start places at
    // -1, so that a 0 in them is a value set on purpose.
    t.AIIndex = 0xFFFF;
    for (int d = 0; d < 2; d++)
        for (int s = 0; s < 6; s++)
            t.StartPlaces[d][s] = -1;
    return t;
}

void SetTrackListing(TrackInfo &t, int category, int layout, bool excluded)
{
    t.Category = (int16_t)category;
    t.Layout = (int16_t)layout;
    t.Excluded = excluded ? 1 : 0;
}

void SetTrackMapWindow(TrackInfo &t, float left, float top, float size, bool zoomIn)
{
    t.MapWindowLeft = left;
    t.MapWindowTop = top;
    t.MapWindowSize = size;
    t.MapZoomIn = zoomIn ? 1 : 0;
}

// No count is stored; the number of tracks follows from the payload size divided by the size of
// TrackInfo.
void WriteTrackInfoChunk(ChunkWriter &w, const std::vector<TrackInfo> &tracks)
{
    WriteRecordChunk(w, BCHUNK_TRACK_INFO, tracks, 4);
}

// A list of numbers into a fixed array of 16-bit numbers (cut to its capacity).
template <size_t N> static void FillNumbers(int16_t (&out)[N], const std::vector<int> &numbers)
{
    // N comes from the array itself. Slots past the end of the list are set to 0, so {5, 6, 7} in
    // an array of four gives 5, 6, 7, 0; the reader needs the record's count to tell a filling 0
    // from a listed one.
    for (size_t i = 0; i < N; i++)
        out[i] = i < numbers.size() ? (int16_t)numbers[i] : 0;
}

// Writes one parent chunk with five children in a fixed order: header, outlines, neighbours,
// section lists per track, and visible sets.
void WriteTrackSectionsChunk(ChunkWriter &w, const TrackSectionsDesc &d)
{
    w.BeginChunk(BCHUNK_TRACK_SECTIONS);
    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_VISIBLE_SECTION_HEADER);
    w.Bytes().WriteI32(d.SectionsPerLetter);
    // Fills the header payload up to 16 bytes.
    w.Bytes().WriteFill(0, 12);
    w.EndChunk();

    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_VISIBLE_SECTION_OUTLINES);
    for (const VisibleSectionDesc &s : d.Sections)
    {
        // Outline records vary in length: the fixed part is followed by 8 bytes for each point.
        // PointCount is therefore what leads a reader to the next record, and it has to match the
        // points written after it.
        VisibleSection v = Zeroed<VisibleSection>();
        v.SectionNumber = (int16_t)s.Number;
        v.PointCount = (int16_t)s.Outline.size();
        BoxOf(s.Outline, &v.MinX, &v.MinY, &v.MaxX, &v.MaxY);
        WriteRecord(w.Bytes(), v);
        WritePoints(w.Bytes(), s.Outline);
    }
    w.EndChunk();

    std::vector<SectionNeighbours> neighbours;
    for (const SectionListDesc &n : d.Neighbours)
    {
        SectionNeighbours r = Zeroed<SectionNeighbours>();
        r.SectionNumber = (int16_t)n.Key;
        // The count is capped because FillNumbers cuts the list at the array's length. The
        // capacity constant and that length have to agree, or the count would cover numbers that
        // were not stored.
        r.Count = (int32_t)std::min(n.Sections.size(), (size_t)SECTION_NEIGHBOUR_CAPACITY);
        FillNumbers(r.Numbers, n.Sections);
        neighbours.push_back(r);
    }
    WriteRecordChunk(w, BCHUNK_SECTION_NEIGHBOURS, neighbours, 4);

    std::vector<TrackSectionList> lists;
    for (const SectionListDesc &l : d.TrackLists)
    {
        TrackSectionList r = Zeroed<TrackSectionList>();
        // The key of the list is a track number here, while for the neighbours above it is a
        // section number.
        r.TrackNumber = (int16_t)l.Key;
        r.Count = (int32_t)std::min(l.Sections.size(), (size_t)TRACK_SECTION_LIST_CAPACITY);
        FillNumbers(r.Numbers, l.Sections);
        lists.push_back(r);
    }
    WriteRecordChunk(w, BCHUNK_TRACK_SECTION_LISTS, lists, 4);

    std::vector<VisibleSet> sets;
    for (const VisibleSetDesc &s : d.Sets)
    {
        VisibleSet r = Zeroed<VisibleSet>();
        // The record holds two separate lists, each with its own count and its own limit.
        r.SectionCount = (int16_t)std::min(s.Sections.size(), (size_t)VISIBLE_SET_SECTIONS);
        FillNumbers(r.Sections, s.Sections);
        r.ExtraCount = (int16_t)std::min(s.Extras.size(), (size_t)VISIBLE_SET_EXTRAS);
        FillNumbers(r.Extras, s.Extras);
        sets.push_back(r);
    }
    WriteRecordChunk(w, BCHUNK_VISIBLE_SETS, sets, 4);
    w.EndChunk();
}

void WriteEffectPointChunk(ChunkWriter &w, const std::vector<EffectPointDesc> &points, uint32_t version)
{
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_EFFECT_POINTS);
    ByteWriter &b = w.Bytes();
    // Eight zero bytes, the version and the count make 16 bytes, so the records after them start
    // on a 16-byte boundary as well.
    b.WriteFill(0, 8);
    b.WriteU32(version);
    b.WriteU32((uint32_t)points.size());
    for (const EffectPointDesc &p : points)
    {
        EffectPoint r = Zeroed<EffectPoint>();
        r.Type = p.Type;
        r.Position[0] = p.Position.x;
        r.Position[1] = p.Position.y;
        r.Position[2] = p.Position.z;
        r.Value = p.Value;
        r.LightColour[0] = p.LightColour.x;
        r.LightColour[1] = p.LightColour.y;
        r.LightColour[2] = p.LightColour.z;
        r.LightOuter = p.LightOuter;
        r.LightInner = p.LightInner;
        WriteRecord(b, r);
    }
    w.EndChunk();
}

// Builds the box as Position plus and minus HalfSize along the world axes. The heading does not
// turn the box, so HalfSize has to cover the model as it stands after turning.
static SceneryInstance MakeInstance(const SceneryInstanceDesc &d)
{
    SceneryInstance s = Zeroed<SceneryInstance>();
    const bVector3 &p = d.Position, &h = d.HalfSize;
    s.BBoxMin[0] = p.x - h.x;
    s.BBoxMin[1] = p.y - h.y;
    s.BBoxMin[2] = p.z - h.z;
    s.BBoxMax[0] = p.x + h.x;
    s.BBoxMax[1] = p.y + h.y;
    s.BBoxMax[2] = p.z + h.z;
    s.ModelIndex = (int16_t)d.Model;
    s.Flags = d.Flags;
    s.VisibilityRow = d.VisibilityRow;
    s.Position[0] = p.x;
    s.Position[1] = p.y;
    s.Position[2] = p.z;
    const float a = d.HeadingDegrees * 3.14159265f / 180.0f;
    // A turn about the z axis. At 90 degrees the first row is (0, 1, 0) and the second (-1, 0, 0).
    // Each element is then scaled and stored as a 16-bit integer through ToI16.
    const float rows[3][3] = {{std::cos(a), std::sin(a), 0.0f}, {-std::sin(a), std::cos(a), 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            s.Rotation[r][c] = ToI16(rows[r][c] * SCENERY_ROTATION_SCALE);
    return s;
}

// Builds the tree over instances [first, first + count) and returns its node;
// the first node made is the root.
static int BuildSceneryTree(const std::vector<SceneryInstance> &instances, int first, int count,
                            std::vector<SceneryTreeNode> *nodes)
{
    // The slot is taken before the children are built, which puts the root at index 0 and each
    // parent ahead of its children. The node is filled in a local copy and stored at the end,
    // because the push_back calls of the recursion may move the vector and leave a reference into
    // it dangling.
    const int index = (int)nodes->size();
    nodes->push_back(Zeroed<SceneryTreeNode>());
    SceneryTreeNode node = Zeroed<SceneryTreeNode>();
    for (int k = 0; k < 3; k++)
    {
        node.BBoxMin[k] = 1.0e30f;
        node.BBoxMax[k] = -1.0e30f;
    }
    // The box is taken from the instances of the whole range, so it encloses the boxes of all
    // nodes below this one.
    for (int i = first; i < first + count; i++)
        for (int k = 0; k < 3; k++)
        {
            node.BBoxMin[k] = std::fmin(node.BBoxMin[k], instances[i].BBoxMin[k]);
            node.BBoxMax[k] = std::fmax(node.BBoxMax[k], instances[i].BBoxMax[k]);
        }
    // Up to five instances fit in one leaf, which stores their indices as they are, zero or
    // positive.
    if (count <= 5)
    {
        node.EntryCount = (int16_t)count;
        for (int i = 0; i < count; i++)
            node.Entries[i] = (int16_t)(first + i);
    }
    else
    {
        // Rounding up keeps the number of children at five or fewer. 12 instances give per = 3 and
        // four children of 3; 26 give per = 6 and children of 6, 6, 6, 6 and 2, where those of 6
        // are split again.
        const int per = (count + 4) / 5;
        for (int start = first; start < first + count; start += per)
        {
            const int child = BuildSceneryTree(instances, start, std::min(per, first + count - start), nodes);
            // The minus sign tells a child node from an instance. This works because a child's
            // index is at least 1: node 0 is the root and nobody's child, so an entry of 0 can
            // only mean instance 0.
            node.Entries[node.EntryCount++] = (int16_t)-child;
        }
    }
    (*nodes)[index] = node;
    return index;
}

// Writes the section's scenery as one parent chunk. Tree entries are positions in the instance
// list and the model index of an instance is meant as a position in the model list, so neither
// list may be reordered or filtered on its own.
void WriteSectionSceneryChunk(ChunkWriter &w, const SectionSceneryDesc &d)
{
    w.BeginChunk(BCHUNK_SECTION_SCENERY);
    SectionScenery header = Zeroed<SectionScenery>();
    header.SectionNumber = d.SectionNumber;
    // WriteRecordChunk takes a list, so the single header is wrapped in a list of one.
    std::vector<SectionScenery> headers = {header};
    WriteRecordChunk(w, BCHUNK_SCENERY_HEADER, headers, 16);

    std::vector<SceneryModel> models;
    for (const SceneryModelDesc &m : d.Models)
    {
        SceneryModel r = Zeroed<SceneryModel>();
        // An empty name is written as 0 directly, without asking bStringHash.
        for (int k = 0; k < 3; k++)
            r.ModelHashes[k] = m.Names[k].empty() ? 0 : bStringHash(m.Names[k].c_str());
        r.Radius = m.Radius;
        models.push_back(r);
    }
    WriteRecordChunk(w, BCHUNK_SCENERY_MODELS, models, 4);

    std::vector<SceneryInstance> instances;
    for (const SceneryInstanceDesc &i : d.Instances)
        instances.push_back(MakeInstance(i));
    WriteRecordChunk(w, BCHUNK_SCENERY_INSTANCES, instances, 16);

    // A section without instances gets a tree chunk with no nodes, rather than a root with an
    // inverted box.
    std::vector<SceneryTreeNode> nodes;
    if (!instances.empty())
        BuildSceneryTree(instances, 0, (int)instances.size(), &nodes);
    WriteRecordChunk(w, BCHUNK_SCENERY_TREE, nodes, 4);

    WriteRecordChunk(w, BCHUNK_SCENERY_OVERRIDE_PAIRS, d.OverridePairs, 4);
    // The description gives only the number of rows; their contents are written as zeros.
    std::vector<uint8_t> rows((size_t)d.VisibilityRows * SCENERY_VISIBILITY_ROW_BYTES, 0);
    WriteRecordChunk(w, BCHUNK_SCENERY_VISIBILITY, rows, 4);
    w.EndChunk();
}

// The overrides already have the form of the file and are written unchanged, in the order given.
void WriteSceneryOverrideChunk(ChunkWriter &w, const std::vector<SceneryOverride> &overrides)
{
    WriteRecordChunk(w, BCHUNK_SCENERY_OVERRIDES, overrides, 4);
}

void WriteSceneryGroupChunk(ChunkWriter &w, const std::vector<SceneryGroupDesc> &groups)
{
    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_SCENERY_GROUPS);
    ByteWriter &b = w.Bytes();
    for (const SceneryGroupDesc &g : groups)
    {
        // Each group takes a varying number of bytes, so its start is kept to work out the padding
        // at its end.
        const size_t start = b.Size();
        SceneryGroup r = Zeroed<SceneryGroup>();
        std::snprintf(r.Name, sizeof(r.Name), "%s", g.Name.c_str());
        // The hash covers the full name, even where the stored name is cut to its field.
        r.NameHash = bStringHash(g.Name.c_str());
        r.Active = g.Active ? 1 : 0;
        r.OverrideCount = (int32_t)g.Overrides.size();
        WriteRecord(b, r);
        for (uint16_t o : g.Overrides)
            b.WriteU16(o);
        // Pads the group to the size GetRecordSize gives for its number of overrides. That size
        // must not be smaller than the record and overrides just written, because the subtraction
        // is unsigned and would wrap to a huge fill.
        b.WriteFill(0, start + SceneryGroup::GetRecordSize(r.OverrideCount) - b.Size());
    }
    w.EndChunk();
}

// Writes the header, a box tree made of a single leaf, and the spheres as children of one chunk.
// The leaf refers to the spheres by position, so the order of the list links the last two.
void WriteSectionTriggerChunk(ChunkWriter &w, int sectionNumber, const std::vector<TriggerSphereDesc> &spheres,
                              uint32_t version)
{
    w.BeginChunk(BCHUNK_SECTION_TRIGGERS);
    SectionTriggerHeader header = Zeroed<SectionTriggerHeader>();
    header.Version = version;
    header.SectionSlot = (uint32_t)sectionNumber;
    header.TriggerCount = (uint32_t)spheres.size();
    std::vector<SectionTriggerHeader> headers = {header};
    WriteRecordChunk(w, BCHUNK_TRIGGER_HEADER, headers, 16);

    // One leaf over every sphere, its box a little larger than theirs so that
    // every point inside a sphere lies strictly inside it.
    float lo[3] = {1.0e30f, 1.0e30f, 1.0e30f}, hi[3] = {-1.0e30f, -1.0e30f, -1.0e30f};
    for (const TriggerSphereDesc &s : spheres)
    {
        const float c[3] = {s.Centre.x, s.Centre.y, s.Centre.z};
        for (int k = 0; k < 3; k++)
        {
            lo[k] = std::fmin(lo[k], c[k] - s.Radius);
            hi[k] = std::fmax(hi[k], c[k] + s.Radius);
        }
    }
    BoxTreeNode root = Zeroed<BoxTreeNode>();
    // Without spheres the inverted extremes would give negative half sizes, so the box is left at
    // zero.
    if (!spheres.empty())
    {
        root.CentreX = 0.5f * (lo[0] + hi[0]);
        root.CentreY = 0.5f * (lo[1] + hi[1]);
        root.CentreZ = 0.5f * (lo[2] + hi[2]);
        // A single sphere at x = 10 with radius 5 spans 5 to 15, which gives a centre of 10 and a
        // half size of 6 instead of 5.
        root.HalfX = 0.5f * (hi[0] - lo[0]) + 1.0f;
        root.HalfY = 0.5f * (hi[1] - lo[1]) + 1.0f;
        root.HalfZ = 0.5f * (hi[2] - lo[2]) + 1.0f;
    }
    // A leaf holds its number of entries negated: three spheres give -3.
    root.ChildCount = (int16_t)-(int)spheres.size();
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_TRIGGER_TREE);
    // The payload is a zeroed tree header, the root node, and then the leaf's list of 16-bit
    // indices.
    w.Bytes().WriteFill(0, sizeof(TriggerTreeHeader));
    WriteRecord(w.Bytes(), root);
    // Index i means the i-th record of the sphere chunk below, which is filled from the same list
    // in the same order.
    for (size_t i = 0; i < spheres.size(); i++)
        w.Bytes().WriteU16((uint16_t)i);
    // An odd number of 16-bit indices ends in the middle of a 4-byte word.
    w.Bytes().AlignTo(4);
    w.EndChunk();

    std::vector<TriggerSphere> records;
    for (const TriggerSphereDesc &s : spheres)
    {
        TriggerSphere r = Zeroed<TriggerSphere>();
        r.Id = s.Id;
        r.EventType = s.EventType;
        r.Key = s.Key;
        r.CentreX = s.Centre.x;
        r.CentreY = s.Centre.y;
        r.CentreZ = s.Centre.z;
        r.Radius = s.Radius;
        records.push_back(r);
    }
    WriteRecordChunk(w, BCHUNK_TRIGGER_SPHERES, records, 16);
    w.EndChunk();
}

// Makes a flat quad whose corners are a, a, b, b, all at height 0. The wall flag makes PackPolygon
// store zero for its heights, so only the line from a to b in the ground plane counts.
CollisionPolygonDesc MakeWallPolygon(const bVector2 &a, const bVector2 &b, int surface)
{
    CollisionPolygonDesc p;
    p.Vertices = {bVector3(a.x, a.y, 0.0f), bVector3(a.x, a.y, 0.0f), bVector3(b.x, b.y, 0.0f), bVector3(b.x, b.y, 0.0f)};
    p.Surface = surface;
    p.Flags = POLYGON_WALL;
    return p;
}

// Packs a polygon into fixed point: x and y in eighths of a unit, heights in 1/256 units above a
// whole-number base. The description needs at least three vertices, and vertices after the fourth
// are not packed.
static PackedTrackPolygon PackPolygon(const CollisionPolygonDesc &d)
{
    PackedTrackPolygon p = Zeroed<PackedTrackPolygon>();
    const int count = d.Vertices.size() >= 4 ? 4 : 3;
    p.Group = (uint8_t)d.Group;
    p.Surface = (uint8_t)d.Surface;
    // The mark bit is removed from the flags given, and the quad bit is added when there is a
    // fourth corner.
    p.Flags = (uint8_t)((d.Flags & (uint8_t)~POLYGON_MARK) | (count == 4 ? POLYGON_QUAD : 0));
    p.ExpandedIndex = -1;
    float base = 1.0e30f;
    for (int i = 0; i < count; i++)
        base = std::fmin(base, d.Vertices[i].z);
    // Rounding down keeps the height offsets from going negative. Corners at 10.25 and 12 give a
    // base of 10 and offsets of 64 and 512. The offsets are 16-bit, so they reach just under 128
    // units above the base.
    p.BaseHeight = (p.Flags & POLYGON_WALL) ? 0 : (int16_t)std::floor(base);
    for (int i = 0; i < 4; i++)
    {
        // A triangle repeats its third corner in the fourth slot.
        const bVector3 &v = d.Vertices[i < count ? i : count - 1];
        // Eighths in 16 bits cover about -4096 to 4096 units; 100.3 becomes 802, which reads back
        // as 100.25.
        p.X[i] = ToI16(v.x * 8.0f);
        p.Y[i] = ToI16(v.y * 8.0f);
        p.DZ[i] = (p.Flags & POLYGON_WALL) ? 0 : ToI16((v.z - p.BaseHeight) * 256.0f);
    }
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The comparison uses the packed numbers, so the corners chosen are the extremes of what is
    // stored. Among equal corners the first one stays.
    for (int i = 1; i < count; i++)
    {
        minX = p.X[i] < p.X[minX] ? i : minX;
        minY = p.Y[i] < p.Y[minY] ? i : minY;
        maxX = p.X[i] > p.X[maxX] ? i : maxX;
        maxY = p.Y[i] > p.Y[maxY] ? i : maxY;
    }
    // Four corner numbers of two bits each, so the box needs no coordinates of its own. With minX
    // 0, minY 1, maxX 2 and maxY 3 the byte is 0 + 4 + 32 + 192 = 228.
    p.BoxSelectors = (uint8_t)(minX | minY << 2 | maxX << 4 | maxY << 6);
    return p;
}

// The order polygons take within a grid cell: ordinary, then flag 0x02, then flag 0x08.
static int PolygonKind(const PackedTrackPolygon &p)
{
    // A polygon with both flags counts as kind 1, because flag 0x02 is tested first.
    return (p.Flags & POLYGON_SPECIAL_02) ? 1 : ((p.Flags & POLYGON_SPECIAL_08) ? 2 : 0);
}

// Packs the polygons, builds the grid over them in memory and only then writes the chunks. Each
// cell covers a run of the shared entry list, and each entry names a polygon by its position in
// the description.
void WriteCollisionSectionChunk(ChunkWriter &w, const CollisionSectionDesc &d)
{
    std::vector<PackedTrackPolygon> polygons;
    for (const CollisionPolygonDesc &p : d.Polygons)
        polygons.push_back(PackPolygon(p));
    // These bounds come from the original vertices, not the packed ones, so they keep the exact
    // heights and may differ slightly from the rounded corners.
    float lo[3] = {1.0e30f, 1.0e30f, 1.0e30f}, hi[3] = {-1.0e30f, -1.0e30f, -1.0e30f};
    for (const CollisionPolygonDesc &p : d.Polygons)
        for (const bVector3 &v : p.Vertices)
            for (int k = 0; k < 3; k++)
            {
                lo[k] = std::fmin(lo[k], v[k]);
                hi[k] = std::fmax(hi[k], v[k]);
            }

    // Cells and their entries, with the sub-cells each polygon's box covers.
    std::vector<CollisionGridEntry> entries;
    std::vector<CollisionGridCell> cells;
    for (int row = 0; row < d.Height; row++)
    {
        for (int column = 0; column < d.Width; column++)
        {
            const float x0 = d.Origin.x + column * COLLISION_CELL_SIZE, y0 = d.Origin.y + row * COLLISION_CELL_SIZE;
            // The cell starts where the entry list ends at this moment, so all its entries must be
            // added before the next cell begins. The start is a 16-bit number, which limits how
            // many entries a section can have.
            CollisionGridCell cell = {(uint16_t)entries.size(), 0};
            // One pass for each kind sorts the entries of a cell by kind while keeping the order
            // of the description within a kind.
            for (int kind = 0; kind < 3; kind++)
            {
                for (size_t i = 0; i < polygons.size(); i++)
                {
                    if (PolygonKind(polygons[i]) != kind)
                        continue;
                    float bx0, by0, bx1, by1;
                    // The box is asked of the packed polygon, so the grid fits the rounded corners
                    // that are written.
                    polygons[i].GetBox(&bx0, &by0, &bx1, &by1);
                    // Cells at the grid's edges also serve points beyond it.
                    const float cx0 = column == 0 ? -1.0e30f : x0, cy0 = row == 0 ? -1.0e30f : y0;
                    const float cx1 = column == d.Width - 1 ? 1.0e30f : x0 + COLLISION_CELL_SIZE;
                    const float cy1 = row == d.Height - 1 ? 1.0e30f : y0 + COLLISION_CELL_SIZE;
                    // A box that merely touches the cell's border is kept, so a polygon lying on
                    // the line between two cells is entered in both.
                    if (bx1 < cx0 || bx0 > cx1 || by1 < cy0 || by0 > cy1)
                        continue;
                    auto sub = [](float v, float origin) {
                        // Clamps to 0..3, the four sub-cells along one side. A polygon that
                        // reaches past the cell is counted up to its outermost sub-cell, which
                        // also serves the open sides of the cells at the grid's edges.
                        return (int)std::fmax(0.0f, std::fmin(3.0f, std::floor((v - origin) / COLLISION_SUBCELL_SIZE)));
                    };
                    uint16_t mask = 0;
                    // Bit c + 4 * r stands for column c of row r. A box over columns 1 to 2 and
                    // rows 0 to 1 sets bits 1, 2, 5 and 6, a mask of 0x66.
                    for (int r = sub(by0, y0); r <= sub(by1, y0); r++)
                        for (int c = sub(bx0, x0); c <= sub(bx1, x0); c++)
                            mask |= (uint16_t)(1u << (c + 4 * r));
                    entries.push_back({(uint16_t)i, mask});
                    cell.EntryCount++;
                }
            }
            cells.push_back(cell);
        }
    }

    w.BeginChunk(BCHUNK_COLLISION_SECTION);
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_COLLISION_HEADER);
    ByteWriter &b = w.Bytes();
    // The header payload is 48 bytes: section number, two zero bytes, grid width and height, and
    // the origin make 16; the low corner and the high corner take 16 each, with a zero word after
    // the three floats.
    b.WriteI16((int16_t)d.SectionNumber);
    b.WriteU8(0);
    b.WriteU8(0);
    b.WriteI16((int16_t)d.Width);
    b.WriteI16((int16_t)d.Height);
    b.WriteF32(d.Origin.x);
    b.WriteF32(d.Origin.y);
    // With no polygons lo and hi still hold their starting extremes of 1e30, so zeros are written
    // in their place.
    for (int k = 0; k < 3; k++)
        b.WriteF32(polygons.empty() ? 0.0f : lo[k]);
    b.WriteU32(0);
    for (int k = 0; k < 3; k++)
        b.WriteF32(polygons.empty() ? 0.0f : hi[k]);
    b.WriteU32(0);
    w.EndChunk();
    WriteRecordChunk(w, BCHUNK_COLLISION_POLYGONS, polygons, 4);
    // This child is written with an empty payload.
    WriteRecordChunk(w, BCHUNK_COLLISION_ARRAY, std::vector<int16_t>(), 4);
    WriteRecordChunk(w, BCHUNK_COLLISION_GRID_ENTRIES, entries, 4);
    WriteRecordChunk(w, BCHUNK_COLLISION_GRID_CELLS, cells, 4);
    w.EndChunk();
}

// Stores just the hash of each name and leaves the rest of the record zero. WriteTrackPathChunk
// hashes the group names of its barriers the same way, so equal names give equal keys.
void WritePolygonGroupChunk(ChunkWriter &w, const std::vector<std::string> &groupNames)
{
    std::vector<PolygonGroup> groups;
    for (const std::string &name : groupNames)
    {
        PolygonGroup g = Zeroed<PolygonGroup>();
        g.Key = bStringHash(name.c_str());
        groups.push_back(g);
    }
    WriteRecordChunk(w, BCHUNK_POLYGON_GROUPS, groups, 4);
}

// Collects the points of all nodes in one list, links the nodes' ends in a second pass, and then
// writes points, nodes, zones, routes and barriers as children of one chunk. Links between nodes
// are positions in d.Nodes, so the nodes keep that order.
void WriteTrackPathChunk(ChunkWriter &w, const TrackPathDesc &d)
{
    std::vector<TrackPathPoint> points;
    std::vector<TrackPathNode> nodes;
    for (size_t ni = 0; ni < d.Nodes.size(); ni++)
    {
        const PathNodeDesc &n = d.Nodes[ni];
        TrackPathNode r = Zeroed<TrackPathNode>();
        r.Key = bStringHash(n.Key.c_str());
        // A node owns the points from FirstPoint up to, but not including, EndPoint. Three points
        // after four earlier ones give 4, a count of 3 and an end of 7. These are signed 16-bit
        // numbers, so all nodes together can have up to 32767 points.
        r.FirstPoint = (int16_t)points.size();
        r.PointCount = (int16_t)n.Points.size();
        r.EndPoint = (int16_t)(points.size() + n.Points.size());
        BoxOf(n.Points, &r.BoxMin[0], &r.BoxMin[1], &r.BoxMax[0], &r.BoxMax[1]);
        for (size_t i = 0; i < n.Points.size(); i++)
        {
            const bVector2 &p = n.Points[i];
            TrackPathPoint q = Zeroed<TrackPathPoint>();
            q.X = p.x;
            q.Y = p.y;
            q.Node = (uint16_t)ni;
            // The thresholds are given once for each node and copied to each of its points.
            q.NearThreshold = n.NearThreshold;
            q.FarThreshold = n.FarThreshold;
            // -1 marks a free slot; the second pass replaces it at the end points of linked nodes.
            q.Alternatives[0] = q.Alternatives[1] = q.Alternatives[2] = -1;
            points.push_back(q);
            // The length grows by the distance from the point before, so a node with a single
            // point has length 0.
            if (i > 0)
                r.Length += bDistBetween2D(n.Points[i - 1], p);
        }
        if (!n.Points.empty())
        {
            r.End0[0] = n.Points.front().x;
            r.End0[1] = n.Points.front().y;
            r.End1[0] = n.Points.back().x;
            r.End1[1] = n.Points.back().y;
        }
        // End 0 is the node's first point and end 1 its last; each has its own list of links, cut
        // to the room in the record.
        for (int e = 0; e < 2; e++)
        {
            r.LinkCount[e] = (uint8_t)std::min(n.Links[e].size(), (size_t)TRACK_PATH_LINKS_PER_END);
            for (int k = 0; k < r.LinkCount[e]; k++)
            {
                r.Links[e][k].TargetNode = (uint16_t)n.Links[e][k].Node;
                r.Links[e][k].TargetEnd = (uint8_t)n.Links[e][k].End;
            }
        }
        r.AllowCount = (uint8_t)n.AllowKeys.size();
        r.RefuseCount = (uint8_t)n.RefuseKeys.size();
        // Both kinds of key share one array. k runs on from the first loop into the second, so two
        // allowed keys and one refused key take slots 0, 1 and 2, and AllowCount tells where the
        // refused ones begin.
        int k = 0;
        for (uint16_t key : n.AllowKeys)
            if (k < TRACK_PATH_ROUTE_KEYS)
                r.RouteKeys[k++] = key;
        for (uint16_t key : n.RefuseKeys)
            if (k < TRACK_PATH_ROUTE_KEYS)
                r.RouteKeys[k++] = key;
        r.BarrierCount = (int16_t)std::min(n.Barriers.size(), (size_t)TRACK_PATH_NODE_BARRIERS);
        for (int i = 0; i < r.BarrierCount; i++)
            r.Barriers[i] = (int16_t)n.Barriers[i];
        nodes.push_back(r);
    }

    // A node's end point offers the linked nodes' end points as alternatives, so
    // that a position moving on into the next node is followed there.
    for (size_t ni = 0; ni < d.Nodes.size(); ni++)
    {
        // This needs a second pass because a link may lead to a node further down the list, whose
        // point range is not known while the first pass runs.
        const TrackPathNode &r = nodes[ni];
        if (r.PointCount == 0)
            continue;
        for (int e = 0; e < 2; e++)
        {
            // A reference into the shared list, so the alternatives set here go into the points
            // chunk; the points must not be written before this pass.
            TrackPathPoint &end = points[e == 0 ? r.FirstPoint : r.EndPoint - 1];
            int used = 0;
            for (int k = 0; k < r.LinkCount[e] && used < 3; k++)
            {
                if (r.Links[e][k].TargetNode >= nodes.size())
                    continue;  // a damaged link written on purpose
                const TrackPathNode &t = nodes[r.Links[e][k].TargetNode];
                // For a target with FirstPoint 4 and EndPoint 7, end 0 gives point 4 and end 1
                // gives point 6. A target without points is passed over and uses up none of the
                // three slots.
                if (t.PointCount > 0)
                    end.Alternatives[used++] = r.Links[e][k].TargetEnd == 0 ? t.FirstPoint : (int16_t)(t.EndPoint - 1);
            }
        }
    }
    w.BeginChunk(BCHUNK_TRACK_PATH);
    WriteRecordChunk(w, BCHUNK_TRACK_PATH_POINTS, points, 4);
    WriteRecordChunk(w, BCHUNK_TRACK_PATH_NODES, nodes, 4);

    std::vector<PathZoneDesc> zones = d.Zones;
    // Brings zones of the same type together. The stable sort keeps their given order within a
    // type, and it works on a copy, so the description is not changed.
    std::stable_sort(zones.begin(), zones.end(), [](const PathZoneDesc &a, const PathZoneDesc &b) { return a.Type < b.Type; });
    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_TRACK_PATH_ZONES);
    for (const PathZoneDesc &z : zones)
    {
        TrackPathZone r = Zeroed<TrackPathZone>();
        r.Type = (uint32_t)z.Type;
        std::memcpy(r.Placement, z.Placement, sizeof(r.Placement));
        r.AudioValue = z.AudioValue;
        BoxOf(z.Polygon, &r.BoxMin[0], &r.BoxMin[1], &r.BoxMax[0], &r.BoxMax[1]);
        r.Key = z.Key;
        r.Value = z.Value;
        // Up to four section numbers are stored; unused slots stay 0 from the zeroed record.
        for (size_t k = 0; k < z.PredictionSections.size() && k < 4; k++)
            r.PredictionSections[k] = (int16_t)z.PredictionSections[k];
        r.PointCount = (int16_t)z.Polygon.size();
        // The size in bytes of this zone with its points, which is the step to the next one. Each
        // point is two floats, so a polygon of four points adds 32 bytes.
        r.Size = (int16_t)(sizeof(TrackPathZone) + 8 * z.Polygon.size());
        WriteRecord(w.Bytes(), r);
        WritePoints(w.Bytes(), z.Polygon);
    }
    w.EndChunk();

    std::vector<TrackRouteRecord> routes;
    for (const PathRouteDesc &r : d.Routes)
    {
        TrackRouteRecord q = Zeroed<TrackRouteRecord>();
        q.Key = (int16_t)r.Key;
        // The capped count also bounds the copy loop below, which keeps it inside the record's
        // array.
        q.ControlPointCount = (uint8_t)std::min(r.ControlPoints.size(), (size_t)TRACK_ROUTE_CONTROL_POINTS);
        q.Loop = r.Loop ? 1 : 0;
        q.Branch = r.Branch ? 1 : 0;
        q.Width = (uint8_t)r.Width;
        for (int i = 0; i < q.ControlPointCount; i++)
        {
            q.ControlPoints[i][0] = r.ControlPoints[i].x;
            q.ControlPoints[i][1] = r.ControlPoints[i].y;
        }
        routes.push_back(q);
    }
    WriteRecordChunk(w, BCHUNK_TRACK_PATH_ROUTES, routes, 4);

    std::vector<TrackBarrier> barriers;
    for (const PathBarrierDesc &b : d.Barriers)
    {
        TrackBarrier q = Zeroed<TrackBarrier>();
        q.A[0] = b.A.x;
        q.A[1] = b.A.y;
        q.B[0] = b.B.x;
        q.B[1] = b.B.y;
        q.GroupCount = (uint8_t)std::min(b.Groups.size(), (size_t)TRACK_BARRIER_GROUPS);
        // The hashes match the keys WritePolygonGroupChunk writes for the same names.
        for (int g = 0; g < q.GroupCount; g++)
            q.Groups[g] = bStringHash(b.Groups[g].c_str());
        barriers.push_back(q);
    }
    WriteRecordChunk(w, BCHUNK_TRACK_PATH_BARRIERS, barriers, 4);
    w.EndChunk();
}

// Packs one segment into fixed point. Lengths and half widths are in 1/256 units, the height in
// eighths, and slopes and lane offsets in 1/128.
static RoadSegment MakeSegment(const RoadSegmentDesc &s, int roadId)
{
    RoadSegment r = Zeroed<RoadSegment>();
    r.X = s.Position.x;
    r.Y = s.Position.y;
    // One word holds the road's id in its low bits, the permission bits, and a pair record number
    // of 0 to 63 from SEGMENT_PAIR_SHIFT upwards. The permissions are combined unmasked, so they
    // must stay clear of the other two fields.
    r.Flags = (uint32_t)(roadId & SEGMENT_ROAD_ID_MASK) | s.Permissions |
              ((uint32_t)(s.PairRecord & 63) << SEGMENT_PAIR_SHIFT);
    // A length of 12.5 becomes 3200. Anything from 256 units upwards is held at 65535, the largest
    // number that fits.
    r.Length = (uint16_t)std::lround(std::fmin(s.Length * 256.0f, 65535.0f));
    r.Height = ToI16(s.Position.z * 8.0f);
    // The half widths are not clamped as the length is, so they have to lie between 0 and just
    // under 256 units.
    r.LeftHalfWidth = (uint16_t)std::lround(s.LeftHalfWidth * 256.0f);
    r.RightHalfWidth = (uint16_t)std::lround(s.RightHalfWidth * 256.0f);
    r.DirectionX = ToI16(s.Direction.x * ROAD_DIRECTION_SCALE);
    r.DirectionY = ToI16(s.Direction.y * ROAD_DIRECTION_SCALE);
    // Any negative link becomes the marker for no link, since the stored number is unsigned.
    for (int k = 0; k < 2; k++)
        r.Links[k] = s.Links[k] < 0 ? ROAD_NO_LINK : (uint16_t)s.Links[k];
    // 0.5 becomes 64, while 1.0 would be 128 and is held at 127, the top of a signed byte.
    r.CrossSlope = (int8_t)std::lround(std::fmax(-128.0f, std::fmin(127.0f, s.CrossSlope * 128.0f)));
    r.Grade = (int8_t)std::lround(std::fmax(-128.0f, std::fmin(127.0f, s.Grade * 128.0f)));
    const float larger = std::fmax(s.LeftHalfWidth, s.RightHalfWidth);
    // Lane offsets are stored as a fraction of the wider half: an offset of 3 with a wider half of
    // 6 becomes 64. A segment with lanes therefore needs a width above zero.
    for (size_t i = 0; i < s.LaneOffsets.size() && i < (size_t)ROAD_LANES; i++)
        r.LaneOffsets[i] = (int8_t)std::lround(std::fmax(-128.0f, std::fmin(127.0f, s.LaneOffsets[i] / larger * 128.0f)));
    for (size_t i = 0; i < s.LaneSpeeds.size() && i < (size_t)ROAD_LANES; i++)
        r.LaneSpeeds[i] = (uint8_t)s.LaneSpeeds[i];
    return r;
}

// Writes four chunks one after the other, with no parent of their own: roads with their segments,
// links, pair records and keyed records.
void WriteRoadChunks(ChunkWriter &w, const RoadNetworkDesc &d)
{
    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_ROADS);
    for (const RoadDesc &road : d.Roads)
    {
        Road r = Zeroed<Road>();
        r.Id = (uint16_t)road.Id;
        r.Kind = (uint32_t)road.Kind;
        // The segments follow their road directly in the same payload, so this count is what leads
        // a reader to the next road.
        r.SegmentCount = (int16_t)road.Segments.size();
        for (size_t i = 0; i < 4; i++)
        {
            r.ClosedRouteKeys[i] = i < road.ClosedRouteKeys.size() ? (int16_t)road.ClosedRouteKeys[i] : 0;
            r.OpenRouteKeys[i] = i < road.OpenRouteKeys.size() ? (int16_t)road.OpenRouteKeys[i] : 0;
        }
        // A key that fills the whole field has no terminating zero; a shorter one is followed by
        // zeros from the cleared record.
        std::memcpy(r.PathKey, road.PathKey.c_str(), std::min(road.PathKey.size(), sizeof(r.PathKey)));
        r.BoxMin[0] = r.BoxMin[1] = 1.0e30f;
        r.BoxMax[0] = r.BoxMax[1] = -1.0e30f;
        for (const RoadSegmentDesc &s : road.Segments)
        {
            // The box grows by the wider half in both directions, whichever way the road runs. A
            // segment at x = 100 with halves of 4 and 6 reaches from 94 to 106.
            const float half = std::fmax(s.LeftHalfWidth, s.RightHalfWidth);
            r.BoxMin[0] = std::fmin(r.BoxMin[0], s.Position.x - half);
            r.BoxMin[1] = std::fmin(r.BoxMin[1], s.Position.y - half);
            r.BoxMax[0] = std::fmax(r.BoxMax[0], s.Position.x + half);
            r.BoxMax[1] = std::fmax(r.BoxMax[1], s.Position.y + half);
        }
        r.Flags = road.Flags;
        for (int dir = 0; dir < 2; dir++)
        {
            r.LaneState[dir].Keep = road.RacingLineFlags[dir][0];
            r.LaneState[dir].Value = road.RacingLineFlags[dir][1];
            r.LaneState[dir].Limit = 999.0f;
        }
        // Four lane bytes are copied for each direction, so each row of Lanes has to hold at least
        // four.
        std::memcpy(r.LanesDirection0, road.Lanes[0], 4);
        std::memcpy(r.LanesDirection1, road.Lanes[1], 4);
        WriteRecord(w.Bytes(), r);
        for (const RoadSegmentDesc &s : road.Segments)
            WriteRecord(w.Bytes(), MakeSegment(s, road.Id));
    }
    w.EndChunk();

    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_ROAD_LINKS);
    // Unlike the roads chunk, this one begins with the number of its records.
    w.Bytes().WriteU32((uint32_t)d.Links.size());
    for (const RoadLinkDesc &l : d.Links)
    {
        RoadLink r = Zeroed<RoadLink>();
        r.SegmentA = (int16_t)l.SegmentA;
        r.SegmentB = (int16_t)l.SegmentB;
        r.RoadA = (int16_t)l.RoadA;
        r.RoadB = (int16_t)l.RoadB;
        // Two 4-bit classes share a byte: 2 and 1 give 0x12. The byte is then stored twice in the
        // flags, the second time from LINK_LOADED_TYPES_SHIFT upwards, so both copies start out
        // equal.
        const uint32_t types = (uint32_t)(l.TypeClass02 & 0xF) | (uint32_t)(l.TypeClass1 & 0xF) << 4;
        r.Flags = l.Flags | types | types << LINK_LOADED_TYPES_SHIFT;
        WriteRecord(w.Bytes(), r);
    }
    w.EndChunk();

    std::vector<RoadPairRecord> pairs;
    for (size_t i = 0; i < d.PairRecords.size(); i++)
    {
        // The raw bytes go in first and the road numbers after them, so the numbers of the
        // description win over whatever the bytes hold in those places.
        RoadPairRecord r = ZeroedWithBytes<RoadPairRecord>(d.PairRecordBytes, i);
        r.RoadA = (int16_t)d.PairRecords[i].first;
        r.RoadB = (int16_t)d.PairRecords[i].second;
        pairs.push_back(r);
    }
    WriteRecordChunk(w, BCHUNK_ROAD_PAIRS, pairs, 4);
    std::vector<RoadKeyedRecord> keyed;
    for (size_t i = 0; i < d.KeyedRecords.size(); i++)
    {
        // As with the pairs, the id is set after the raw bytes and replaces theirs.
        RoadKeyedRecord r = ZeroedWithBytes<RoadKeyedRecord>(d.KeyedRecordBytes, i);
        r.RoadId = d.KeyedRecords[i];
        keyed.push_back(r);
    }
    WriteRecordChunk(w, BCHUNK_ROAD_KEYED, keyed, 4);
}

void WriteTrackMarkerChunk(ChunkWriter &w, const std::vector<TrackMarkerDesc> &markers)
{
    // 48 bytes each: links, name hash, ordinal, position, heading, track number.
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_TRACK_MARKERS);
    ByteWriter &b = w.Bytes();
    for (const TrackMarkerDesc &m : markers)
    {
        b.WriteFill(0, 8);
        b.WriteU32(bStringHash(m.Name.c_str()));
        b.WriteU32((uint32_t)m.Ordinal);
        b.WriteF32(m.Position.x);
        b.WriteF32(m.Position.y);
        b.WriteF32(m.Position.z);
        // Fills the three position floats to 16 bytes, which puts the heading at offset 32 and the
        // track number at 36.
        b.WriteU32(0);
        b.WriteU16(m.Heading);
        b.WriteU16(0);
        b.WriteI32(m.TrackNumber);
        b.WriteFill(0, 8);
    }
    w.EndChunk();
}

void WriteStreamingSectionChunk(ChunkWriter &w, const std::vector<StreamingSectionDesc> &sections)
{
    // 80 bytes each: number at +8, file, offset, size, memory size and base
    // priority from +16; the run-time fields are zero.
    w.AlignNextPayload(16);
    w.BeginChunk(0x34110);
    ByteWriter &b = w.Bytes();
    for (const StreamingSectionDesc &s : sections)
    {
        b.WriteFill(0, 8);
        b.WriteI16((int16_t)s.Number);
        // Brings the record from offset 10 to 16, where the 32-bit fields begin.
        b.WriteFill(0, 6);
        b.WriteI32(s.FileIndex);
        b.WriteU32(s.Offset);
        b.WriteU32(s.Size);
        b.WriteU32(s.MemorySize);
        b.WriteI32(s.BasePriority);
        b.WriteFill(0, 44);
    }
    w.EndChunk();
}

void WriteSectionGroupChunk(ChunkWriter &w, const std::vector<SectionGroupDesc> &groups)
{
    // 20 bytes and 8 per member: file offset, total size, 11-byte name, count;
    // per member number, offset in 128-byte units and the run-time section word.
    w.AlignNextPayload(4);
    w.BeginChunk(0x34113);
    ByteWriter &b = w.Bytes();
    for (const SectionGroupDesc &g : groups)
    {
        b.WriteU32(g.FileOffset);
        b.WriteU32(g.TotalSize);
        // Room for ten characters and a zero. The array starts cleared and strncpy is kept off the
        // last byte, so a longer name is cut and still terminated.
        char name[11] = {};
        std::strncpy(name, g.Name.c_str(), sizeof(name) - 1);
        b.WriteBytes(name, sizeof(name));
        b.WriteU8((uint8_t)g.Members.size());
        for (const SectionGroupMemberDesc &m : g.Members)
        {
            b.WriteI16((int16_t)m.Number);
            // 1280 is stored as 10. The division drops a remainder, so offsets must be multiples
            // of 128, as those from BuildStreamFile are.
            b.WriteI16((int16_t)(m.Offset / 128));
            b.WriteU32(0);
        }
    }
    w.EndChunk();
}

void WriteStreamingBarrierChunk(ChunkWriter &w, const std::vector<StreamingBarrierDesc> &lines)
{
    // Each line takes 16 bytes, its two end points as floats. No count is stored, so the number of
    // lines follows from the payload size.
    w.AlignNextPayload(4);
    w.BeginChunk(0x34112);
    ByteWriter &b = w.Bytes();
    for (const StreamingBarrierDesc &l : lines)
    {
        b.WriteF32(l.A.x);
        b.WriteF32(l.A.y);
        b.WriteF32(l.B.x);
        b.WriteF32(l.B.y);
    }
    w.EndChunk();
}

// Joins the sections' data into the bytes of one file and describes where each landed. Earlier
// contents of entries are dropped, and the new ones come in the order of sections, ready for
// WriteStreamingSectionChunk.
std::vector<uint8_t> BuildStreamFile(const std::vector<StreamSectionData> &sections,
                                     std::vector<StreamingSectionDesc> *entries)
{
    ByteWriter b;
    entries->clear();
    for (const StreamSectionData &s : sections)
    {
        // The padding has to come before the offset is read, or the offset would point at the
        // padding. Sections of 100 and 300 bytes start at 0 and 128. Nothing is padded after the
        // last one, so that file has 428 bytes.
        b.AlignTo(128);
        StreamingSectionDesc e;
        e.Number = s.Number;
        e.FileIndex = 1;
        e.Offset = (uint32_t)b.Size();
        e.Size = (uint32_t)s.Tree.size();
        // Rounds the size up to a multiple of 128: 100 gives 128 and 300 gives 384, while 0 stays
        // 0.
        e.MemorySize = (uint32_t)((s.Tree.size() + 127) & ~(size_t)127);
        e.BasePriority = 0;
        entries->push_back(e);
        b.WriteBytes(s.Tree.data(), s.Tree.size());
    }
    return b.Bytes();
}

// Makes a script with a heading line and one line for each record, such as "PRECULL: A 0 SET 0
// 1.000 2.500 0.000" for region A.
std::string BuildPrecullScript(const std::vector<PrecullRecordDesc> &records)
{
    std::string text = "// Cells of the city where the visible-section pass takes no precull shortcut.\n";
    char line[160];
    for (const PrecullRecordDesc &r : records)
    {
        // A line is cut at 159 characters and would then lose its line break and run into the
        // next, so region names have to be short enough to leave room for the rest.
        std::snprintf(line, sizeof(line), "PRECULL: %s 0 %s 0 %.3f %.3f %.3f\n", r.Region.c_str(), r.Set ? "SET" : "CLR",
                      r.Position.x, r.Position.y, r.Position.z);
        text += line;
    }
    return text;
}
