#include "tools/DemoSceneMeshes.h"

#include "base/StringHash.h"
#include "render/engine/eMatrices.h"
#include "tools/DemoCarBodies.h"
#include "tools/DemoMeshBuilder.h"
#include "tools/DemoTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

const char *const DemoCourseTextureNames[3] = {"DEMO_ROAD", "DEMO_VERGE", "DEMO_WALL"};
const char *const DemoCourseSolidName = "DEMO_COURSE";

namespace
{

const float kCourseStep = 10.0f;

bVector3 CoursePoint(float distance, float lateral, float height)
{
    const bVector2 p = GetDemoTrackPoint(distance, lateral);
    return bVector3(p.x, p.y, height);
}

// A band of the course between two laterals (or a wall: one lateral, two heights), all the way round.
void AddBand(SolidPlatformDesc *solid, float lateral0, float lateral1, float height0, float height1, int texture,
             const bVector3 &normal)
{
    MeshBuilder m(solid);
    const int steps = (int)(DEMO_TRACK_LENGTH / kCourseStep);
    uint16_t previous[2] = {0, 0};
    for (int i = 0; i <= steps; i++)
    {
        const float s = (float)(i % steps) * kCourseStep;
        const float v = (float)i;
        const uint16_t a = m.Vertex(CoursePoint(s, lateral0, height0), normal, 0xFFFFFFFFu, 0.0f, v);
        const uint16_t b = m.Vertex(CoursePoint(s, lateral1, height1), normal, 0xFFFFFFFFu, 1.0f, v);
        if (i > 0) m.Quad(previous[0], a, b, previous[1]);
        previous[0] = a;
        previous[1] = b;
    }
    m.Finish(texture);
}

// The five visible faces of a box (no bottom): sides on one texture, the top on another.
void AddBox(SolidPlatformDesc *solid, const bVector3 &lo, const bVector3 &hi, uint32_t colour, int sideTexture,
            int topTexture, int light = MESH_DEFAULT_LIGHT_MATERIAL)
{
    struct Face
    {
        bVector3 Normal;
        int Corners[4]; // bit 0 x, bit 1 y, bit 2 z of hi
    };
    static const Face kSides[4] = {{bVector3(1, 0, 0), {1, 3, 7, 5}},
                                   {bVector3(-1, 0, 0), {2, 0, 4, 6}},
                                   {bVector3(0, 1, 0), {3, 2, 6, 7}},
                                   {bVector3(0, -1, 0), {0, 1, 5, 4}}};
    static const Face kTop = {bVector3(0, 0, 1), {4, 5, 7, 6}};
    auto corner = [&](int bits) {
        return bVector3(bits & 1 ? hi.x : lo.x, bits & 2 ? hi.y : lo.y, bits & 4 ? hi.z : lo.z);
    };
    auto face = [&](MeshBuilder &m, const Face &f) {
        static const float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        uint16_t v[4];
        for (int k = 0; k < 4; k++) v[k] = m.Vertex(corner(f.Corners[k]), f.Normal, colour, kUv[k][0], kUv[k][1]);
        m.Quad(v[0], v[1], v[2], v[3]);
    };
    {
        MeshBuilder sides(solid);
        for (const Face &f : kSides) face(sides, f);
        if (sideTexture == topTexture) face(sides, kTop);
        sides.Finish(sideTexture, light);
    }
    if (sideTexture != topTexture)
    {
        MeshBuilder top(solid);
        face(top, kTop);
        top.Finish(topTexture, light);
    }
}

// Texels of a square texture from a function of (x, y).
template <typename F> TextureDesc PatternTexture(const char *name, int size, F texel)
{
    TextureDesc t;
    t.Name = name;
    t.Width = size;
    t.Height = size;
    t.Format = 32;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) t.Texels.push_back(texel(x, y));
    return t;
}

} // namespace

SolidPlatformDesc BuildDemoCourseMesh()
{
    SolidPlatformDesc d;
    d.NameHash = bStringHash("DEMO_COURSE");
    d.VertexStride = 24;
    const bVector3 up(0, 0, 1);
    AddBand(&d, DEMO_ROAD_HALF_WIDTH, -DEMO_ROAD_HALF_WIDTH, 0.0f, 0.0f, 0, up);
    AddBand(&d, DEMO_VERGE_HALF_WIDTH, DEMO_ROAD_HALF_WIDTH, 0.0f, 0.0f, 1, up);
    AddBand(&d, -DEMO_ROAD_HALF_WIDTH, -DEMO_VERGE_HALF_WIDTH, 0.0f, 0.0f, 1, up);
    AddBand(&d, DEMO_VERGE_HALF_WIDTH, DEMO_VERGE_HALF_WIDTH, DEMO_WALL_HEIGHT, 0.0f, 2, up);
    AddBand(&d, -DEMO_VERGE_HALF_WIDTH, -DEMO_VERGE_HALF_WIDTH, 0.0f, DEMO_WALL_HEIGHT, 2, up);
    return d;
}

SolidPlatformDesc BuildDemoBoxMesh(const char *name, float halfX, float halfY, float height, uint32_t colour)
{
    SolidPlatformDesc d;
    d.NameHash = bStringHash(name);
    d.VertexStride = 24;
    AddBox(&d, bVector3(-halfX, -halfY, 0.0f), bVector3(halfX, halfY, height), colour, 0, 1);
    return d;
}

SolidPlatformDesc BuildDemoStartLineMesh(const char *name)
{
    SolidPlatformDesc d;
    d.NameHash = bStringHash(name);
    d.VertexStride = 24;
    AddBox(&d, bVector3(-0.4f, -DEMO_ROAD_HALF_WIDTH, 0.0f), bVector3(0.4f, DEMO_ROAD_HALF_WIDTH, 0.02f), 0xFFFFFFFFu, 1, 1);
    return d;
}

SolidPlatformDesc BuildDemoGantryMesh(const char *name)
{
    SolidPlatformDesc d;
    d.NameHash = bStringHash(name);
    d.VertexStride = 24;
    const float post = 0.25f, top = DEMO_GANTRY_HEIGHT;
    for (float y : {-DEMO_GANTRY_POST, DEMO_GANTRY_POST})
        AddBox(&d, bVector3(-post, y - post, 0.0f), bVector3(post, y + post, top), 0xFFFFFFFFu, 0, 0);
    AddBox(&d, bVector3(-0.3f, -DEMO_GANTRY_POST - post, top - 0.8f), bVector3(0.3f, DEMO_GANTRY_POST + post, top),
           0xFFFFFFFFu, 0, 0);
    AddBox(&d, bVector3(-0.05f, -DEMO_GANTRY_POST + post, top - 1.9f), bVector3(0.05f, DEMO_GANTRY_POST - post, top - 0.8f),
           0xFFFFFFFFu, 1, 1);
    return d;
}

// The dome's rings, in degrees above the horizon: the sky's close together near the horizon where
// the gradient changes most, on down to the nadir (the ground beyond the course), and the cap's
// from the seam to the zenith.
static const float kSkyWallRings[] = {-90.0f, -70.0f, -50.0f, -35.0f, -22.0f, -12.0f, -6.0f, -3.0f, -1.0f, 0.0f,
                                      3.0f,   6.0f,   10.0f,  15.0f,  21.0f,  28.0f,  36.0f, 45.0f, 52.0f, DEMO_SKY_CAP_ELEVATION};
static const float kSkyCapRings[] = {DEMO_SKY_CAP_ELEVATION, 67.0f, 74.0f, 81.0f, 90.0f};
static const int kSkySegments = 32;

float DemoSkyDomeT(float elevation, bool cap)
{
    float t;
    if (cap)
        t = (90.0f - elevation) / (90.0f - DEMO_SKY_CAP_ELEVATION);
    else if (elevation >= 0.0f)
        t = (DEMO_SKY_CAP_ELEVATION - elevation) / DEMO_SKY_CAP_ELEVATION * DEMO_SKY_HORIZON_SHARE;
    else
        t = DEMO_SKY_HORIZON_SHARE - elevation / 90.0f * (1.0f - DEMO_SKY_HORIZON_SHARE);
    return std::fmin(std::fmax(t, 0.0f), 1.0f);
}

float DemoSkyDomeV(float elevation, bool cap)
{
    // Texel centres only: the first row's centre at the top of the range, the last's at its bottom.
    const float rows = (float)(cap ? DEMO_SKY_CAP_TEXTURE_HEIGHT : DEMO_SKY_TEXTURE_HEIGHT);
    return (0.5f + DemoSkyDomeT(elevation, cap) * (rows - 1.0f)) / rows;
}

SolidPlatformDesc BuildDemoSkyDomeMesh(uint32_t hash, float radius)
{
    SolidPlatformDesc d;
    d.NameHash = hash;
    d.VertexStride = 24;
    auto band = [&](const float *rings, int count, bool cap) {
        MeshBuilder m(&d);
        std::vector<uint16_t> previous;
        for (int r = 0; r < count; r++)
        {
            const float e = rings[r] * 0.017453292f;
            std::vector<uint16_t> row;
            for (int j = 0; j <= kSkySegments; j++)
            {
                const float a = (float)j / kSkySegments * 6.2831853f;
                const bVector3 p(radius * std::cos(e) * std::cos(a), radius * std::cos(e) * std::sin(a), radius * std::sin(e));
                const bVector3 n(-p.x / radius, -p.y / radius, -p.z / radius);
                row.push_back(m.Vertex(p, n, 0xFFFFFFFFu, (float)j / kSkySegments, DemoSkyDomeV(rings[r], cap)));
            }
            if (r > 0)
                for (int j = 0; j < kSkySegments; j++) m.Quad(previous[j], previous[j + 1], row[j + 1], row[j]);
            previous = row;
        }
        m.Finish(cap ? 1 : 0);
    };
    band(kSkyWallRings, (int)(sizeof(kSkyWallRings) / sizeof(kSkyWallRings[0])), false);
    band(kSkyCapRings, (int)(sizeof(kSkyCapRings) / sizeof(kSkyCapRings[0])), true);
    // Seen from inside: every triangle turned round.
    for (size_t i = 0; i + 2 < d.Indices.size(); i += 3) std::swap(d.Indices[i + 1], d.Indices[i + 2]);
    return d;
}

float DemoRimRadius(int rimSize) { return (float)rimSize * 0.0127f; }

float DemoTyreRadius(int rimSize) { return DemoRimRadius(rimSize) + DEMO_TYRE_SIDEWALL; }

float DemoWheelModelWidth(int rimSize, int rimLevel)
{
    // The car draw stretches a wheel across by the car's wheel radius over 0.184 once the rim is
    // upgraded (level 1 and up); such a wheel is modelled narrower by its own tyre radius over
    // 0.184, so that it is drawn about the tyre width wide on a car of that wheel radius.
    return rimLevel >= 1 ? DEMO_TYRE_WIDTH * 0.184f / DemoTyreRadius(rimSize) : DEMO_TYRE_WIDTH;
}

namespace
{
// A point of the wheel at an angle round the axle, a radius out and a place across (model space:
// the axle along y, x forward, z up).
// A point of a wheel's ring, angle 0 at the bottom, so that every level's wheel, however coarse,
// stands on the ground its bounds give.
bVector3 WheelPoint(float angle, float radius, float y)
{
    return bVector3(radius * std::sin(angle), y, -radius * std::cos(angle));
}

// A flat ring across the axle between two radii, facing along y by the normal's sign.
void AddWheelRing(MeshBuilder &m, int segments, float inner, float outer, float y, float facing, uint32_t colour)
{
    const float step = 6.2831853f / (float)segments;
    for (int k = 0; k < segments; k++)
    {
        const float a0 = step * (float)k, a1 = step * (float)(k + 1);
        const bVector3 n(0, facing, 0);
        if (inner <= 0.0f)
        {
            AddFacet(m, {bVector3(0, y, 0), WheelPoint(a0, outer, y), WheelPoint(a1, outer, y)}, n, colour);
            continue;
        }
        AddFacet(m, {WheelPoint(a0, inner, y), WheelPoint(a0, outer, y), WheelPoint(a1, outer, y), WheelPoint(a1, inner, y)},
                 n, colour);
    }
}
} // namespace

SolidPlatformDesc BuildDemoWheelMesh(int rimSize, int rimLevel, int level)
{
    SolidPlatformDesc d;
    d.SolidFlags = SOLID_PLATFORM_FLAG_CAR;
    d.VertexStride = 36;
    static const int kSegments[3] = {16, 10, 6};
    const int segments = kSegments[level < 0 ? 0 : (level > 2 ? 2 : level)];
    const float rim = DemoRimRadius(rimSize), tyre = DemoTyreRadius(rimSize);
    const float width = DemoWheelModelWidth(rimSize, rimLevel);
    const float step = 6.2831853f / (float)segments;
    // The tyre: its tread, the outer wall round the rim and the inner wall closing the back.
    {
        MeshBuilder m(&d);
        for (int k = 0; k < segments; k++)
        {
            const float a0 = step * (float)k, a1 = step * (float)(k + 1), mid = (a0 + a1) * 0.5f;
            AddFacet(m, {WheelPoint(a0, tyre, 0.0f), WheelPoint(a1, tyre, 0.0f), WheelPoint(a1, tyre, width), WheelPoint(a0, tyre, width)},
                     bVector3(std::sin(mid), 0, -std::cos(mid)), DEMO_TYRE_COLOUR);
        }
        AddWheelRing(m, segments, rim, tyre, 0.0f, -1.0f, DEMO_TYRE_COLOUR);
        AddWheelRing(m, segments, 0.0f, tyre, width, 1.0f, DEMO_TYRE_COLOUR);
        m.Finish(0, MESH_DEFAULT_LIGHT_MATERIAL);
    }
    // The rim face, set a little into the wheel: at the finest level a lip, a hub and five spokes
    // with the brake seen between them; coarser levels a plain disc.
    {
        MeshBuilder m(&d);
        const float y = 0.1f * width;
        const bVector3 out(0, -1, 0);
        if (level <= 0)
        {
            AddWheelRing(m, segments, 0.85f * rim, rim, y, -1.0f, DEMO_RIM_COLOUR);
            AddWheelRing(m, segments, 0.0f, 0.25f * rim, y, -1.0f, DEMO_RIM_COLOUR);
            const float half = 0.09f;
            for (int spoke = 0; spoke < 5; spoke++)
            {
                const float a = 6.2831853f * (float)spoke / 5.0f + 1.5707963f;
                AddFacet(m, {WheelPoint(a - half, 0.25f * rim, y), WheelPoint(a - half * 0.35f, 0.85f * rim, y),
                             WheelPoint(a + half * 0.35f, 0.85f * rim, y), WheelPoint(a + half, 0.25f * rim, y)},
                         out, DEMO_RIM_COLOUR);
            }
        }
        else
            AddWheelRing(m, segments, 0.0f, rim, y, -1.0f, DEMO_RIM_COLOUR);
        m.Finish(0, 0);
    }
    return d;
}

SolidPlatformDesc BuildDemoCaliperMesh()
{
    SolidPlatformDesc d;
    d.SolidFlags = SOLID_PLATFORM_FLAG_CAR;
    d.VertexStride = 36;
    AddBox(&d, bVector3(DEMO_CALIPER_MIN[0], DEMO_CALIPER_MIN[1], DEMO_CALIPER_MIN[2]),
           bVector3(DEMO_CALIPER_MAX[0], DEMO_CALIPER_MAX[1], DEMO_CALIPER_MAX[2]), DEMO_CALIPER_COLOUR, 0, 0, 0);
    return d;
}

bMatrix4 DemoTrackPlacement(float distance, float lateral)
{
    const bVector2 p = GetDemoTrackPoint(distance, lateral);
    const bVector2 d = GetDemoTrackDirection(distance);
    const float a = std::atan2(d.y, d.x);
    bMatrix4 m;
    bIdentity(&m);
    m.v0 = bVector4(std::cos(a), std::sin(a), 0, 0);
    m.v1 = bVector4(-std::sin(a), std::cos(a), 0, 0);
    m.v3 = bVector4(p.x, p.y, 0, 1);
    return m;
}

bMatrix4 DemoSceneCameraMatrix()
{
    const bVector2 eye = GetDemoTrackPoint(DEMO_TRACK_LENGTH - 14.0f, 0.0f);
    const bVector2 at = GetDemoTrackPoint(30.0f, 0.0f);
    bMatrix4 view;
    eCreateLookAtMatrix(&view, bVector3(eye.x, eye.y, 4.5f), bVector3(at.x, at.y, 0.5f), bVector3(0, 0, 1));
    return view;
}

std::vector<TextureDesc> BuildDemoRendererTextures()
{
    std::vector<TextureDesc> t;
    // A soft spot: full in the middle, falling off to the edge.
    t.push_back(PatternTexture("HEADLIGHTS", 32, [](int x, int y) {
        const float dx = ((float)x - 15.5f) / 16.0f, dy = ((float)y - 15.5f) / 16.0f;
        const float f = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
        const uint32_t c = (uint32_t)std::lround(255.0f * f);
        return 0xFF000000u | c << 16 | c << 8 | c;
    }));
    // The mirror's frame and mask, in pixels of the screen's 240 x 80 mirror: a texel's centre.
    const float texelX = 240.0f / kDemoMirrorTexels, texelY = 80.0f / kDemoMirrorTexels;
    auto inFrame = [=](int x, int y) {
        const float px = ((float)x + 0.5f) * texelX, py = ((float)y + 0.5f) * texelY;
        return px < kDemoMirrorFrame || py < kDemoMirrorFrame || px > 240.0f - kDemoMirrorFrame ||
               py > 80.0f - kDemoMirrorFrame;
    };
    t.push_back(PatternTexture("RVM", kDemoMirrorTexels, [=](int x, int y) {
        return inFrame(x, y) ? 0xFF181818u : 0x00000000u;
    }));
    // The dark disc drawn behind a wheel's rim when the wheel is seen from inside: opaque in a
    // circle, cut away (alpha test) round it.
    TextureDesc tireMask = PatternTexture("TIREMASK", 32, [](int x, int y) {
        const float dx = ((float)x - 15.5f) / 16.0f, dy = ((float)y - 15.5f) / 16.0f;
        return dx * dx + dy * dy <= 1.0f ? 0xFF101010u : 0x00000000u;
    });
    tireMask.AlphaTest = 1;
    t.push_back(tireMask);
    // The mirror's shape: shown inside the rectangle with rounded corners, clear outside it.
    t.push_back(PatternTexture("RVM_MASK", kDemoMirrorTexels, [=](int x, int y) {
        const float px = ((float)x + 0.5f) * texelX, py = ((float)y + 0.5f) * texelY;
        const float r = kDemoMirrorCorner;
        const float cx = std::min(std::max(px, r), 240.0f - r), cy = std::min(std::max(py, r), 80.0f - r);
        const bool inside = (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
        return inside ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }));
    t.push_back(SolidColourTexture("WHITE16X16_NOALPHA", 16, 0xFFFFFFFFu));
    // The soft outline of the cars' projected shadows (known by its hash): black, opaque across
    // the outline (u up to 0.155) and fading out across the rim to nothing at u = 1.
    TextureDesc outline = PatternTexture("CAR_OUTLINE_SHADOW", 32, [](int x, int) {
        const float u = ((float)x + 0.5f) / 32.0f, t = u <= 0.155f ? 0.0f : (u - 0.155f) / 0.845f;
        return (uint32_t)std::lround((1.0f - t) * (1.0f - t) * 255.0f) << 24;
    });
    outline.Hash = DEMO_OUTLINE_SHADOW_HASH;
    outline.BlendMode = 1;
    t.push_back(outline);
    // The glass the car draw swaps in for every car window.
    t.push_back(SolidColourTexture("WINDOW", 8, 0xFF1E2630u));
    // The environment faces: sky blue above, grey ground below, the horizon between.
    static const char *const kFaces[6] = {"XPOS", "XNEG", "YPOS", "YNEG", "ZPOS", "ZNEG"};
    for (int face = 0; face < 6; face++)
    {
        t.push_back(PatternTexture(kFaces[face], 256, [face](int, int y) {
            if (face == 4) return 0xFF6090D0u;
            if (face == 5) return 0xFF505048u;
            return y < 128 ? 0xFF6090D0u : 0xFF505048u;
        }));
    }
    // Rain drops: a displacement of mid-grey with darker drops every 8 texels.
    t.push_back(PatternTexture("RAINDROPPC", 64, [](int x, int y) {
        return (x % 8 == 3 && y % 8 == 5) ? 0xFF404040u : 0xFF808080u;
    }));
    return t;
}

// A black and white chequer of 8-texel squares.
static TextureDesc Chequers(const char *name, int width, int height)
{
    const uint32_t black = 0xFF141414u, white = 0xFFF0F0F0u;
    TextureDesc d;
    d.Name = name;
    d.Width = width;
    d.Height = height;
    d.Format = 32;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) d.Texels.push_back(((x / 8 + y / 8) % 2) != 0 ? black : white);
    return d;
}

std::vector<TextureDesc> BuildDemoStartFinishTextures()
{
    return {Chequers("DEMO_CHECKER_LINE", 16, 256), Chequers("DEMO_CHECKER_BANNER", 320, 16)};
}

std::vector<TextureDesc> BuildDemoCourseTextures()
{
    std::vector<TextureDesc> t;
    // Asphalt with a white edge line on both sides.
    t.push_back(PatternTexture("DEMO_ROAD", 16, [](int x, int) {
        return x == 0 || x == 15 ? 0xFFE0E0E0u : 0xFF46464Eu;
    }));
    t.push_back(PatternTexture("DEMO_VERGE", 16, [](int x, int y) {
        return ((x / 4 + y / 4) % 2) != 0 ? 0xFF3C7828u : 0xFF347024u;
    }));
    // Red and white kerb stripes.
    t.push_back(PatternTexture("DEMO_WALL", 16, [](int, int y) { return y < 8 ? 0xFFC02020u : 0xFFF0F0F0u; }));
    return t;
}
