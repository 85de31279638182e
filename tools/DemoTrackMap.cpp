/*
 * Turns the region's road network into square track map textures and packs them as bundles.
 * GetDemoTrackMapPlacement fixes the world square the map covers; both drawing functions and the
 * course window take it from there, so a world point lands on the same spot in each. The drawings
 * test every texel centre against every road segment, and the resulting texel array goes to
 * BuildTrackMapBundle, directly or after ShrinkDemoTrackMap. Nothing is kept between calls:
 * placement and network are rebuilt each time.
 */
#include "tools/DemoTrackMap.h"

#include "tools/BundleWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoTrack.h"
#include "tools/TexturePackWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

const int kMapTexels = DEMO_MAP_TEXELS;
// World units left free on each side of the outermost segment ends. The bounds ignore road widths,
// so this margin also has to hold the outer half of a road running along the edge.
const float kMargin = 40.0f;
const float kWindowUnits = 200.0f;
const uint32_t kGround = 0xA0182030, kRoad = 0xFFD8D8D8;
// The listed tracks' maps: a dark ground, roads light with a dark casing, the course in amber
// with a chequered start line.
const uint32_t kMapGroundCentre = 0xF0243444, kMapGroundEdge = 0xF0121A24, kMapCasing = 0xFF080C10;
const uint32_t kMapRoad = 0xFFC8CCD0, kMapCourse = 0xFFF0A020, kMapStartLight = 0xFFFFFFFF, kMapStartDark = 0xFF202020;
// Used for the start line and the course window only. The drawn width of the course comes from its
// segments, so a change there needs the same change here.
const float kCourseHalfWidth = 6.0f;
const float kWindowMargin = 30.0f;

} // namespace

// Bounds come from both ends of every segment, taken as straight, so the network needs at least
// one segment to replace the 1e9 seeds. The longer extent sets the square and the shorter one is
// centred in it.
DemoTrackMapPlacement GetDemoTrackMapPlacement()
{
    const RoadNetworkDesc network = BuildDemoRoadNetwork();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const RoadDesc &road : network.Roads)
        for (const RoadSegmentDesc &s : road.Segments)
            for (float t : {0.0f, s.Length})
            {
                const float x = s.Position.x + s.Direction.x * t, y = s.Position.y + s.Direction.y * t;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    const float size = std::max(x1 - x0, y1 - y0) + 2.0f * kMargin;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The origin is the north-west corner, hence minus in x and plus in y. With a longer extent of
    // 600, size is 680 and the zoom reference 1.02; 0.3 / 1.02 of 680 gives back the 200 unit
    // window.
    return {cx - size * 0.5f, cy + size * 0.5f, size, 0.3f * size / kWindowUnits};
}

std::vector<uint32_t> DrawDemoMinimapTexels()
{
    const DemoTrackMapPlacement p = GetDemoTrackMapPlacement();
    const RoadNetworkDesc network = BuildDemoRoadNetwork();
    std::vector<uint32_t> texels((size_t)kMapTexels * kMapTexels, kGround);
    const float perTexel = p.Size / kMapTexels;
    for (int ty = 0; ty < kMapTexels; ty++)
        for (int tx = 0; tx < kMapTexels; tx++)
        {
            // Texel centres in the world: u across to the east, v down the map to the south.
            const float wx = p.OriginX + (tx + 0.5f) * perTexel, wy = p.OriginY - (ty + 0.5f) * perTexel;
            bool road = false;
            for (const RoadDesc &r : network.Roads)
                for (const RoadSegmentDesc &s : r.Segments)
                {
                    const float dx = wx - s.Position.x, dy = wy - s.Position.y;
                    const float along = dx * s.Direction.x + dy * s.Direction.y;
                    const float across = dx * s.Direction.y - dy * s.Direction.x;   // to the right
                    const float half = across > 0.0f ? s.RightHalfWidth : s.LeftHalfWidth;
                    // Half a texel past each end closes the gaps between joined segments, and a
                    // half width of at least one texel keeps narrow roads from slipping between
                    // texel centres.
                    if (along >= -0.5f * perTexel && along <= s.Length + 0.5f * perTexel &&
                        std::fabs(across) <= std::max(half, perTexel))
                        road = true;
                }
            if (road) texels[(size_t)ty * kMapTexels + tx] = kRoad;
        }
    return texels;
}

// How far a world point lies outside a road segment's band (negative inside), in world units.
static float OutsideSegment(const RoadSegmentDesc &s, float wx, float wy)
{
    const float dx = wx - s.Position.x, dy = wy - s.Position.y;
    const float along = dx * s.Direction.x + dy * s.Direction.y;
    const float across = dx * s.Direction.y - dy * s.Direction.x;
    const float half = across > 0.0f ? s.RightHalfWidth : s.LeftHalfWidth;
    const float beyond = along < 0.0f ? -along : (along > s.Length ? along - s.Length : 0.0f);
    const float aside = std::fabs(across) - half;
    // Past an end the distance runs to the nearest point of the end edge. With a half width of 6,
    // a point 3 beyond and 10 aside gives hypot(3, 4) = 5; one alongside the segment and 2 aside
    // gives -4.
    return beyond > 0.0f ? std::hypot(beyond, std::max(aside, 0.0f)) : aside;
}

// a over b by the weight w (0..1), channel by channel.
static uint32_t Blend(uint32_t b, uint32_t a, float w)
{
    // Callers pass weights far outside 0..1 and rely on this clamp. It also keeps each rounded
    // channel within 0..255, so none spills into its neighbour.
    w = std::min(1.0f, std::max(0.0f, w));
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float cb = (float)(b >> shift & 0xFF), ca = (float)(a >> shift & 0xFF);
        out |= (uint32_t)std::lround(cb + (ca - cb) * w) << shift;
    }
    return out;
}

std::vector<uint32_t> DrawDemoTrackMapTexels(bool course)
{
    const DemoTrackMapPlacement p = GetDemoTrackMapPlacement();
    const RoadNetworkDesc network = BuildDemoRoadNetwork();
    std::vector<uint32_t> texels((size_t)kMapTexels * kMapTexels);
    const float perTexel = p.Size / kMapTexels;
    const float cx = p.OriginX + p.Size * 0.5f, cy = p.OriginY - p.Size * 0.5f;
    const float casing = 1.6f * perTexel;   // the dark edge every road is drawn with
    for (int ty = 0; ty < kMapTexels; ty++)
        for (int tx = 0; tx < kMapTexels; tx++)
        {
            const float wx = p.OriginX + (tx + 0.5f) * perTexel, wy = p.OriginY - (ty + 0.5f) * perTexel;
            // The ground darkens towards the map's edges.
            const float edge = std::hypot(wx - cx, wy - cy) / (p.Size * 0.7f);
            // A corner lies about 0.707 of the size from the centre, so the edge colour is reached
            // just there; the middle of a side gets a weight of about 0.71.
            uint32_t c = Blend(kMapGroundCentre, kMapGroundEdge, edge);
            float nearestRoad = 1e9f, nearestCourse = 1e9f;
            for (const RoadDesc &r : network.Roads)
                for (const RoadSegmentDesc &s : r.Segments)
                {
                    const float d = OutsideSegment(s, wx, wy);
                    nearestRoad = std::min(nearestRoad, d);
                    // The road with Id 0 is the one painted as the course.
                    if (r.Id == 0) nearestCourse = std::min(nearestCourse, d);
                }
            // Roads at least a texel and a half wide, with a soft edge one texel across.
            const float widen = 0.75f * perTexel;
            // Painted from the widest band inwards, since each layer covers the one before. The
            // casing is solid up to 2.35 texels outside the road and gone at 3.35; the road colour
            // is solid up to 0.75 and gone at 1.75.
            c = Blend(c, kMapCasing, 1.0f - (nearestRoad - widen - casing) / perTexel);
            c = Blend(c, kMapRoad, 1.0f - (nearestRoad - widen) / perTexel);
            if (course)
            {
                c = Blend(c, kMapCourse, 1.0f - (nearestCourse - widen) / perTexel);
                // The start line: a chequered band across the course at distance 0.
                const bVector2 start = GetDemoTrackPoint(0.0f, 0.0f), dir = GetDemoTrackDirection(0.0f);
                const float along = (wx - start.x) * dir.x + (wy - start.y) * dir.y;
                const float across = (wx - start.x) * dir.y - (wy - start.y) * dir.x;
                if (nearestCourse <= widen && std::fabs(along) <= 1.5f * perTexel &&
                    std::fabs(across) <= kCourseHalfWidth + widen)
                {
                    // Floor keeps the squares equal on both sides of zero, where truncation would
                    // merge two into one. A negative odd sum leaves -1, which still counts as
                    // dark.
                    const bool light = ((int)std::floor(across / perTexel) + (int)std::floor(along / perTexel)) % 2 == 0;
                    c = light ? kMapStartLight : kMapStartDark;
                }
            }
            texels[(size_t)ty * kMapTexels + tx] = c;
        }
    return texels;
}

// texels must hold side * side entries, row by row; a shrunken map needs its own side passed in
// place of the default.
std::vector<uint8_t> BuildTrackMapBundle(int number, const std::vector<uint32_t> &texels, int side)
{
    char name[24];
    std::snprintf(name, sizeof(name), "TRACKMAP%d", number);
    TextureDesc map;
    map.Name = name;
    map.Width = map.Height = side;
    map.Format = 32;
    map.Texels = texels;
    map.BlendMode = 1;
    ChunkWriter w;
    w.AlignNextChunk(16);
    // Adding the number gives the packs of different tracks different values here.
    WriteTexturePackChunk(w, name, {map}, 0x50414D54u + (uint32_t)number);
    ByteWriter out;
    WriteBundle(w.Bytes().Data(), w.Bytes().Size(), BUNDLE_PLAIN, &out);
    return out.Bytes();
}

// Picks texels without averaging, from a full map of kMapTexels squared. The step must be
// positive; 4 gives a 64 by 64 copy, to be bundled with side 64.
std::vector<uint32_t> ShrinkDemoTrackMap(const std::vector<uint32_t> &texels, int step)
{
    std::vector<uint32_t> small;
    for (int y = 0; y < kMapTexels; y += step)
        for (int x = 0; x < kMapTexels; x += step)
            small.push_back(texels[(size_t)y * kMapTexels + x]);
    return small;
}

std::vector<uint8_t> BuildDemoTrackMapBundle(int eventId) { return BuildTrackMapBundle(eventId, DrawDemoMinimapTexels()); }

void GetDemoCourseMapWindow(float *left, float *top, float *size)
{
    const DemoTrackMapPlacement p = GetDemoTrackMapPlacement();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Both edges of the course are sampled every 5 units, so the bounds include its width.
    for (float d = 0.0f; d < DEMO_TRACK_LENGTH; d += 5.0f)
        for (float lateral : {-kCourseHalfWidth, kCourseHalfWidth})
        {
            const bVector2 q = GetDemoTrackPoint(d, lateral);
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
    // World to map units: x from the map's west edge, y down from its north edge.
    const float units = (float)TRACK_MAP_WINDOW_UNITS / p.Size;
    // A course 440 units long on a map 1000 across gives (440 + 60) * 0.512 = 256 map units. The
    // size is capped to the map before left and top are clamped with it, which keeps their upper
    // limit from going negative and the window inside the map.
    const float side = (std::max(x1 - x0, y1 - y0) + 2.0f * kWindowMargin) * units;
    const float mx = ((x0 + x1) * 0.5f - p.OriginX) * units, my = (p.OriginY - (y0 + y1) * 0.5f) * units;
    *size = std::min(side, (float)TRACK_MAP_WINDOW_UNITS);
    *left = std::min(std::max(mx - *size * 0.5f, 0.0f), (float)TRACK_MAP_WINDOW_UNITS - *size);
    *top = std::min(std::max(my - *size * 0.5f, 0.0f), (float)TRACK_MAP_WINDOW_UNITS - *size);
}
