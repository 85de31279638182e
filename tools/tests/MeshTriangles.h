// The triangles of a generated mesh, for the data tools' tests that check meshes by geometry: a
// point type with its few operations, and whether a ray meets a triangle.
#pragma once

#include "tools/SolidPlatformWriter.h"

#include <vector>

struct MeshPoint
{
    float X, Y, Z;
};
MeshPoint Sub(MeshPoint a, MeshPoint b);
float Dot(MeshPoint a, MeshPoint b);
MeshPoint Cross(MeshPoint a, MeshPoint b);

struct MeshTriangle
{
    MeshPoint A, B, C;
};

// The mesh's triangles, each from three indices into its vertices (the position leads each vertex);
// an index past the vertices fails the test.
std::vector<MeshTriangle> MeshTriangles(const SolidPlatformDesc &mesh);

// Whether the ray from p along d (beyond p) meets the triangle; slack widens the triangle's edges
// by that fraction of them, so that a ray through a shared edge meets one of its two triangles.
bool RayMeets(MeshPoint p, MeshPoint d, const MeshTriangle &t, float slack);
