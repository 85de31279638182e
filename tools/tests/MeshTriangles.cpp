/*
 * Turns a generated mesh into plain corner triples and tests rays against them. MeshTriangles
 * reads the index list three at a time, and RayMeets intersects one resulting triangle using Sub,
 * Dot and Cross.
 */
#include "tools/tests/MeshTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

MeshPoint Sub(MeshPoint a, MeshPoint b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
float Dot(MeshPoint a, MeshPoint b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
MeshPoint Cross(MeshPoint a, MeshPoint b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }

std::vector<MeshTriangle> MeshTriangles(const SolidPlatformDesc &mesh)
{
    auto at = [&](uint16_t i) {
        MeshPoint v;
        std::memcpy(&v, mesh.Vertices.data() + (size_t)i * mesh.VertexStride, sizeof(v));
        return v;
    };
    std::vector<MeshTriangle> t;
    for (size_t i = 0; i + 2 < mesh.Indices.size(); i += 3)
    {
        // Checking the largest index covers all three corners. With a stride of 24 and 48 bytes of
        // vertices, index 1 ends at 24 + 12 = 36 and passes, while index 2 ends at 60 and fails.
        const size_t last = std::max({mesh.Indices[i], mesh.Indices[i + 1], mesh.Indices[i + 2]});
        if (last * mesh.VertexStride + sizeof(MeshPoint) > mesh.Vertices.size())
        {
            ADD_FAILURE() << "triangle " << i / 3 << " indexes past the mesh's vertices";
            continue;
        }
        t.push_back({at(mesh.Indices[i]), at(mesh.Indices[i + 1]), at(mesh.Indices[i + 2])});
    }
    return t;
}

bool RayMeets(MeshPoint p, MeshPoint d, const MeshTriangle &t, float slack)
{
    // Moller-Trumbore: p + s d = A + u (B - A) + v (C - A).
    const MeshPoint e1 = Sub(t.B, t.A), e2 = Sub(t.C, t.A), h = Cross(d, e2);
    const float det = Dot(e1, h);
    // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
    // has no area, so dividing by it would be meaningless.
    if (std::fabs(det) < 1e-9f) return false;
    const MeshPoint s = Sub(p, t.A);
    const float u = Dot(s, h) / det;
    const MeshPoint q = Cross(s, e1);
    const float v = Dot(d, q) / det;
    if (u < -slack || v < -slack || u + v > 1.0f + slack) return false;
    return Dot(e2, q) / det > 0.0f;
}
