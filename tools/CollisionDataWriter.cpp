/*
 * Builds collision polyhedra, prop placements and scenery overrides in memory, and writes shapes,
 * prop types and section props as chunks. The Make functions return plain descriptions that a
 * caller may still change; the Write functions copy them into zeroed game records and append those
 * to the caller's ChunkWriter. Alignment is reached in two ways: shapes put zeros inside the open
 * chunk, while props put a padding chunk in front of it.
 */
#include "tools/CollisionDataWriter.h"

#include "base/StringHash.h"
#include "physics/collision/CollisionShape.h"
#include "physics/collision/Smokeables.h"
#include "world/scenery/SceneryGroups.h"

#include <cmath>
#include <cstring>

// The ids this writer gives a shape's vertex and index chunks (the loader
// takes them by position; they must not be the header's id).
static const uint32_t kVertexChunk = 0x39201;
static const uint32_t kIndexChunk = 0x39202;

CollisionPolyhedronDesc MakeBoxPolyhedron(uint32_t key, const bVector3 &min, const bVector3 &max)
{
    CollisionPolyhedronDesc d;
    d.Key = key;
    for (int n = 0; n < 8; n++)
    {
        // A set bit takes the minimum and a clear one the maximum, so corner 5 (bits 0 and 2) is
        // (min.x, max.y, min.z). Flipping one bit moves along one edge, which gives corner 5 the
        // neighbours 4, 7 and 1.
        d.Vertices.push_back(bVector3((n & 1) ? min.x : max.x, (n & 2) ? min.y : max.y, (n & 4) ? min.z : max.z));
        d.Neighbours.push_back({n ^ 1, n ^ 2, n ^ 4});
    }
    return d;
}

CollisionPolyhedronDesc MakePrismPolyhedron(uint32_t key, int sides, float r, float z0, float z1)
{
    CollisionPolyhedronDesc d;
    d.Key = key;
    for (int ring = 0; ring < 2; ring++)
    {
        for (int i = 0; i < sides; i++)
        {
            const float a = 6.2831853f * (float)i / (float)sides;
            d.Vertices.push_back(bVector3(r * std::cos(a), r * std::sin(a), ring == 0 ? z0 : z1));
            const int base = ring * sides;
            // Previous corner, next corner, then the twin on the other ring. Adding sides - 1
            // instead of subtracting 1 keeps the remainder from going negative: with 6 sides,
            // corner 0 of ring 1 is vertex 6 and gets 11, 7 and 0.
            d.Neighbours.push_back({base + (i + sides - 1) % sides, base + (i + 1) % sides, (1 - ring) * sides + i});
        }
    }
    return d;
}

// Zeros until the next byte of the buffer lies on a 16-byte boundary.
static void AlignPayload(ChunkWriter &w)
{
    w.Bytes().AlignTo(16);
}

void WriteCollisionShapes(ChunkWriter &w, const std::vector<CollisionPolyhedronDesc> &shapes)
{
    w.BeginChunk(BCHUNK_COLLISION_SHAPES);
    for (const CollisionPolyhedronDesc &d : shapes)
    {
        w.BeginChunk(BCHUNK_COLLISION_SHAPE_HEADER);
        // The zeros follow BeginChunk, so they count in the chunk's size, and a reader has to skip
        // to the same boundary to find the record.
        AlignPayload(w);
        CollisionShape record;
        memset((void *)&record, 0, sizeof(record));
        record.Key = d.Key;
        w.Bytes().WriteBytes(&record, sizeof(record));
        w.EndChunk();

        // Collected while the vertices are written and stored in the next chunk; it starts afresh
        // for each shape, so offsets are relative to the shape.
        std::vector<int16_t> indices;
        w.BeginChunk(kVertexChunk);
        AlignPayload(w);
        for (size_t v = 0; v < d.Vertices.size(); v++)
        {
            CollisionVertex r;
            memset((void *)&r, 0, sizeof(r));
            r.NeighbourCount = (int16_t)d.Neighbours[v].size();
            // Taken before this vertex's neighbours are appended, so it points at the first of
            // them: a box's vertices get 0, 3, 6 and so on up to 21. Being 16 bits wide, it limits
            // a shape's index list.
            r.FirstNeighbour = (int16_t)indices.size();
            r.Id = (int16_t)v;
            r.Point = d.Vertices[v];
            for (int n : d.Neighbours[v])
                indices.push_back((int16_t)n);
            w.Bytes().WriteBytes(&r, sizeof(r));
        }
        w.EndChunk();

        w.BeginChunk(kIndexChunk);
        AlignPayload(w);
        for (int16_t i : indices)
            w.Bytes().WriteI16(i);
        w.EndChunk();
    }
    w.EndChunk();
}

PropInstanceDesc MakePropInstance(uint32_t typeKey, uint16_t overrideNumber, uint32_t modelHash,
                                  const bVector3 &position, float heading, const bVector3 &halfSize)
{
    PropInstanceDesc d;
    d.TypeKey = typeKey;
    d.OverrideNumber = overrideNumber;
    d.ModelHash = modelHash;
    d.Min = position - halfSize;
    d.Max = position + halfSize;
    // Lifts the box so that the position is the middle of its bottom face: at z 10 with a half
    // height of 1.5, the bounds run from 10 to 13 instead of 8.5 to 11.5. The heading does not
    // enter the bounds.
    d.Max.z = position.z + 2.0f * halfSize.z;
    d.Min.z = position.z;
    const float c = std::cos(heading), s = std::sin(heading);
    // The rows are the prop's turned axes, followed by its position; a heading of a quarter turn
    // sends local x to world y and local y to negative world x.
    d.Placement.v0 = bVector4(c, s, 0.0f, 0.0f);
    d.Placement.v1 = bVector4(-s, c, 0.0f, 0.0f);
    d.Placement.v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    d.Placement.v3 = bVector4(position.x, position.y, position.z, 1.0f);
    return d;
}

void WritePropTypes(ChunkWriter &w, const std::vector<PropTypeDesc> &types)
{
    // Must come before BeginChunk: the padding is a chunk of its own, and the calculation allows
    // for the 8-byte header that follows.
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_PROP_TYPES);
    for (const PropTypeDesc &d : types)
    {
        SmokeableType t;
        memset((void *)&t, 0, sizeof(t));
        strncpy(t.Name, d.Name.c_str(), sizeof(t.Name) - 1);
        t.Body.Mass = d.Mass;
        t.Body.Dimensions[0] = d.Dimensions.x;
        t.Body.Dimensions[1] = d.Dimensions.y;
        t.Body.Dimensions[2] = d.Dimensions.z;
        const float m = d.Mass, x = d.Dimensions.x, y = d.Dimensions.y, z = d.Dimensions.z;
        // Inertia of a solid box about its centre, with Dimensions as full edge lengths. The
        // default mass 0.02 and size 0.5 x 0.5 x 1 give 0.02 * 1.25 / 12, about 0.0021, here.
        t.Body.Inertia[0][0] = m * (y * y + z * z) / 12.0f;
        t.Body.Inertia[1][1] = m * (x * x + z * z) / 12.0f;
        t.Body.Inertia[2][2] = m * (x * x + y * y) / 12.0f;
        t.Body.Inertia[3][3] = 1.0f;
        t.Body.YawInertiaScale = d.YawInertiaScale;
        t.Key = d.Key;
        t.BreakEmitterKey = d.BreakEmitterKey;
        t.RunningEmitterKey = d.RunningEmitterKey;
        t.ChildCount = (int32_t)d.ChildKeys.size();
        for (size_t i = 0; i < d.ChildKeys.size() && i < SMOKEABLE_MAX_CHILDREN; i++)
            t.ChildKeys[i] = d.ChildKeys[i];
        t.CentreOfMass[0] = d.CentreOfMass.x;
        t.CentreOfMass[1] = d.CentreOfMass.y;
        t.CentreOfMass[2] = d.CentreOfMass.z;
        t.Lifetime = d.Lifetime;
        t.Strength = d.Strength;
        t.Restitution = d.Restitution;
        t.SurfaceHash = bStringHash(d.Surface.c_str());
        t.KindHash = bStringHash(d.Kind.c_str());
        t.Friction = d.Friction;
        t.Persistent = d.Persistent ? 1 : 0;
        w.Bytes().WriteBytes(&t, sizeof(t));
    }
    w.EndChunk();
}

void WritePropSection(ChunkWriter &w, const PropSectionDesc &section)
{
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_SECTION_PROPS);
    ByteWriter &b = w.Bytes();
    // These fields take 4 + 4 + 2 + 2 + 2 + 1 + 1 = 16 bytes, so the first instance record starts
    // on a 16-byte boundary as well.
    b.WriteU32(0);
    b.WriteU32(0);
    b.WriteI16((int16_t)section.Section);
    b.WriteI16((int16_t)section.FirstInstance);
    b.WriteI16((int16_t)section.Instances.size());
    b.WriteU8(section.Prepared ? 1 : 0);
    b.WriteU8(0);
    for (const PropInstanceDesc &d : section.Instances)
    {
        SmokeableInstance r;
        memset((void *)&r, 0, sizeof(r));
        r.TypeKey = d.TypeKey;
        r.OverrideNumber = d.OverrideNumber;
        r.ModelHash = d.ModelHash;
        for (int i = 0; i < 3; i++)
        {
            r.Min[i] = d.Min[i];
            r.Max[i] = d.Max[i];
        }
        r.Placement = d.Placement;
        b.WriteBytes(&r, sizeof(r));
    }
    w.EndChunk();
}

SceneryOverride MakeSceneryOverride(int section, int instance, uint16_t flags, uint8_t kind)
{
    SceneryOverride o;
    memset(&o, 0, sizeof(o));
    o.SectionSlot = (int16_t)section;
    o.InstanceIndex = (int16_t)instance;
    o.Flags = flags;
    // The kind is kept in the first byte of Unused6, despite that field's name.
    o.Unused6[0] = kind;
    return o;
}
