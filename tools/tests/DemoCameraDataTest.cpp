// The demo car types' camera placements against their bodies: every placement whose view draws
// the car (the chase views, the high chase and the hood, which the replay's director and the chase
// view control pick) and the bumper's stand outside the body's mesh, clear of its faces; only the
// driver's seat sits inside, in the cabin (its view hides the car).
#include "tools/CarDataWriter.h"
#include "tools/DemoCameraData.h"
#include "tools/DemoCarBodies.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/tests/MeshTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

using V = MeshPoint;
using Triangle = MeshTriangle;

// The distance from a point to a triangle (its plane inside it, else its nearest edge).
float Distance(V p, const Triangle &t)
{
    auto segment = [](V p, V a, V b) {
        const V ab = Sub(b, a);
        const float f = std::clamp(Dot(Sub(p, a), ab) / std::max(Dot(ab, ab), 1e-12f), 0.0f, 1.0f);
        const V q = {a.X + ab.X * f, a.Y + ab.Y * f, a.Z + ab.Z * f};
        return std::sqrt(Dot(Sub(p, q), Sub(p, q)));
    };
    const V n = Cross(Sub(t.B, t.A), Sub(t.C, t.A));
    const float len = std::sqrt(Dot(n, n));
    if (len > 1e-9f)
    {
        const bool inside = Dot(Cross(Sub(t.B, t.A), Sub(p, t.A)), n) >= 0 && Dot(Cross(Sub(t.C, t.B), Sub(p, t.B)), n) >= 0 &&
                            Dot(Cross(Sub(t.A, t.C), Sub(p, t.C)), n) >= 0;
        if (inside) return std::fabs(Dot(Sub(p, t.A), n)) / len;
    }
    return std::min({segment(p, t.A, t.B), segment(p, t.B, t.C), segment(p, t.C, t.A)});
}

// Whether a point lies inside the body: a ray about along +x from it crosses the faces an odd number
// of times (the bodies are open only underneath, which a near-level ray never meets; the ray leans
// a little so that it misses the edges between a face's triangles).
bool Inside(V p, const std::vector<Triangle> &triangles)
{
    int crossings = 0;
    for (const Triangle &t : triangles)
        if (RayMeets(p, {1.0f, 0.0131f, 0.0077f}, t, 0.0f)) crossings++;
    return crossings % 2 == 1;
}

} // namespace

TEST(DemoCameraData, TheViewsThatShowTheCarLookFromOutsideItsBody)
{
    const struct
    {
        const char *Name;
        int Index;
        SolidPlatformDesc Body;
    } kTypes[] = {{"COUPE", 0, BuildDemoBodyMesh(*FindDemoBodyShape("COUPE"), 0)},
                  {"HATCH", 1, BuildDemoBodyMesh(*FindDemoBodyShape("HATCH"), 0)},
                  {"MUSCLE", 2, BuildDemoBodyMesh(*FindDemoBodyShape("MUSCLE"), 0)},
                  {"TRAFFIC_SEDAN", 0, BuildDemoBodyMesh(*FindDemoBodyShape("TRAFFIC_SEDAN"), 0)},
                  {"TRAFFIC_VAN", 0, BuildDemoBodyMesh(*FindDemoBodyShape("TRAFFIC_VAN"), 0)},
                  {"TRAFFIC_PICKUP", 0, BuildDemoBodyMesh(*FindDemoBodyShape("TRAFFIC_PICKUP"), 0)}};
    for (const auto &type : kTypes)
    {
        SCOPED_TRACE(type.Name);
        CarTypeDesc d;
        AddDemoCameraTable(&d, type.Index, type.Body);
        const std::vector<Triangle> triangles = MeshTriangles(type.Body);
        ASSERT_FALSE(triangles.empty());
        int seat = 0;
        for (const std::vector<CarTypeDesc::Camera> *table : {&d.Cameras, &d.SplitCameras})
            for (const CarTypeDesc::Camera &c : *table)
            {
                SCOPED_TRACE(c.Type);
                const V eye = {c.Forward, c.Side, c.Height};
                if (c.Type == 3)
                {
                    EXPECT_TRUE(Inside(eye, triangles)) << "the driver's seat is in the cabin";
                    seat++;
                    continue;
                }
                EXPECT_FALSE(Inside(eye, triangles)) << c.Forward << " " << c.Side << " " << c.Height;
                float nearest = 1e30f;
                for (const Triangle &t : triangles) nearest = std::min(nearest, Distance(eye, t));
                EXPECT_GE(nearest, 0.15f) << "clear of the body's faces";
            }
        EXPECT_EQ(seat, 1);
    }
}

TEST(DemoCameraData, TheInsideTestTellsACabinFromTheAirAboveIt)
{
    // The check above refuses a placement inside the body: a point in the cabin is inside, one
    // over the roof or ahead of the nose is not.
    const std::vector<Triangle> triangles = MeshTriangles(BuildDemoBodyMesh(*FindDemoBodyShape("COUPE"), 0));
    EXPECT_TRUE(Inside({0.0f, 0.0f, 1.1f}, triangles));
    EXPECT_TRUE(Inside({0.5f, 0.3f, 0.5f}, triangles)); // the lower body between the wheel arches
    EXPECT_FALSE(Inside({0.0f, 0.0f, 1.6f}, triangles));
    EXPECT_FALSE(Inside({2.4f, 0.0f, 0.5f}, triangles));
}
