#include "tools/DemoCameraData.h"

#include "tools/CarDataWriter.h"
#include "tools/SolidPlatformWriter.h"

#include <cmath>
#include <cstring>

// Per car: how long and high it sits (the placements scale with it) and its top speed.
struct DemoCameraShape
{
    float Length;     // the chase distance grows with the car
    float Height;
    float SpeedScale; // m/s
};

static const DemoCameraShape kShapes[3] = {
    {1.0f, 1.0f, 70.0f},   // COUPE
    {0.9f, 1.05f, 60.0f},  // HATCH
    {1.1f, 0.95f, 75.0f},  // MUSCLE
};

namespace
{

struct Point
{
    float X, Y, Z;
};

Point VertexOf(const SolidPlatformDesc &body, uint16_t i)
{
    Point p;
    std::memcpy(&p, body.Vertices.data() + (size_t)i * body.VertexStride, sizeof(p));
    return p;
}

// The height of the body's highest surface over a point of its ground plan; -1e30 when none.
float TopAt(const SolidPlatformDesc &body, float x, float y)
{
    float top = -1e30f;
    for (size_t i = 0; i + 2 < body.Indices.size(); i += 3)
    {
        const Point a = VertexOf(body, body.Indices[i]), b = VertexOf(body, body.Indices[i + 1]),
                    c = VertexOf(body, body.Indices[i + 2]);
        const float d = (b.Y - c.Y) * (a.X - c.X) + (c.X - b.X) * (a.Y - c.Y);
        if (std::fabs(d) < 1e-9f) continue; // an upright face
        const float u = ((b.Y - c.Y) * (x - c.X) + (c.X - b.X) * (y - c.Y)) / d;
        const float v = ((c.Y - a.Y) * (x - c.X) + (a.X - c.X) * (y - c.Y)) / d;
        if (u < 0.0f || v < 0.0f || u + v > 1.0f) continue;
        top = std::fmax(top, u * a.Z + v * b.Z + (1.0f - u - v) * c.Z);
    }
    return top;
}

} // namespace

void AddDemoCameraTable(CarTypeDesc *d, int index, const SolidPlatformDesc &body)
{
    const DemoCameraShape &s = kShapes[index >= 0 && index < 3 ? index : 0];
    // The in-car placements from the body's own shape along its centre line: the nose (its
    // farthest point forward), the bonnet (the front's low top) and the windscreen's foot (where,
    // going back from the nose, the top first rises well above the bonnet).
    float nose = 0.0f;
    for (size_t i = 0; i < body.Vertices.size() / body.VertexStride; i++)
        nose = std::fmax(nose, VertexOf(body, (uint16_t)i).X);
    const float step = 0.05f;
    float bonnet = TopAt(body, nose - 0.3f, 0.0f), screen = nose;
    for (float x = nose - 0.3f; x > 0.0f; x -= step)
    {
        const float top = TopAt(body, x, 0.0f);
        if (top > bonnet + 0.25f) break;
        bonnet = std::fmin(bonnet, top);
        screen = x;
    }
    // Bumper: just ahead of the nose at the bumper's height. Hood: over the bonnet a third of the
    // way from the windscreen to the nose, high enough to see over it. Driver's seat: inside the
    // cabin, behind the windscreen (the chase camera hides the car it sits in).
    const float hoodX = screen + (nose - screen) / 3.0f;
    const float hoodZ = std::fmax(TopAt(body, hoodX, 0.0f), bonnet) + 0.3f;
    // Type, pitch (16-bit angle), forward, height, side.
    d->Cameras = {
        {0, 0x0400, -6.5f * s.Length, 2.1f * s.Height, 0.0f},  // near chase
        {1, 0x0300, -9.0f * s.Length, 2.8f * s.Height, 0.0f},  // far chase
        {2, 0x0000, nose + 0.15f, 0.55f * s.Height, 0.0f},     // bumper
        {3, 0x0040, screen - 1.1f, bonnet + 0.35f, -0.35f},    // driver's seat
        {4, 0x0100, hoodX, hoodZ, 0.0f},                       // hood
        {5, 0x0600, -4.5f * s.Length, 3.4f * s.Height, 0.0f},  // high chase
    };
    d->SplitCameras = {
        {0, 0x0480, -5.5f * s.Length, 1.9f * s.Height, 0.0f},
        {1, 0x0380, -7.5f * s.Length, 2.5f * s.Height, 0.0f},
        {2, 0x0000, nose + 0.15f, 0.55f * s.Height, 0.0f},
        {4, 0x0100, hoodX, hoodZ, 0.0f},
    };
    d->CameraSpeedScale = s.SpeedScale;
}
