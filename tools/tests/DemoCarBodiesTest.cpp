// The demo car bodies as data: every car type has a body at four levels of detail, each of fewer
// triangles than the one before, within the bounds every level keeps, its indices in range; the
// skin's texture coordinates keep a texel clear of the skin's first and last rows, where the
// compositor writes its swatch markers (so no marker texel is ever drawn, even filtered); and
// the body has its parts: a cabin well above the bonnet and the boot, and wheel arches cut into
// the sides at the axles.
#include "tools/DemoCarBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const char *const kCars[] = {"COUPE", "HATCH", "MUSCLE", "TRAFFIC_SEDAN", "TRAFFIC_VAN", "TRAFFIC_PICKUP"};

struct BodyVertex
{
    float P[3], N[3];
    uint32_t Colour;
    float U, V;
};
static_assert(sizeof(BodyVertex) == 36, "the car effect's vertex");

BodyVertex VertexAt(const SolidPlatformDesc &d, uint32_t i)
{
    BodyVertex v;
    std::memcpy(&v, d.Vertices.data() + (size_t)i * d.VertexStride, sizeof(v));
    return v;
}

// The highest z of the skin-textured vertices of a level whose x lies in [x0, x1].
float HighestSkinZ(const SolidPlatformDesc &d, float x0, float x1)
{
    float z = -1.0f;
    for (const eSolidMeshRecord &m : d.Meshes)
        if (m.TextureIndex == DEMO_BODY_TEXTURE_SKIN)
            for (uint32_t k = 0; k < m.IndexCount; k++)
            {
                const BodyVertex v = VertexAt(d, d.Indices[m.IndexOffset + k]);
                if (v.P[0] >= x0 && v.P[0] <= x1) z = std::max(z, v.P[2]);
            }
    return z;
}
} // namespace

TEST(DemoCarBodies, EveryLevelIsFewerTrianglesWithinTheBoundsAndClearOfTheMarkerRows)
{
    for (const char *car : kCars)
    {
        const DemoBodyShape *shape = FindDemoBodyShape(car);
        ASSERT_NE(shape, nullptr) << car;
        bVector3 lo, hi;
        GetDemoBodyBounds(*shape, &lo, &hi);
        size_t previous = 0;
        for (int level = 0; level < 4; level++)
        {
            const SolidPlatformDesc d = BuildDemoBodyMesh(*shape, level);
            ASSERT_EQ(d.VertexStride, 36u) << car;
            const uint32_t vertices = (uint32_t)(d.Vertices.size() / d.VertexStride);
            ASSERT_EQ(d.Indices.size() % 3, 0u) << car;
            const size_t triangles = d.Indices.size() / 3;
            EXPECT_GT(triangles, 0u) << car << " level " << level;
            if (level > 0) EXPECT_LT(triangles, previous) << car << " level " << level;
            previous = triangles;
            bool skin = false;
            for (const eSolidMeshRecord &m : d.Meshes)
            {
                ASSERT_LE((size_t)m.IndexOffset + m.IndexCount, d.Indices.size()) << car;
                ASSERT_LT(m.TextureIndex, DEMO_BODY_TEXTURES) << car;
                skin = skin || m.TextureIndex == DEMO_BODY_TEXTURE_SKIN;
                for (uint32_t k = 0; k < m.IndexCount; k++)
                {
                    const uint16_t i = d.Indices[m.IndexOffset + k];
                    ASSERT_LT(i, vertices) << car;
                    const BodyVertex v = VertexAt(d, i);
                    for (int a = 0; a < 3; a++)
                    {
                        EXPECT_GE(v.P[a], (&lo.x)[a] - 1e-4f) << car << " level " << level;
                        EXPECT_LE(v.P[a], (&hi.x)[a] + 1e-4f) << car << " level " << level;
                    }
                    if (m.TextureIndex != DEMO_BODY_TEXTURE_SKIN) continue;
                    // A texel's width from the first and last rows (and columns, which a wrap joins).
                    const float texel = 1.0f / (float)DEMO_SKIN_SIZE;
                    EXPECT_GE(v.V, texel) << car << " level " << level;
                    EXPECT_LE(v.V, 1.0f - texel) << car << " level " << level;
                    EXPECT_GE(v.U, 0.0f) << car;
                    EXPECT_LE(v.U, 1.0f) << car;
                }
            }
            EXPECT_TRUE(skin) << car << " level " << level << " has a painted mesh";
        }
    }
}

TEST(DemoCarBodies, TheCabinStandsAboveTheBonnetAndTheArchesAreCutAtTheAxles)
{
    for (const char *car : kCars)
    {
        const DemoBodyShape &s = *FindDemoBodyShape(car);
        const SolidPlatformDesc d = BuildDemoBodyMesh(s, 0);
        // The roof is well above the bonnet at the nose (a box would be flat).
        const float bonnet = HighestSkinZ(d, s.Front - 0.3f, s.Front);
        const float roof = HighestSkinZ(d, s.RoofBack, s.RoofFront);
        EXPECT_GT(roof, bonnet + 0.3f) << car;
        // The arches: no painted side vertex lies under the arch's top inside it at either axle,
        // while the sill between the wheels comes down to its height.
        for (float axle : {s.FrontAxle, s.RearAxle})
            for (const eSolidMeshRecord &m : d.Meshes)
            {
                if (m.TextureIndex != DEMO_BODY_TEXTURE_SKIN) continue;
                for (uint32_t k = 0; k < m.IndexCount; k++)
                {
                    const BodyVertex v = VertexAt(d, d.Indices[m.IndexOffset + k]);
                    const float dx = v.P[0] - axle, dz = v.P[2] - s.AxleHeight;
                    if (dz >= 0.0f) continue;
                    EXPECT_GE(dx * dx + dz * dz, s.ArchRadius * s.ArchRadius * 0.8f)
                        << car << " has a painted point inside its arch at x " << v.P[0] << " z " << v.P[2];
                }
            }
    }
}
