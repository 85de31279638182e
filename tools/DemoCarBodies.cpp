#include "tools/DemoCarBodies.h"

#include "base/StringHash.h"
#include "tools/DemoMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The shapes. The racers' lengths, widths and axles follow their performance data (the axles at
// 0.3 of the length from the middle); the traffic's fill the box of DemoSceneMeshes.h.
static const DemoBodyShape sShapes[] = {
    // A coupe: a long bonnet, a low cabin with a fastback rear window, a short boot.
    {"COUPE", 2.2f, -2.2f, 0.9f, 0.22f, 0.26f, 0.32f,
     6, {{2.2f, 0.62f}, {2.02f, 0.76f}, {0.7f, 0.86f}, {-1.4f, 0.9f}, {-2.06f, 0.92f}, {-2.2f, 0.8f}},
     1.32f, -1.32f, 0.30f, 0.42f,
     0.7f, -1.4f, 0.0f, -0.8f, 1.3f, 0.82f, 0.64f, -0.35f},
    // A hatchback: a short nose, a tall cabin running to the tail.
    {"HATCH", 2.0f, -2.0f, 0.85f, 0.22f, 0.26f, 0.3f,
     5, {{2.0f, 0.64f}, {1.84f, 0.78f}, {0.85f, 0.9f}, {-1.9f, 0.96f}, {-2.0f, 0.9f}},
     1.2f, -1.2f, 0.30f, 0.4f,
     0.85f, -1.9f, 0.05f, -1.7f, 1.4f, 0.78f, 0.64f, -0.45f},
    // A muscle car: a long flat bonnet, a short cabin set back, a long boot.
    {"MUSCLE", 2.4f, -2.4f, 0.95f, 0.24f, 0.28f, 0.34f,
     6, {{2.4f, 0.7f}, {2.26f, 0.82f}, {0.4f, 0.9f}, {-1.5f, 0.94f}, {-2.3f, 0.96f}, {-2.4f, 0.84f}},
     1.44f, -1.44f, 0.30f, 0.44f,
     0.4f, -1.5f, -0.25f, -1.05f, 1.33f, 0.86f, 0.7f, -0.6f},
    // Traffic: a saloon with its three boxes, a van and a pickup with a flat covered bed.
    {"TRAFFIC_SEDAN", 2.2f, -2.2f, 0.9f, 0.22f, 0.28f, 0.3f,
     6, {{2.2f, 0.66f}, {2.05f, 0.8f}, {0.8f, 0.9f}, {-1.3f, 0.94f}, {-2.1f, 0.95f}, {-2.2f, 0.85f}},
     1.3f, -1.3f, 0.30f, 0.42f,
     0.8f, -1.3f, 0.15f, -0.85f, 1.45f, 0.84f, 0.72f, -0.35f},
    {"TRAFFIC_VAN", 2.2f, -2.2f, 0.9f, 0.24f, 0.3f, 0.3f,
     5, {{2.2f, 0.7f}, {2.08f, 0.86f}, {1.55f, 1.0f}, {-2.15f, 1.0f}, {-2.2f, 0.95f}},
     1.35f, -1.35f, 0.30f, 0.42f,
     1.55f, -2.15f, 0.95f, -2.15f, 1.8f, 0.86f, 0.82f, 0.35f},
    {"TRAFFIC_PICKUP", 2.2f, -2.2f, 0.9f, 0.26f, 0.3f, 0.32f,
     6, {{2.2f, 0.68f}, {2.05f, 0.84f}, {0.95f, 0.95f}, {-0.35f, 0.98f}, {-2.15f, 1.0f}, {-2.2f, 0.9f}},
     1.35f, -1.35f, 0.30f, 0.42f,
     0.95f, -0.35f, 0.4f, -0.3f, 1.55f, 0.86f, 0.78f, 0.05f},
};

const DemoBodyShape *FindDemoBodyShape(const std::string &car)
{
    for (const DemoBodyShape &s : sShapes)
        if (car == s.Car) return &s;
    return nullptr;
}

std::vector<std::string> GetDemoBodyTextureNames(const DemoBodyShape &shape)
{
    return {std::string(shape.Car) + "_SKIN1", "WINDOW_FRONT", "HEADLIGHT_LEFT", "HEADLIGHT_RIGHT", "BRAKELIGHT_LEFT",
            "BRAKELIGHT_RIGHT"};
}

const char *const *GetDemoBodyMaterialNames()
{
    static const char *const kNames[DEMO_BODY_MATERIALS] = {"CARSKIN", "WINDSHIELD"};
    return kNames;
}

namespace
{
const uint32_t kPaint = 0xFFFFFFFFu;
// The wheel arches' lining and the floor: the skin darkened nearly to black.
const uint32_t kDark = 0xFF242424u;

// The skin's layout (rows of DEMO_SKIN_SIZE): the left side, the right side, the top (bonnet,
// roof, boot) and one row for the nose, tail and pillars; all clear of the first and last rows.
// How far the lights stand proud of the nose and the tail (so that they never fight the body's
// depth); the bounds reach them.
const float kLightProud = 0.005f;
const float kLeftRows = 2.0f, kRightRows = 21.0f, kTopRows = 40.0f, kRegionRows = 16.0f, kTrimRow = 59.5f;

float TopZAt(const DemoBodyShape &s, float x)
{
    for (int i = 0; i + 1 < s.TopCount; i++)
    {
        const float x0 = s.Top[i][0], x1 = s.Top[i + 1][0];
        if (x <= x0 && x >= x1)
        {
            const float t = x0 > x1 ? (x0 - x) / (x0 - x1) : 0.0f;
            return s.Top[i][1] + t * (s.Top[i + 1][1] - s.Top[i][1]);
        }
    }
    return x > s.Top[0][0] ? s.Top[0][1] : s.Top[s.TopCount - 1][1];
}

float HighestTop(const DemoBodyShape &s)
{
    float z = 0.0f;
    for (int i = 0; i < s.TopCount; i++) z = std::max(z, s.Top[i][1]);
    return z;
}

float SkinU(const DemoBodyShape &s, float x) { return 0.03f + 0.94f * (s.Front - x) / (s.Front - s.Rear); }

// Texture coordinates of a point on a side (left when y > 0), on the top, or on the trim row.
float SideV(const DemoBodyShape &s, float z, bool left)
{
    const float t = std::min(1.0f, std::max(0.0f, (HighestTop(s) - z) / HighestTop(s)));
    return ((left ? kLeftRows : kRightRows) + t * kRegionRows) / (float)DEMO_SKIN_SIZE;
}
float TopV(const DemoBodyShape &s, float y)
{
    const float t = std::min(1.0f, std::max(0.0f, (s.HalfWidth - y) / (2.0f * s.HalfWidth)));
    return (kTopRows + t * kRegionRows) / (float)DEMO_SKIN_SIZE;
}

// The normal of a facet given by three of its corners, turned toward a side (the facet's
// outward direction, roughly).
bVector3 FacetNormal(const bVector3 &a, const bVector3 &b, const bVector3 &c, const bVector3 &outward)
{
    const bVector3 e1 = b - a, e2 = c - a;
    bVector3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    if (n.x * outward.x + n.y * outward.y + n.z * outward.z < 0.0f) n = bVector3(-n.x, -n.y, -n.z);
    return UnitVector(n);
}

// A convex polygon as a fan with per-corner texture coordinates.
void Polygon(MeshBuilder &m, const std::vector<bVector3> &p, const std::vector<std::pair<float, float>> &uv,
             const bVector3 &outward, uint32_t colour)
{
    const bVector3 n = FacetNormal(p[0], p[1], p[2], outward);
    std::vector<uint16_t> v;
    for (size_t k = 0; k < p.size(); k++) v.push_back(m.Vertex(p[k], n, colour, uv[k].first, uv[k].second));
    for (size_t k = 1; k + 1 < v.size(); k++) m.Triangle(v[0], v[k], v[k + 1]);
}

// One station of the lower body's side: its x, and the bottom and top of the side there.
struct Station
{
    float X, Bottom, Top;
};

// The lower body's side from nose to tail: the bottom edge (with the arches, made of segments
// each) and the top edge's points, merged in x; a step in the bottom edge (the arches' sides)
// gives two stations at one x.
std::vector<Station> SideStations(const DemoBodyShape &s, int archSegments)
{
    std::vector<std::pair<float, float>> bottom;
    bottom.push_back({s.Front, s.NoseBottom});
    for (float axle : {s.FrontAxle, s.RearAxle})
    {
        const float r = s.ArchRadius, h = s.AxleHeight;
        if (archSegments <= 0)
            continue;
        bottom.push_back({axle + r, s.Sill});
        for (int k = 0; k <= archSegments; k++)
        {
            const float a = 3.1415927f * (float)k / (float)archSegments;
            bottom.push_back({axle + r * std::cos(a), h + r * std::sin(a)});
        }
        bottom.push_back({axle - r, s.Sill});
    }
    bottom.push_back({s.Rear, s.TailBottom});
    // The bottom between two of its points (a straight run, the sill where the arches are not).
    auto bottomAt = [&](float x) {
        for (size_t i = 0; i + 1 < bottom.size(); i++)
        {
            const float x0 = bottom[i].first, x1 = bottom[i + 1].first;
            if (x <= x0 && x >= x1 && x0 > x1)
                return bottom[i].second + (x0 - x) / (x0 - x1) * (bottom[i + 1].second - bottom[i].second);
        }
        return s.Sill;
    };
    std::vector<Station> out;
    size_t b = 0;
    for (int t = 0; t < s.TopCount || b < bottom.size();)
    {
        const bool takeTop = b >= bottom.size() || (t < s.TopCount && s.Top[t][0] > bottom[b].first);
        if (takeTop)
        {
            const float x = s.Top[t++][0];
            out.push_back({x, bottomAt(x), TopZAt(s, x)});
        }
        else
        {
            const float x = bottom[b].first;
            out.push_back({x, bottom[b++].second, TopZAt(s, x)});
        }
    }
    return out;
}

void AddSides(MeshBuilder &m, const DemoBodyShape &s, const std::vector<Station> &stations)
{
    for (int side = 0; side < 2; side++)
    {
        const bool left = side == 0;
        const float y = left ? s.HalfWidth : -s.HalfWidth;
        const bVector3 n(0.0f, left ? 1.0f : -1.0f, 0.0f);
        for (size_t i = 0; i + 1 < stations.size(); i++)
        {
            const Station &a = stations[i], &b = stations[i + 1];
            if (a.X - b.X < 1e-4f) continue;
            const uint16_t v0 = m.Vertex(bVector3(a.X, y, a.Bottom), n, kPaint, SkinU(s, a.X), SideV(s, a.Bottom, left));
            const uint16_t v1 = m.Vertex(bVector3(b.X, y, b.Bottom), n, kPaint, SkinU(s, b.X), SideV(s, b.Bottom, left));
            const uint16_t v2 = m.Vertex(bVector3(b.X, y, b.Top), n, kPaint, SkinU(s, b.X), SideV(s, b.Top, left));
            const uint16_t v3 = m.Vertex(bVector3(a.X, y, a.Top), n, kPaint, SkinU(s, a.X), SideV(s, a.Top, left));
            m.Quad(v0, v1, v2, v3);
        }
    }
}

// The top edge's faces across the body, the nose and the tail.
void AddTopNoseAndTail(MeshBuilder &m, const DemoBodyShape &s)
{
    const float w = s.HalfWidth;
    for (int i = 0; i + 1 < s.TopCount; i++)
    {
        const float x0 = s.Top[i][0], z0 = s.Top[i][1], x1 = s.Top[i + 1][0], z1 = s.Top[i + 1][1];
        Polygon(m, {bVector3(x0, w, z0), bVector3(x1, w, z1), bVector3(x1, -w, z1), bVector3(x0, -w, z0)},
                {{SkinU(s, x0), TopV(s, w)}, {SkinU(s, x1), TopV(s, w)}, {SkinU(s, x1), TopV(s, -w)}, {SkinU(s, x0), TopV(s, -w)}},
                bVector3(0, 0, 1), kPaint);
    }
    const float trim = kTrimRow / (float)DEMO_SKIN_SIZE;
    for (int end = 0; end < 2; end++)
    {
        const float x = end == 0 ? s.Front : s.Rear;
        const float bottom = end == 0 ? s.NoseBottom : s.TailBottom;
        const float top = end == 0 ? s.Top[0][1] : s.Top[s.TopCount - 1][1];
        Polygon(m, {bVector3(x, w, bottom), bVector3(x, -w, bottom), bVector3(x, -w, top), bVector3(x, w, top)},
                {{0.1f, trim}, {0.9f, trim}, {0.9f, trim}, {0.1f, trim}}, bVector3(end == 0 ? 1.0f : -1.0f, 0, 0), kPaint);
    }
}

// The arches' lining (the inside of each arch across the body) and the floor between them.
void AddLiningAndFloor(MeshBuilder &m, const DemoBodyShape &s, const std::vector<Station> &stations)
{
    const float w = s.HalfWidth, trim = kTrimRow / (float)DEMO_SKIN_SIZE;
    for (size_t i = 0; i + 1 < stations.size(); i++)
    {
        const Station &a = stations[i], &b = stations[i + 1];
        if (a.X - b.X < 1e-4f) continue;
        // Under an arch the facet faces down toward the wheel; elsewhere it is the floor.
        const bool arch = a.Bottom > s.Sill + 1e-3f || b.Bottom > s.Sill + 1e-3f;
        const float mid = (a.X + b.X) * 0.5f;
        const float axle = std::fabs(mid - s.FrontAxle) < std::fabs(mid - s.RearAxle) ? s.FrontAxle : s.RearAxle;
        const bVector3 toWheel = arch ? bVector3(axle - mid, 0.0f, s.AxleHeight - (a.Bottom + b.Bottom) * 0.5f)
                                      : bVector3(0, 0, -1);
        Polygon(m, {bVector3(a.X, w, a.Bottom), bVector3(b.X, w, b.Bottom), bVector3(b.X, -w, b.Bottom), bVector3(a.X, -w, a.Bottom)},
                {{0.5f, trim}, {0.5f, trim}, {0.5f, trim}, {0.5f, trim}}, toWheel, kDark);
    }
}

// The cabin on the top edge: windscreen and rear window (glass), the roof (paint), and each side's
// windows (glass), at the finest level either side of a painted door pillar. One call adds the
// glass, another the paint (each a mesh of its own).
void AddCabin(MeshBuilder &m, const DemoBodyShape &s, bool pillar, bool glass)
{
    const float zf = TopZAt(s, s.CabinFront), zb = TopZAt(s, s.CabinBack);
    const float bw = s.BeltHalfWidth, rw = s.RoofHalfWidth, r = s.Roof;
    const float trim = kTrimRow / (float)DEMO_SKIN_SIZE;
    // The glass texture is one colour; painted trim takes the trim row.
    auto uv = [&](size_t n) { return std::vector<std::pair<float, float>>(n, {0.5f, glass ? 0.5f : trim}); };
    auto facet = [&](bool isGlass, const std::vector<bVector3> &p, const std::vector<std::pair<float, float>> &coordinates,
                     const bVector3 &out) {
        if (isGlass == glass) Polygon(m, p, coordinates, out, kPaint);
    };
    facet(true, {bVector3(s.CabinFront, bw, zf), bVector3(s.CabinFront, -bw, zf), bVector3(s.RoofFront, -rw, r), bVector3(s.RoofFront, rw, r)},
          uv(4), bVector3(1, 0, 1));
    // The rear window, or a van's upright tail door.
    const bool rearGlass = s.CabinBack < s.RoofBack - 1e-3f;
    facet(rearGlass, {bVector3(s.CabinBack, bw, zb), bVector3(s.CabinBack, -bw, zb), bVector3(s.RoofBack, -rw, r), bVector3(s.RoofBack, rw, r)},
          uv(4), bVector3(-1, 0, 1));
    facet(false, {bVector3(s.RoofFront, rw, r), bVector3(s.RoofBack, rw, r), bVector3(s.RoofBack, -rw, r), bVector3(s.RoofFront, -rw, r)},
          {{SkinU(s, s.RoofFront), TopV(s, rw)}, {SkinU(s, s.RoofBack), TopV(s, rw)}, {SkinU(s, s.RoofBack), TopV(s, -rw)}, {SkinU(s, s.RoofFront), TopV(s, -rw)}},
          bVector3(0, 0, 1));
    // The sides: the belt from foot to foot below, the roof line above.
    for (int side = 0; side < 2; side++)
    {
        const float k = side == 0 ? 1.0f : -1.0f;
        const bVector3 out(0, k, 0.3f);
        const bVector3 a(s.CabinFront, k * bw, zf), b(s.RoofFront, k * rw, r), c(s.RoofBack, k * rw, r), d(s.CabinBack, k * bw, zb);
        if (!pillar)
        {
            facet(true, {a, b, c, d}, uv(4), out);
            continue;
        }
        const float half = 0.06f, front = s.Pillar + half, back = s.Pillar - half;
        auto belt = [&](float x) { return bVector3(x, k * bw, TopZAt(s, x)); };
        const bVector3 frontTop(front, k * rw, r), backTop(back, k * rw, r);
        facet(true, {a, b, frontTop, belt(front)}, uv(4), out);
        facet(true, {belt(back), backTop, c, d}, uv(4), out);
        facet(false, {belt(front), frontTop, backTop, belt(back)}, uv(4), out);
    }
}

// A light's rectangle on the nose (head) or the tail (brake), on one side.
void AddLight(MeshBuilder &m, const DemoBodyShape &s, bool head, bool left)
{
    const float x = head ? s.Front + kLightProud : s.Rear - kLightProud;
    const float top = head ? s.Top[0][1] : s.Top[s.TopCount - 1][1];
    const float k = left ? 1.0f : -1.0f;
    const float inner = s.HalfWidth - 0.42f, outer = s.HalfWidth - 0.06f;
    const float z0 = top - 0.15f, z1 = top - 0.04f;
    Polygon(m, {bVector3(x, k * inner, z0), bVector3(x, k * outer, z0), bVector3(x, k * outer, z1), bVector3(x, k * inner, z1)},
            {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, bVector3(head ? 1.0f : -1.0f, 0, 0), kPaint);
}
} // namespace

SolidPlatformDesc BuildDemoBodyMesh(const DemoBodyShape &s, int level)
{
    static const int kArchSegments[4] = {6, 3, 2, 0};
    level = level < 0 ? 0 : (level > 3 ? 3 : level);
    SolidPlatformDesc d;
    d.NameHash = 0;
    d.SolidFlags = SOLID_PLATFORM_FLAG_CAR;
    d.VertexStride = 36;
    const std::vector<Station> stations = SideStations(s, kArchSegments[level]);
    {
        MeshBuilder paint(&d);
        AddSides(paint, s, stations);
        AddTopNoseAndTail(paint, s);
        paint.Finish(DEMO_BODY_TEXTURE_SKIN, DEMO_BODY_MATERIAL_PAINT);
    }
    // The cabin: its paint, then its glass.
    {
        MeshBuilder roof(&d);
        AddCabin(roof, s, level == 0, false);
        roof.Finish(DEMO_BODY_TEXTURE_SKIN, DEMO_BODY_MATERIAL_PAINT);
        MeshBuilder glass(&d);
        AddCabin(glass, s, level == 0, true);
        glass.Finish(DEMO_BODY_TEXTURE_GLASS, DEMO_BODY_MATERIAL_GLASS);
    }
    if (level <= 1)
    {
        MeshBuilder lining(&d);
        AddLiningAndFloor(lining, s, stations);
        lining.Finish(DEMO_BODY_TEXTURE_SKIN, MESH_DEFAULT_LIGHT_MATERIAL);
        const int lights[4] = {DEMO_BODY_TEXTURE_HEADLIGHT_LEFT, DEMO_BODY_TEXTURE_HEADLIGHT_RIGHT,
                               DEMO_BODY_TEXTURE_BRAKELIGHT_LEFT, DEMO_BODY_TEXTURE_BRAKELIGHT_RIGHT};
        for (int i = 0; i < 4; i++)
        {
            MeshBuilder light(&d);
            AddLight(light, s, i < 2, i % 2 == 0);
            light.Finish(lights[i], MESH_DEFAULT_LIGHT_MATERIAL);
        }
    }
    return d;
}

void GetDemoBodyBounds(const DemoBodyShape &s, bVector3 *lo, bVector3 *hi)
{
    float bottom = std::min(s.Sill, std::min(s.NoseBottom, s.TailBottom));
    *lo = bVector3(s.Rear - kLightProud, -s.HalfWidth, bottom);
    *hi = bVector3(s.Front + kLightProud, s.HalfWidth, std::max(s.Roof, HighestTop(s)));
}

std::vector<DemoBodyMarker> GetDemoBodyMarkers(const DemoBodyShape &s, const std::string &part)
{
    std::vector<DemoBodyMarker> m;
    auto add = [&](const char *name, uint32_t hash, float x, float y, float z) {
        m.push_back({name != nullptr ? name : "", hash, {x, y, z}});
    };
    const float w = s.HalfWidth, light = s.HalfWidth - 0.24f;
    const float headZ = s.Top[0][1] - 0.095f, brakeZ = s.Top[s.TopCount - 1][1] - 0.095f;
    if (part == "BASE")
    {
        add("LEFT_HEADLIGHT", 0, s.Front, light, headZ);
        add("RIGHT_HEADLIGHT", 0, s.Front, -light, headZ);
        add("LEFT_BRAKELIGHT", 0, s.Rear, light, brakeZ);
        add("RIGHT_BRAKELIGHT", 0, s.Rear, -light, brakeZ);
        add("CENTRE_BRAKELIGHT", 0, s.RoofBack - 0.02f, 0.0f, s.Roof - 0.04f);
        add("EXHAUST_LEFT", 0, s.Rear - 0.02f, 0.4f, s.TailBottom + 0.06f);
        add("EXHAUST_RIGHT", 0, s.Rear - 0.02f, -0.4f, s.TailBottom + 0.06f);
        add("ENGINE", 0, s.Front - 0.7f, 0.0f, 0.6f);
        add("LICENSE_PLATE_REAR", 0, s.Rear - 0.01f, 0.0f, s.TailBottom + 0.22f);
        add("LICENSE_PLATE_FRONT", 0, s.Front + 0.01f, 0.0f, s.NoseBottom + 0.14f);
        // The spoiler, roof and mirror mounts (the car data names them by hash).
        add(nullptr, 0xC93B73FDu, s.Rear + 0.25f, 0.0f, s.Top[s.TopCount - 2][1]);
        add(nullptr, 0x90C81258u, (s.RoofFront + s.RoofBack) * 0.5f, 0.0f, s.Roof);
        add(nullptr, 0x9B971511u, s.CabinFront - 0.1f, s.BeltHalfWidth + 0.08f, TopZAt(s, s.CabinFront) + 0.08f);
        add(nullptr, 0x0EE87EC4u, s.CabinFront - 0.1f, -s.BeltHalfWidth - 0.08f, TopZAt(s, s.CabinFront) + 0.08f);
        // The cabin's neon: along both sills inside and across under the windscreen.
        const float inside = s.BeltHalfWidth - 0.2f, cabinZ = 0.5f;
        add("CABIN_NEON_START_0", 0, s.CabinFront - 0.2f, inside, cabinZ);
        add("CABIN_NEON_END_0", 0, s.Pillar - 0.25f, inside, cabinZ);
        add("CABIN_NEON_START_1", 0, s.CabinFront - 0.2f, -inside, cabinZ);
        add("CABIN_NEON_END_1", 0, s.Pillar - 0.25f, -inside, cabinZ);
        add("CABIN_NEON_START_2", 0, s.CabinFront - 0.1f, inside, TopZAt(s, s.CabinFront));
        add("CABIN_NEON_END_2", 0, s.CabinFront - 0.1f, -inside, TopZAt(s, s.CabinFront));
    }
    else if (part.find("FRONT_BUMPER") != std::string::npos)
    {
        add("FRONT_NEON_0_START", 0, s.Front - 0.2f, w - 0.2f, 0.15f);
        add("FRONT_NEON_0_END", 0, s.Front - 0.2f, -(w - 0.2f), 0.15f);
    }
    else if (part.find("REAR_BUMPER") != std::string::npos)
    {
        add("REAR_NEON_0_START", 0, s.Rear + 0.2f, w - 0.2f, 0.15f);
        add("REAR_NEON_0_END", 0, s.Rear + 0.2f, -(w - 0.2f), 0.15f);
    }
    else if (part.find("SKIRT") != std::string::npos)
    {
        const float from = s.FrontAxle - s.ArchRadius - 0.1f, to = s.RearAxle + s.ArchRadius + 0.1f;
        add("SIDE_NEON_0_START", 0, from, w - 0.05f, 0.15f);
        add("SIDE_NEON_0_END", 0, to, w - 0.05f, 0.15f);
        add("SIDE_NEON_1_START", 0, from, -(w - 0.05f), 0.15f);
        add("SIDE_NEON_1_END", 0, to, -(w - 0.05f), 0.15f);
    }
    else if (part.compare(0, 6, "ENGINE") == 0)
    {
        add("ENGINE_NEON_START_0", 0, s.Front - 0.4f, 0.5f, 0.7f);
        add("ENGINE_NEON_END_0", 0, s.Front - 1.0f, 0.5f, 0.7f);
    }
    return m;
}

namespace
{
// Which part of the skin's layout a texel lies on: 0 none, 1 left side, 2 right side, 3 top; with
// the car-space point it shows (x, and z on a side or y on the top).
int SkinPlace(const DemoBodyShape &s, int tx, int ty, float *x, float *across)
{
    const float u = ((float)tx + 0.5f) / (float)DEMO_SKIN_SIZE, row = (float)ty + 0.5f;
    *x = s.Front - (u - 0.03f) / 0.94f * (s.Front - s.Rear);
    for (int region = 0; region < 3; region++)
    {
        const float first = region == 0 ? kLeftRows : (region == 1 ? kRightRows : kTopRows);
        if (row < first || row > first + kRegionRows) continue;
        const float t = (row - first) / kRegionRows;
        *across = region < 2 ? HighestTop(s) * (1.0f - t) : s.HalfWidth - t * 2.0f * s.HalfWidth;
        return region + 1;
    }
    return 0;
}

uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; k++)
    {
        const float ca = (float)(a >> (8 * k) & 0xFF), cb = (float)(b >> (8 * k) & 0xFF);
        out |= (uint32_t)(ca + (cb - ca) * t + 0.5f) << (8 * k);
    }
    return out;
}
} // namespace

void BuildDemoDoorline(const DemoBodyShape &s, std::vector<uint32_t> *texels, std::vector<uint32_t> *mask)
{
    const int n = DEMO_SKIN_SIZE;
    texels->assign((size_t)(n * n), 0xFF141414u);
    mask->assign((size_t)(n * n), 0u);
    // The front door's seams: at the cabin's foot and at the pillar, from the sill to the belt.
    const float seams[2] = {s.CabinFront, s.Pillar};
    for (float seam : seams)
    {
        const int column = (int)(SkinU(s, seam) * (float)n);
        for (int ty = 0; ty < n; ty++)
        {
            float x, z;
            const int place = SkinPlace(s, column, ty, &x, &z);
            if ((place == 1 || place == 2) && z > s.Sill + 0.04f && z < TopZAt(s, seam) - 0.02f)
                (*mask)[(size_t)(ty * n + column)] = 0xFFu << 8;
        }
    }
}

void BuildDemoVinyl(const DemoBodyShape &s, const std::string &vinyl, std::vector<uint32_t> *texels,
                    std::vector<uint32_t> *mask)
{
    const int n = DEMO_SKIN_SIZE;
    texels->assign((size_t)(n * n), 0xFF000000u);
    mask->assign((size_t)(n * n), 0u);
    const float length = s.Front - s.Rear;
    for (int ty = 0; ty < n; ty++)
        for (int tx = 0; tx < n; tx++)
        {
            float x, across;
            const int place = SkinPlace(s, tx, ty, &x, &across);
            if (place == 0) continue;
            const float back = (s.Front - x) / length; // 0 at the nose, 1 at the tail
            uint32_t colour = 0;
            int m = 0;
            if (vinyl == "FLAMES")
            {
                // Tongues of flame licking back from the nose along the sides and over the bonnet.
                const float h = place < 3 ? across / HighestTop(s) : 0.5f + across / (2.0f * s.HalfWidth);
                const float reach = 0.22f + 0.16f * std::pow(std::fabs(std::sin(h * 3.1415927f * 2.5f)), 2.0f);
                if (back < reach)
                {
                    m = back > reach - 0.03f ? 96 : 255;
                    colour = Mix(0xFFFFE040u, 0xFFE02000u, back / reach);
                }
            }
            else if (vinyl == "STRIPES")
            {
                // Twin racing stripes along the top, a band along each side (red and green weigh
                // the first two remap colours).
                if (place == 3 && std::fabs(across) > 0.07f && std::fabs(across) < 0.24f)
                    m = 255, colour = across > 0.0f ? 0xFFFF0000u : 0xFF00FF00u;
                if (place < 3 && across > 0.42f && across < 0.52f) m = 255, colour = 0xFFFF0000u;
            }
            else if (vinyl == "TRIBAL")
            {
                // A zigzag band along the sides.
                const float zig = 0.45f + 0.12f * std::fabs(std::fmod(back * 12.0f, 2.0f) - 1.0f);
                if (place < 3 && std::fabs(across - zig) < 0.06f) m = 255, colour = 0xFF0000FFu;
            }
            else if (vinyl == "FULL_WAVE")
            {
                // Waves of two colours over the whole car.
                const float wave = std::sin(back * 18.0f + across * 6.0f);
                m = 255;
                colour = wave > 0.0f ? 0xFF2060E0u : 0xFF20C0C0u;
            }
            else
            {
                // Diagonal bands of eight colours over the whole car.
                static const uint32_t kBands[8] = {0xFFE02020u, 0xFFE08020u, 0xFFE0E020u, 0xFF20C040u,
                                                   0xFF2080E0u, 0xFF6040E0u, 0xFFC040C0u, 0xFFF0F0F0u};
                m = 255;
                colour = kBands[(int)((back * 8.0f + across * 2.0f) * 2.0f + 64.0f) % 8];
            }
            (*texels)[(size_t)(ty * n + tx)] = colour;
            (*mask)[(size_t)(ty * n + tx)] = (uint32_t)m << 8;
        }
}
