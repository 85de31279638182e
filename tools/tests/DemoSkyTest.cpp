// The demo sky: its dome closes round the camera (every direction, straight down included, meets
// one of its faces, so nothing beyond the course shows the empty screen), and each time of day's
// colour runs smoothly with the elevation from the nadir through the horizon and across the seam of
// the sky and cap textures to the zenith.
#include "tools/DemoSceneMeshes.h"
#include "tools/DemoWeatherData.h"
#include "tools/tests/MeshTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Whether a ray from the origin meets a triangle of the mesh.
bool Hits(const SolidPlatformDesc &mesh, MeshPoint d)
{
    for (const MeshTriangle &t : MeshTriangles(mesh))
        if (RayMeets({0, 0, 0}, d, t, 1e-5f)) return true;
    return false;
}

const TextureDesc &Named(const std::vector<TextureDesc> &textures, const char *name)
{
    for (const TextureDesc &t : textures)
        if (std::strcmp(t.Name, name) == 0) return t;
    static TextureDesc none;
    ADD_FAILURE() << "no texture " << name;
    return none;
}

// A texture's colour down its rows at v, filtered between rows; channels as floats.
void Sample(const TextureDesc &t, float v, float out[3])
{
    const float row = std::fmin(std::fmax(v * (float)t.Height - 0.5f, 0.0f), (float)(t.Height - 1));
    const int r0 = (int)row, r1 = std::min(r0 + 1, t.Height - 1);
    const float f = row - (float)r0;
    for (int c = 0; c < 3; c++)
    {
        const int shift = 16 - 8 * c;
        const float a = (float)((t.Texels[(size_t)r0 * t.Width] >> shift) & 0xFF);
        const float b = (float)((t.Texels[(size_t)r1 * t.Width] >> shift) & 0xFF);
        out[c] = a + (b - a) * f;
    }
}

} // namespace

TEST(DemoSky, TheDomeClosesRoundTheCamera)
{
    const SolidPlatformDesc dome = BuildDemoSkyDomeMesh(1u, 1900.0f);
    for (float e = -89.5f; e <= 89.5f; e += 2.5f)
        for (float a = 0.0f; a < 360.0f; a += 7.0f)
        {
            const float er = e * 0.017453292f, ar = a * 0.017453292f;
            EXPECT_TRUE(Hits(dome, {std::cos(er) * std::cos(ar), std::cos(er) * std::sin(ar), std::sin(er)}))
                << "elevation " << e << " azimuth " << a;
        }
    EXPECT_TRUE(Hits(dome, {0, 0, -1})) << "straight down";
    EXPECT_TRUE(Hits(dome, {0, 0, 1})) << "straight up";
}

TEST(DemoSky, EachSkysColourRunsSmoothlyFromTheNadirToTheZenith)
{
    std::vector<TextureDesc> textures;
    AppendDemoWeatherTextures(&textures);
    for (const char *time : {"SUNRISE", "NIGHT", "SUNSET"})
    {
        SCOPED_TRACE(time);
        const std::string sky = std::string("SKY_") + time + "_A", cap = sky + "_CAP";
        const TextureDesc &s = Named(textures, sky.c_str()), &c = Named(textures, cap.c_str());
        float previous[3];
        Sample(s, DemoSkyDomeV(-90.0f, false), previous);
        float horizon[3] = {0, 0, 0}, zenith[3];
        for (float e = -89.75f; e <= 90.0f; e += 0.25f)
        {
            float now[3];
            if (e >= DEMO_SKY_CAP_ELEVATION)
                Sample(c, DemoSkyDomeV(e, true), now);
            else
                Sample(s, DemoSkyDomeV(e, false), now);
            // At most 3 levels a quarter degree anywhere (the haze below the horizon changes fastest):
            // no edge a player would see.
            for (int k = 0; k < 3; k++) EXPECT_LE(std::fabs(now[k] - previous[k]), 3.0f) << e << " degrees, channel " << k;
            std::memcpy(previous, now, sizeof(now));
            if (std::fabs(e) < 0.1f) std::memcpy(horizon, now, sizeof(now));
        }
        std::memcpy(zenith, previous, sizeof(zenith));
        // A gradient, not one colour: the horizon is lighter than the zenith.
        EXPECT_GT(horizon[0] + horizon[1] + horizon[2], zenith[0] + zenith[1] + zenith[2] + 60.0f);
    }
}
