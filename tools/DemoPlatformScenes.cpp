/*
 * Builds the showroom's models as vertex-coloured meshes from short tables of radii, heights and
 * colours, and writes them as one scene. WriteDemoPlatformScene is the way in: it writes the
 * texture pack, then the solid pack with the seven models, then the light material. The geometry
 * takes nothing from the scene's name, which only names the chunks and the texture and picks the
 * light's colours. A model's string in Begin, its entry in kNames and its places in the radius and
 * height tables belong together and have to change together.
 */
#include "tools/DemoPlatformScenes.h"

#include "base/StringHash.h"
#include "render/lighting/Lighting.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoMeshBuilder.h"
#include "tools/LightDataWriter.h"
#include "tools/SolidPackWriter.h"
#include "tools/TexturePackWriter.h"

#include <cmath>
#include <cstring>
#include <string>

// A const array at namespace scope is private to its file unless declared extern, so the header's
// declaration, included above, is what lets other files link to this one.
const char *const kDemoPlatformSceneNames[7] = {"SHOWROOM",     "AUDIOSHOP01", "CARLOT01",   "CRIB01",
                                                "MEGALOSHOP01", "PAINTSHOP01", "PARTSSHOP01"};

namespace
{
const float kTurn = 6.2831853f;
// Steps in a full circle, 7.5 degrees apiece. Floor and wall share the count, so at kHallRadius
// their corners fall on the same points and no gap opens between them. The light columns depend on
// it too.
const int kSegments = 48;
// The showroom hall: the floor's radius and the wall round it.
const float kHallRadius = 26.0f, kWallHeight = 12.0f;

// A colour between two (0xAARRGGBB) at t in 0..1.
uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = (float)(a >> shift & 0xFF), cb = (float)(b >> shift & 0xFF);
        out |= (uint32_t)std::lround(ca + (cb - ca) * t) << shift;
    }
    return out;
}

bVector3 Ring(float radius, float angle, float z) { return bVector3(radius * std::cos(angle), radius * std::sin(angle), z); }

// A flat round floor facing up: rings from the centre out, each ring's colour given.
void AddRoundFloor(MeshBuilder &m, const float *radii, const uint32_t *colours, int rings, float z)
{
    const bVector3 up(0, 0, 1);
    // The parameter counts radii, not bands: the hall floor's six radii give five bands of 48
    // quads. With four vertices of its own per quad that makes 960, well within the 16-bit
    // indices.
    for (int r = 0; r + 1 < rings; r++)
        for (int k = 0; k < kSegments; k++)
        {
            const float a0 = kTurn * (float)k / kSegments, a1 = kTurn * (float)(k + 1) / kSegments;
            uint16_t v[4] = {m.Vertex(Ring(radii[r], a0, z), up, colours[r], 0, 0),
                             m.Vertex(Ring(radii[r + 1], a0, z), up, colours[r + 1], 0, 0),
                             m.Vertex(Ring(radii[r + 1], a1, z), up, colours[r + 1], 0, 0),
                             m.Vertex(Ring(radii[r], a1, z), up, colours[r], 0, 0)};
            // Counter-clockwise seen from above.
            m.Triangle(v[0], v[1], v[2]);
            // At radius 0 the corners v[0] and v[3] coincide, so in the innermost band this
            // triangle has no area and the first one alone fills the wedge.
            m.Triangle(v[0], v[2], v[3]);
        }
}

// The side of a cylinder between two heights, facing out (or in), coloured bottom to top.
void AddCylinderSide(MeshBuilder &m, float radius, float z0, float z1, uint32_t bottom, uint32_t top, bool inward)
{
    for (int k = 0; k < kSegments; k++)
    {
        const float a0 = kTurn * (float)k / kSegments, a1 = kTurn * (float)(k + 1) / kSegments;
        const float mid = (a0 + a1) * 0.5f;
        // All four corners take the normal at the segment's middle angle, so each segment counts
        // as a flat face.
        const bVector3 n(std::cos(mid) * (inward ? -1.0f : 1.0f), std::sin(mid) * (inward ? -1.0f : 1.0f), 0.0f);
        uint16_t v[4] = {m.Vertex(Ring(radius, a0, z0), n, bottom, 0, 0), m.Vertex(Ring(radius, a1, z0), n, bottom, 0, 0),
                         m.Vertex(Ring(radius, a1, z1), n, top, 0, 0), m.Vertex(Ring(radius, a0, z1), n, top, 0, 0)};
        // The corners run counter-clockwise seen from outside. A wall seen from within needs the
        // winding reversed as well as the normal, so the last two corners of both triangles swap
        // places.
        if (inward)
        {
            m.Triangle(v[0], v[2], v[1]);
            m.Triangle(v[0], v[3], v[2]);
        }
        else
        {
            m.Triangle(v[0], v[1], v[2]);
            m.Triangle(v[0], v[2], v[3]);
        }
    }
}

SolidPlatformDesc Begin(const char *name)
{
    // The hash comes from the string given here, which has to be spelled as in kNames, or the mesh
    // and its solid would go by different names.
    SolidPlatformDesc d;
    d.NameHash = bStringHash(name);
    d.VertexStride = 24;
    return d;
}

// The floor under everything: a pool of light round the carousel fading into the dark hall.
SolidPlatformDesc BuildFloor()
{
    SolidPlatformDesc d = Begin("BACKDROP_FLOOR");
    MeshBuilder m(&d);
    const float radii[6] = {0.0f, 5.0f, 8.5f, 12.0f, 18.0f, kHallRadius};
    const uint32_t colours[6] = {0xFF9CA4B4, 0xFF8C94A6, 0xFF6C7488, 0xFF4A5266, 0xFF2A3042, 0xFF161A26};
    AddRoundFloor(m, radii, colours, 6, 0.0f);
    m.Finish(0);
    return d;
}

// The hall's wall: dark at the top, lit from below, with thin light columns every 30 degrees.
SolidPlatformDesc BuildBackdrop()
{
    SolidPlatformDesc d = Begin("BACKDROP");
    {
        MeshBuilder m(&d);
        // The two bands meet at height 3 with the same colour, 0xFF2A3046, so the gradient runs on
        // without a visible seam.
        AddCylinderSide(m, kHallRadius, 0.0f, 3.0f, 0xFF3A4258, 0xFF2A3046, true);
        AddCylinderSide(m, kHallRadius, 3.0f, kWallHeight, 0xFF2A3046, 0xFF0E1018, true);
        m.Finish(0);
    }
    {
        // A second builder adds to the same model; the block above has finished the wall's builder
        // and ended its life first.
        MeshBuilder m(&d);
        for (int c = 0; c < 12; c++)
        {
            // Between the quarters, so that none stands straight behind the front disc.
            const float a = kTurn * ((float)c + 0.5f) / 12.0f, half = 0.012f;
            // Just in front of the wall, which is a 48-sided polygon and not a true circle. The
            // columns stand at 15, 45, 75 degrees and so on, which are corners of that polygon,
            // where it reaches the full 26. In the middle of a segment the wall is only about
            // 25.94 from the centre, so a column there at 25.95 would vanish behind it. Check this
            // when changing kSegments or the angles.
            const float r = kHallRadius - 0.05f;
            const bVector3 n(-std::cos(a), -std::sin(a), 0.0f);
            AddFacet(m, {Ring(r, a - half, 0.2f), Ring(r, a + half, 0.2f), Ring(r, a + half, 6.0f), Ring(r, a - half, 6.0f)}, n,
                     0xFF8090B0);
        }
        m.Finish(0);
    }
    return d;
}

// The carousel's base under the three discs (seen in the floor's reflection).
SolidPlatformDesc BuildBase()
{
    SolidPlatformDesc d = Begin("PLATFORMBASE");
    MeshBuilder m(&d);
    const float radii[3] = {0.0f, 7.0f, 8.8f};
    const uint32_t colours[3] = {0xFF30343E, 0xFF30343E, 0xFF50586A};
    // Raised 0.02 above the hall floor, as two surfaces at the same height would flicker through
    // each other. The cylinder side below closes that small step at the same radius, 8.8.
    AddRoundFloor(m, radii, colours, 3, 0.02f);
    AddCylinderSide(m, 8.8f, 0.0f, 0.02f, 0xFF50586A, 0xFF50586A, false);
    m.Finish(0);
    return d;
}

// A turntable disc: a light top with a darker rim and an amber band round its side.
SolidPlatformDesc BuildDisc(const char *name)
{
    // The three discs differ only in their names. Each is modelled about the origin, so its place
    // on the carousel is not part of the mesh.
    SolidPlatformDesc d = Begin(name);
    MeshBuilder m(&d);
    const float radii[4] = {0.0f, 2.2f, 2.6f, kDemoPlatformDiscRadius};
    const uint32_t colours[4] = {0xFFC8CCD4, 0xFFB4B8C2, 0xFF8C909C, 0xFF70747E};
    AddRoundFloor(m, radii, colours, 4, kDemoPlatformDiscHeight);
    AddCylinderSide(m, kDemoPlatformDiscRadius, 0.0f, kDemoPlatformDiscHeight, 0xFF8A5A10, 0xFFE0A030, false);
    m.Finish(0);
    return d;
}

// The lock on a locked disc: a red padlock, its body and shackle, standing on the disc.
SolidPlatformDesc BuildLock()
{
    SolidPlatformDesc d = Begin("LOCK");
    MeshBuilder m(&d);
    auto box = [&](const bVector3 &lo, const bVector3 &hi, uint32_t colour) {
        // Corner numbers are bit sums: 1 for high x, 2 for high y, 4 for high z, so c[5] is high
        // x, low y, high z. The facets below list their corners counter-clockwise seen from
        // outside. A box gets five faces and no underside.
        const bVector3 c[8] = {bVector3(lo.x, lo.y, lo.z), bVector3(hi.x, lo.y, lo.z), bVector3(lo.x, hi.y, lo.z),
                               bVector3(hi.x, hi.y, lo.z), bVector3(lo.x, lo.y, hi.z), bVector3(hi.x, lo.y, hi.z),
                               bVector3(lo.x, hi.y, hi.z), bVector3(hi.x, hi.y, hi.z)};
        AddFacet(m, {c[1], c[3], c[7], c[5]}, bVector3(1, 0, 0), colour);
        AddFacet(m, {c[2], c[0], c[4], c[6]}, bVector3(-1, 0, 0), colour);
        AddFacet(m, {c[3], c[2], c[6], c[7]}, bVector3(0, 1, 0), colour);
        AddFacet(m, {c[0], c[1], c[5], c[4]}, bVector3(0, -1, 0), colour);
        AddFacet(m, {c[4], c[5], c[7], c[6]}, bVector3(0, 0, 1), colour);
    };
    box(bVector3(-0.5f, -0.2f, 0.0f), bVector3(0.5f, 0.2f, 0.8f), 0xFFC02828);
    box(bVector3(-0.4f, -0.08f, 0.8f), bVector3(-0.25f, 0.08f, 1.4f), 0xFFB0B4BC);
    box(bVector3(0.25f, -0.08f, 0.8f), bVector3(0.4f, 0.08f, 1.4f), 0xFFB0B4BC);
    box(bVector3(-0.4f, -0.08f, 1.4f), bVector3(0.4f, 0.08f, 1.55f), 0xFFB0B4BC);
    m.Finish(0);
    return d;
}

eLightMaterial SceneLightMaterial(bool crib)
{
    // Starts from all zeros, so a field not set below stays 0. The colour loop runs over red,
    // green and blue: the crib gets 1.0, 0.92 and 0.8, the other scenes 1.0 throughout.
    eLightMaterial m = {};
    m.DiffuseMinScale = 0.6f;
    m.DiffuseMaxScale = 1.0f;
    for (int c = 0; c < 3; c++)
    {
        // The crib is lit warmer than the showroom.
        m.DiffuseColour[c] = m.DiffuseColour2[c] = crib ? (c == 0 ? 1.0f : (c == 1 ? 0.92f : 0.8f)) : 1.0f;
        m.SpecularColour[c] = m.SpecularColour2[c] = 1.0f;
        m.EnvColour[c] = m.EnvColour2[c] = crib ? 0.9f : 1.0f;
    }
    m.SpecularMinScale = 0.1f;
    m.SpecularMaxScale = 0.6f;
    m.EnvMinScale = 0.2f;
    m.EnvMaxScale = 0.7f;
    m.Shininess = 16.0f;
    m.EnvPower = 2.0f;
    m.AlphaMin = 0.5f;
    m.AlphaMax = 1.0f;
    return m;
}
} // namespace

void WriteDemoPlatformScene(ChunkWriter &w, const char *scene)
{
    // Held in a named string because the texture list below keeps only its c_str pointer, which
    // has to stay valid until the solid pack is written.
    const std::string texture = std::string("PLATFORM_") + scene;
    w.AlignNextChunk(16);
    // One plain colour is enough: the floors and cylinders give all their vertices the texture
    // coordinates 0, 0.
    WriteTexturePackChunk(w, texture.c_str(), {SolidColourTexture(texture.c_str(), 4, 0xFFFFFFFF)},
                          bStringHash(texture.c_str()));
    const char *const textures[1] = {texture.c_str()};
    // The solids keep pointers into this array, so it has to outlive the WriteSolidPackChunk call.
    // Its order is that of the three tables below.
    const SolidPlatformDesc meshes[7] = {BuildBase(),         BuildBackdrop(), BuildDisc("DISC01"), BuildDisc("DISC02"),
                                         BuildDisc("DISC03"), BuildLock(),     BuildFloor()};
    static const char *const kNames[7] = {"PLATFORMBASE", "BACKDROP", "DISC01", "DISC02", "DISC03", "LOCK", "BACKDROP_FLOOR"};
    const float radius[7] = {8.8f, kHallRadius, kDemoPlatformDiscRadius, kDemoPlatformDiscRadius, kDemoPlatformDiscRadius,
                             1.6f, kHallRadius};
    const float height[7] = {0.02f, kWallHeight, kDemoPlatformDiscHeight, kDemoPlatformDiscHeight,
                             kDemoPlatformDiscHeight, 1.55f, 0.0f};
    SolidDesc solids[7];
    for (int i = 0; i < 7; i++)
    {
        const float r = radius[i];
        // The box is square, from -r to r, and stands on the ground; the centre lies at half
        // height. The sum r + height is a simple bound that is a little generous: a disc gets 2.9
        // + 0.15 = 3.05, though its rim lies only about 2.9 from the centre.
        solids[i] = SolidDesc{kNames[i], bVector3(-r, -r, 0.0f), bVector3(r, r, height[i]),
                              bVector3(0.0f, 0.0f, height[i] * 0.5f), r + height[i]};
        solids[i].Textures = textures;
        solids[i].TextureCount = 1;
        solids[i].Platform = &meshes[i];
    }
    w.AlignNextChunk(16);
    WriteSolidPackChunk(w, scene, solids, 7);
    WriteLightMaterialChunk(w, scene, SceneLightMaterial(std::strcmp(scene, "CRIB01") == 0));
}
