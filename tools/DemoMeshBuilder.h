#pragma once
// Building the demo data's platform meshes: vertices (position, normal for the car effect's
// 36-byte vertices, colour, texture coordinates) and triangles added to a solid, one mesh at a
// time, with the mesh's box kept as it grows.
#include "base/bVector.h"
#include "tools/SolidPlatformWriter.h"

#include <cstdint>
#include <initializer_list>

struct MeshBuilder
{
    SolidPlatformDesc *Solid;
    uint32_t FirstVertex = 0;
    uint32_t FirstIndex = 0;
    float Lo[3] = {1e30f, 1e30f, 1e30f};
    float Hi[3] = {-1e30f, -1e30f, -1e30f};

    explicit MeshBuilder(SolidPlatformDesc *solid);
    // A vertex (the normal is written only into 36-byte vertices); its index.
    uint16_t Vertex(const bVector3 &p, const bVector3 &n, uint32_t colour, float u, float v);
    // Corners in order round the quad; two triangles.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
    void Triangle(uint16_t a, uint16_t b, uint16_t c);
    // Ends the mesh: its texture and light material.
    void Finish(int texture, int light = MESH_DEFAULT_LIGHT_MATERIAL);
};

// A flat polygon of three or four corners as a fan, turned to face along its outward normal,
// its texture coordinates 0.
void AddFacet(MeshBuilder &m, std::initializer_list<bVector3> corners, const bVector3 &normal, uint32_t colour);
bVector3 UnitVector(const bVector3 &v);
