/*
 * Appends vertices and indices to a solid and records each run of them as a mesh. A builder notes
 * where the solid's buffers end when it is made, grows a bounding box with every vertex, and turns
 * both into a mesh entry in Finish. Meshes must therefore be built one after another, each with a
 * new builder, since Finish resets nothing.
 */
#include "tools/DemoMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

MeshBuilder::MeshBuilder(SolidPlatformDesc *solid) : Solid(solid)
{
    FirstVertex = (uint32_t)(solid->Vertices.size() / solid->VertexStride);
    FirstIndex = (uint32_t)solid->Indices.size();
}

// The index counts from the solid's first vertex, not the mesh's, and is cut to 16 bits, so a
// solid must stay within 65536 vertices.
uint16_t MeshBuilder::Vertex(const bVector3 &p, const bVector3 &n, uint32_t colour, float u, float v)
{
    const uint32_t index = (uint32_t)(Solid->Vertices.size() / Solid->VertexStride);
    std::vector<uint8_t> bytes(Solid->VertexStride, 0);
    float position[3] = {p.x, p.y, p.z};
    size_t at = 0;
    std::memcpy(bytes.data(), position, 12);
    at = 12;
    // A 36-byte vertex is 12 + 12 + 4 + 8; without the normal it takes 24, the least stride that
    // fits.
    if (Solid->VertexStride == 36)
    {
        const float normal[3] = {n.x, n.y, n.z};
        std::memcpy(bytes.data() + at, normal, 12);
        at += 12;
    }
    std::memcpy(bytes.data() + at, &colour, 4);
    const float uv[2] = {u, v};
    std::memcpy(bytes.data() + at + 4, uv, 8);
    Solid->Vertices.insert(Solid->Vertices.end(), bytes.begin(), bytes.end());
    for (int a = 0; a < 3; a++)
    {
        Lo[a] = std::min(Lo[a], position[a]);
        Hi[a] = std::max(Hi[a], position[a]);
    }
    return (uint16_t)index;
}

void MeshBuilder::Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    for (uint16_t i : {a, b, c, a, c, d}) Solid->Indices.push_back(i);
}

void MeshBuilder::Triangle(uint16_t a, uint16_t b, uint16_t c)
{
    for (uint16_t i : {a, b, c}) Solid->Indices.push_back(i);
}

void MeshBuilder::Finish(int texture, int light)
{
    const uint32_t vertices = (uint32_t)(Solid->Vertices.size() / Solid->VertexStride) - FirstVertex;
    const uint32_t indices = (uint32_t)Solid->Indices.size() - FirstIndex;
    Solid->Meshes.push_back(MakeSolidMesh(Lo, Hi, texture, light, FirstIndex, indices, FirstVertex, vertices));
}

void AddFacet(MeshBuilder &m, std::initializer_list<bVector3> corners, const bVector3 &normal, uint32_t colour)
{
    const bVector3 *c = corners.begin();
    const bVector3 e1 = c[1] - c[0], e2 = c[2] - c[0];
    const bVector3 turn(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    // The corners' own turn is compared with the wanted normal. Corners (0,0,0), (1,0,0), (0,1,0)
    // turn towards +z; with a normal of -z the product is -1 and they are added backwards.
    const bool reversed = turn.x * normal.x + turn.y * normal.y + turn.z * normal.z < 0.0f;
    // Room for four corners at most, and the edges above read three, so only three or four may be
    // passed.
    uint16_t v[4];
    const int n = (int)corners.size();
    for (int k = 0; k < n; k++) v[k] = m.Vertex(c[reversed ? n - 1 - k : k], normal, colour, 0.0f, 0.0f);
    for (int k = 1; k + 1 < n; k++) m.Triangle(v[0], v[k], v[k + 1]);
}

bVector3 UnitVector(const bVector3 &v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    return l > 0.0f ? bVector3(v.x / l, v.y / l, v.z / l) : v;
}
