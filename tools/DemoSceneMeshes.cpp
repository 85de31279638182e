#include "tools/DemoSceneMeshes.h"

#include "base/StringHash.h"
#include "render/engine/eMatrices.h"
#include "tools/DemoTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

const char *const DemoCourseTextureNames[3] = {"DEMO_ROAD", "DEMO_VERGE", "DEMO_WALL"};
const char *const DemoCarBodySolidName = "DEMO_CAR_BODY";
const char *const DemoCourseSolidName = "DEMO_COURSE";

namespace
{

// Vertices and indices of one mesh as they are added, with the mesh's box.
struct MeshBuilder
{
    SolidPlatformDesc *Solid;
    uint32_t FirstVertex = 0;
    uint32_t FirstIndex = 0;
    float Lo[3] = {1e30f, 1e30f, 1e30f};
    float Hi[3] = {-1e30f, -1e30f, -1e30f};

    explicit MeshBuilder(SolidPlatformDesc *solid) : Solid(solid)
    {
        FirstVertex = (uint32_t)(solid->Vertices.size() / solid->VertexStride);
        FirstIndex = (uint32_t)solid->Indices.size();
    }

    uint16_t Vertex(const bVector3 &p, const bVector3 &n, uint32_t colour, float u, float v)
    {
        const uint32_t index = (uint32_t)(Solid->Vertices.size() / Solid->VertexStride);
        std::vector<uint8_t> bytes(Solid->VertexStride, 0);
        float position[3] = {p.x, p.y, p.z};
        size_t at = 0;
        std::memcpy(bytes.data(), position, 12);
        at = 12;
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

    // Corners in order round the quad; two triangles.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        for (uint16_t i : {a, b, c, a, c, d}) Solid->Indices.push_back(i);
    }

    void Finish(int texture, int light = MESH_DEFAULT_LIGHT_MATERIAL)
    {
        const uint32_t vertices = (uint32_t)(Solid->Vertices.size() / Solid->VertexStride) - FirstVertex;
        const uint32_t indices = (uint32_t)Solid->Indices.size() - FirstIndex;
        Solid->Meshes.push_back(
            MakeSolidMesh(Lo, Hi, texture, light, FirstIndex, indices, FirstVertex, vertices));
    }
};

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

// A flat polygon of three or four corners as a fan, turned to face along its outward normal.
void AddFacet(MeshBuilder &m, std::initializer_list<bVector3> corners, const bVector3 &normal, uint32_t colour)
{
    const bVector3 *c = corners.begin();
    const bVector3 e1 = c[1] - c[0], e2 = c[2] - c[0];
    const bVector3 turn(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    const bool reversed = turn.x * normal.x + turn.y * normal.y + turn.z * normal.z < 0.0f;
    uint16_t v[4];
    const int n = (int)corners.size();
    for (int k = 0; k < n; k++) v[k] = m.Vertex(c[reversed ? n - 1 - k : k], normal, colour, 0.0f, 0.0f);
    for (int k = 1; k + 1 < n; k++)
        for (uint16_t i : {v[0], v[k], v[k + 1]}) m.Solid->Indices.push_back(i);
}

bVector3 Unit(const bVector3 &v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return bVector3(v.x / l, v.y / l, v.z / l);
}

// A roof over a rectangle at height z0 rising to a ridge along x at height z1 (x from r0 to r1):
// two sloped sides and, where the ridge is shorter than the rectangle, sloped ends.
void AddHipRoof(MeshBuilder &m, const bVector3 &lo, const bVector3 &hi, float r0, float r1, float z1, uint32_t colour)
{
    const float z0 = lo.z, ym = (lo.y + hi.y) * 0.5f;
    const bVector3 a(lo.x, lo.y, z0), b(hi.x, lo.y, z0), c(hi.x, hi.y, z0), d(lo.x, hi.y, z0);
    const bVector3 p(r0, ym, z1), q(r1, ym, z1);
    const float rise = z1 - z0, half = (hi.y - lo.y) * 0.5f;
    AddFacet(m, {a, b, q, p}, Unit(bVector3(0, -rise, half)), colour);
    AddFacet(m, {c, d, p, q}, Unit(bVector3(0, rise, half)), colour);
    AddFacet(m, {b, c, q}, Unit(bVector3(rise, 0, hi.x - r1)), colour);
    AddFacet(m, {d, a, p}, Unit(bVector3(-rise, 0, r0 - lo.x)), colour);
}

// A box like AddBox's (four sides and the top, one mesh on texture 0 and the first light
// material) with every face cut in two across its longer side, its texture coordinates running
// over the whole face.
void AddHalvedBox(SolidPlatformDesc *solid, const bVector3 &lo, const bVector3 &hi, uint32_t colour)
{
    struct Face
    {
        bVector3 Normal;
        int Corners[4]; // bit 0 x, bit 1 y, bit 2 z of hi
    };
    static const Face kFaces[5] = {{bVector3(1, 0, 0), {1, 3, 7, 5}},  {bVector3(-1, 0, 0), {2, 0, 4, 6}},
                                   {bVector3(0, 1, 0), {3, 2, 6, 7}},  {bVector3(0, -1, 0), {0, 1, 5, 4}},
                                   {bVector3(0, 0, 1), {4, 5, 7, 6}}};
    static const float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    auto corner = [&](int bits) {
        return bVector3(bits & 1 ? hi.x : lo.x, bits & 2 ? hi.y : lo.y, bits & 4 ? hi.z : lo.z);
    };
    MeshBuilder m(solid);
    for (const Face &f : kFaces)
    {
        bVector3 c[4];
        for (int k = 0; k < 4; k++) c[k] = corner(f.Corners[k]);
        const bVector3 e01 = c[1] - c[0], e12 = c[2] - c[1];
        // Cut across the longer pair of edges: between the midpoints of 0-1 and 3-2, or of 1-2 and 0-3.
        const bool along01 = e01.x * e01.x + e01.y * e01.y + e01.z * e01.z >= e12.x * e12.x + e12.y * e12.y + e12.z * e12.z;
        const int a0 = along01 ? 0 : 1, a1 = along01 ? 1 : 2, b0 = along01 ? 3 : 0, b1 = along01 ? 2 : 3;
        auto mid = [&](int i, int j) {
            return bVector3((c[i].x + c[j].x) * 0.5f, (c[i].y + c[j].y) * 0.5f, (c[i].z + c[j].z) * 0.5f);
        };
        uint16_t v[6];
        for (int k = 0; k < 4; k++) v[k] = m.Vertex(c[k], f.Normal, colour, kUv[k][0], kUv[k][1]);
        v[4] = m.Vertex(mid(a0, a1), f.Normal, colour, (kUv[a0][0] + kUv[a1][0]) * 0.5f, (kUv[a0][1] + kUv[a1][1]) * 0.5f);
        v[5] = m.Vertex(mid(b0, b1), f.Normal, colour, (kUv[b0][0] + kUv[b1][0]) * 0.5f, (kUv[b0][1] + kUv[b1][1]) * 0.5f);
        if (along01)
        {
            m.Quad(v[0], v[4], v[5], v[3]);
            m.Quad(v[4], v[1], v[2], v[5]);
        }
        else
        {
            m.Quad(v[0], v[1], v[4], v[5]);
            m.Quad(v[5], v[4], v[2], v[3]);
        }
    }
    m.Finish(0, 0);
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

SolidPlatformDesc BuildDemoCarBodyMesh()
{
    SolidPlatformDesc d;
    d.NameHash = bStringHash(DemoCarBodySolidName);
    d.SolidFlags = SOLID_PLATFORM_FLAG_CAR;
    d.VertexStride = 36;
    AddBox(&d, bVector3(-2.2f, -0.9f, 0.2f), bVector3(2.2f, 0.9f, 0.8f), 0xFFFFFFFFu, 0, 0, 0);
    AddBox(&d, bVector3(-1.2f, -0.75f, 0.8f), bVector3(0.9f, 0.75f, 1.4f), 0xFFFFFFFFu, 0, 0, 0);
    return d;
}

SolidPlatformDesc BuildDemoCarBodyLevelMesh(int level)
{
    if (level == 1) return BuildDemoCarBodyMesh();
    SolidPlatformDesc d;
    d.NameHash = bStringHash(DemoCarBodySolidName);
    d.SolidFlags = SOLID_PLATFORM_FLAG_CAR;
    d.VertexStride = 36;
    const uint32_t white = 0xFFFFFFFFu;
    const bVector3 lo(-2.2f, -0.9f, 0.2f);
    switch (level)
    {
    case 0: // the two boxes with every face halved: 40 triangles
        AddHalvedBox(&d, lo, bVector3(2.2f, 0.9f, 0.8f), white);
        AddHalvedBox(&d, bVector3(-1.2f, -0.75f, 0.8f), bVector3(0.9f, 0.75f, 1.4f), white);
        break;
    case 2: // one box to the cabin's mid height: 10 triangles
        AddBox(&d, lo, bVector3(2.2f, 0.9f, 1.1f), white, 0, 0, 0);
        break;
    default: // one roof over the car's footprint: 6 triangles
    {
        MeshBuilder m(&d);
        AddHipRoof(m, lo, bVector3(2.2f, 0.9f, 0.2f), -1.2f, 0.9f, 1.2f, white);
        m.Finish(0, 0);
        break;
    }
    }
    return d;
}

SolidPlatformDesc BuildDemoTrafficBodyMesh()
{
    SolidPlatformDesc d;
    d.SolidFlags = SOLID_PLATFORM_FLAG_CAR;
    d.VertexStride = 36;
    const float *lo = DEMO_TRAFFIC_BODY_MIN, *hi = DEMO_TRAFFIC_BODY_MAX;
    AddBox(&d, bVector3(lo[0], lo[1], lo[2]), bVector3(hi[0], hi[1], 0.8f), 0xFFFFFFFFu, 0, 0, 0);
    AddBox(&d, bVector3(-2.1f, -0.8f, 0.8f), bVector3(0.8f, 0.8f, hi[2]), 0xFFFFFFFFu, 0, 0, 0);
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
