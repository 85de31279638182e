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

const int kMapTexels = 256;
const float kMargin = 40.0f;
const float kWindowUnits = 200.0f;
const uint32_t kGround = 0xA0182030, kRoad = 0xFFD8D8D8;

} // namespace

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
    return {cx - size * 0.5f, cy + size * 0.5f, size, 0.3f * size / kWindowUnits};
}

std::vector<uint8_t> BuildDemoTrackMapBundle(int eventId)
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
                    if (along >= -0.5f * perTexel && along <= s.Length + 0.5f * perTexel &&
                        std::fabs(across) <= std::max(half, perTexel))
                        road = true;
                }
            if (road) texels[(size_t)ty * kMapTexels + tx] = kRoad;
        }
    char name[24];
    std::snprintf(name, sizeof(name), "TRACKMAP%d", eventId);
    TextureDesc map;
    map.Name = name;
    map.Width = map.Height = kMapTexels;
    map.Format = 32;
    map.Texels = texels;
    map.BlendMode = 1;
    ChunkWriter w;
    w.AlignNextChunk(16);
    WriteTexturePackChunk(w, name, {map}, 0x50414D54u + (uint32_t)eventId);
    ByteWriter out;
    WriteBundle(w.Bytes().Data(), w.Bytes().Size(), BUNDLE_PLAIN, &out);
    return out.Bytes();
}
