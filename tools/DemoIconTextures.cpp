#include "tools/DemoIconTextures.h"

#include "feng/widgets/UIWidgetMenu.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
const int kSize = 64;
const int kSamples = 4; // per side of a texel, for smooth edges

// A region of the icon in units of the tile (0..1 across, 0..1 down).
using Region = std::function<bool(float x, float y)>;

struct Canvas
{
    std::vector<uint32_t> *Texels;

    // Lays the colour over the texels the region covers, in proportion to the cover.
    void Paint(uint32_t colour, const Region &region) const
    {
        for (int ty = 0; ty < kSize; ty++)
            for (int tx = 0; tx < kSize; tx++)
            {
                int covered = 0;
                for (int sy = 0; sy < kSamples; sy++)
                    for (int sx = 0; sx < kSamples; sx++)
                        if (region((tx + (sx + 0.5f) / kSamples) / kSize, (ty + (sy + 0.5f) / kSamples) / kSize))
                            covered++;
                if (covered == 0) continue;
                uint32_t &t = (*Texels)[(size_t)ty * kSize + tx];
                t = Mix(t, colour, covered, kSamples * kSamples);
            }
    }

    static uint32_t Mix(uint32_t under, uint32_t over, int part, int whole)
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int a = (int)(under >> shift & 0xFF), b = (int)(over >> shift & 0xFF);
            out |= (uint32_t)((a * (whole - part) + b * part + whole / 2) / whole) << shift;
        }
        return out;
    }
};

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

Region Disc(float cx, float cy, float r)
{
    return [=](float x, float y) { return Length(x - cx, y - cy) <= r; };
}

Region Ring(float cx, float cy, float r, float width)
{
    return [=](float x, float y) { return std::fabs(Length(x - cx, y - cy) - r) <= width * 0.5f; };
}

Region Box(float x0, float y0, float x1, float y1)
{
    return [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// A box with corners rounded by the radius.
Region RoundedBox(float x0, float y0, float x1, float y1, float r)
{
    return [=](float x, float y) {
        const float dx = std::max(std::max(x0 + r - x, x - (x1 - r)), 0.0f);
        const float dy = std::max(std::max(y0 + r - y, y - (y1 - r)), 0.0f);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && Length(dx, dy) <= r;
    };
}

// A stroke of the given width between two points, with round ends.
Region Segment(float ax, float ay, float bx, float by, float width)
{
    return [=](float x, float y) {
        const float vx = bx - ax, vy = by - ay;
        const float len2 = vx * vx + vy * vy;
        const float t = len2 > 0.0f ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0f, 1.0f) : 0.0f;
        return Length(x - (ax + t * vx), y - (ay + t * vy)) <= width * 0.5f;
    };
}

// The triangle of three points.
Region Triangle(float ax, float ay, float bx, float by, float cx, float cy)
{
    return [=](float x, float y) {
        const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
        const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
        const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    };
}

Region Either(Region a, Region b)
{
    return [=](float x, float y) { return a(x, y) || b(x, y); };
}

Region Without(Region a, Region b)
{
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

// The icon's colours: the tile, its rim, the strokes and the accents.
struct Palette
{
    uint32_t Tile, Rim, Stroke, Accent, Shade;
};

// The colour at the given brightness (255: itself), opaque.
uint32_t Shade(uint32_t colour, uint32_t level)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((colour >> shift & 0xFF) * level / 255) << shift;
    return out;
}

void DrawShape(const Canvas &c, const Palette &p, DemoIconShape shape)
{
    const float w = 0.07f; // a stroke's width
    switch (shape)
    {
    case DEMO_ICON_ROAD:
        // Two verges narrowing to the horizon, the centre line's dashes between, a sun behind.
        c.Paint(p.Accent, Without(Disc(0.72f, 0.2f, 0.1f), Box(0, 0.24f, 1, 1)));
        c.Paint(p.Shade, Triangle(0.16f, 0.84f, 0.84f, 0.84f, 0.5f, 0.22f));
        c.Paint(p.Stroke, Segment(0.16f, 0.84f, 0.47f, 0.24f, w));
        c.Paint(p.Stroke, Segment(0.84f, 0.84f, 0.53f, 0.24f, w));
        c.Paint(p.Stroke, Segment(0.2f, 0.24f, 0.8f, 0.24f, 0.035f));
        for (float y : {0.74f, 0.56f, 0.42f})
            c.Paint(p.Accent, Segment(0.5f, y, 0.5f, y - (y - 0.24f) * 0.25f, 0.03f + (y - 0.24f) * 0.06f));
        break;
    case DEMO_ICON_CHECKERED_FLAG:
        // A pole and a flag of checks.
        c.Paint(p.Stroke, Segment(0.24f, 0.16f, 0.24f, 0.86f, w));
        c.Paint(p.Stroke, Box(0.27f, 0.18f, 0.82f, 0.58f));
        for (int row = 0; row < 4; row++)
            for (int col = 0; col < 5; col++)
                if (((row + col) & 1) != 0)
                    c.Paint(p.Shade, Box(0.27f + col * 0.11f, 0.18f + row * 0.1f, 0.38f + col * 0.11f, 0.28f + row * 0.1f));
        break;
    case DEMO_ICON_TROPHY:
        // A cup on a stem and a plinth, with handles and a star.
        c.Paint(p.Stroke, Either(Box(0.32f, 0.18f, 0.68f, 0.3f), Without(Disc(0.5f, 0.3f, 0.18f), Box(0, 0, 1, 0.3f))));
        c.Paint(p.Stroke, Ring(0.3f, 0.32f, 0.08f, 0.05f));
        c.Paint(p.Stroke, Ring(0.7f, 0.32f, 0.08f, 0.05f));
        c.Paint(p.Stroke, Box(0.46f, 0.46f, 0.54f, 0.66f));
        c.Paint(p.Stroke, RoundedBox(0.32f, 0.66f, 0.68f, 0.82f, 0.03f));
        c.Paint(p.Accent, Triangle(0.5f, 0.2f, 0.43f, 0.36f, 0.57f, 0.36f));
        c.Paint(p.Accent, Triangle(0.5f, 0.4f, 0.42f, 0.26f, 0.58f, 0.26f));
        break;
    case DEMO_ICON_GLOBE:
        // A sphere's outline, its equator and tropics and two meridians.
        c.Paint(p.Stroke, Ring(0.5f, 0.5f, 0.32f, w));
        c.Paint(p.Stroke, Segment(0.2f, 0.5f, 0.8f, 0.5f, 0.05f));
        c.Paint(p.Stroke, Segment(0.26f, 0.34f, 0.74f, 0.34f, 0.04f));
        c.Paint(p.Stroke, Segment(0.26f, 0.66f, 0.74f, 0.66f, 0.04f));
        c.Paint(p.Stroke, Segment(0.5f, 0.18f, 0.5f, 0.82f, 0.05f));
        c.Paint(p.Stroke, [](float x, float y) {
            const float dx = (x - 0.5f) / 0.15f, dy = (y - 0.5f) / 0.32f;
            const float r = Length(dx, dy);
            return std::fabs(r - 1.0f) <= 0.14f && std::fabs(y - 0.5f) <= 0.32f;
        });
        break;
    case DEMO_ICON_WRENCH:
        // A handle across the tile, an open jaw at its top end, a hole at its foot.
        c.Paint(p.Stroke, Segment(0.3f, 0.72f, 0.62f, 0.38f, 0.12f));
        c.Paint(p.Stroke, Without(Disc(0.67f, 0.33f, 0.17f), Either(Disc(0.76f, 0.24f, 0.09f),
                                                                    Segment(0.76f, 0.24f, 0.95f, 0.05f, 0.16f))));
        c.Paint(p.Stroke, Disc(0.29f, 0.73f, 0.1f));
        c.Paint(p.Shade, Disc(0.29f, 0.73f, 0.04f));
        break;
    case DEMO_ICON_SPEAKER:
        // A cone and its box, with two sound waves.
        c.Paint(p.Stroke, Box(0.18f, 0.4f, 0.32f, 0.6f));
        c.Paint(p.Stroke, Either(Triangle(0.3f, 0.42f, 0.5f, 0.22f, 0.5f, 0.78f), Box(0.3f, 0.42f, 0.5f, 0.58f)));
        for (float r : {0.14f, 0.26f})
            c.Paint(p.Accent, Without(Ring(0.52f, 0.5f, r, 0.05f), Either(Box(0, 0, 0.55f, 1),
                                                                           [=](float x, float y) {
                                                                               return std::fabs(y - 0.5f) > (x - 0.52f) * 1.1f;
                                                                           })));
        break;
    case DEMO_ICON_MONITOR:
        // A screen in its bezel on a stand, a highlight across the glass.
        c.Paint(p.Stroke, RoundedBox(0.14f, 0.2f, 0.86f, 0.66f, 0.04f));
        c.Paint(p.Shade, Box(0.19f, 0.25f, 0.81f, 0.61f));
        c.Paint(p.Accent, Triangle(0.19f, 0.25f, 0.45f, 0.25f, 0.19f, 0.5f));
        c.Paint(p.Stroke, Box(0.46f, 0.66f, 0.54f, 0.76f));
        c.Paint(p.Stroke, RoundedBox(0.32f, 0.76f, 0.68f, 0.82f, 0.02f));
        break;
    case DEMO_ICON_STEERING_WHEEL:
        // A rim, a hub and three spokes.
        c.Paint(p.Stroke, Ring(0.5f, 0.5f, 0.3f, 0.09f));
        c.Paint(p.Stroke, Segment(0.22f, 0.48f, 0.78f, 0.48f, w));
        c.Paint(p.Stroke, Segment(0.5f, 0.5f, 0.5f, 0.78f, w));
        c.Paint(p.Accent, Disc(0.5f, 0.5f, 0.09f));
        c.Paint(p.Accent, Segment(0.4f, 0.21f, 0.6f, 0.21f, 0.06f));
        break;
    case DEMO_ICON_PLAYER:
        // A head and shoulders.
        c.Paint(p.Stroke, Disc(0.5f, 0.34f, 0.14f));
        c.Paint(p.Stroke, Without(Disc(0.5f, 0.86f, 0.3f), Box(0, 0.84f, 1, 1)));
        c.Paint(p.Accent, Without(Ring(0.5f, 0.34f, 0.14f, 0.04f), Box(0, 0.34f, 1, 1)));
        break;
    case DEMO_ICON_GAMEPAD:
        // A pad's body and grips, a cross on the left, four buttons on the right.
        c.Paint(p.Stroke, Either(RoundedBox(0.14f, 0.34f, 0.86f, 0.64f, 0.12f),
                                 Either(Segment(0.26f, 0.55f, 0.2f, 0.72f, 0.16f), Segment(0.74f, 0.55f, 0.8f, 0.72f, 0.16f))));
        c.Paint(p.Shade, Either(Box(0.22f, 0.46f, 0.38f, 0.52f), Box(0.27f, 0.41f, 0.33f, 0.57f)));
        c.Paint(p.Accent, Disc(0.68f, 0.42f, 0.03f));
        c.Paint(p.Accent, Disc(0.68f, 0.56f, 0.03f));
        c.Paint(p.Shade, Disc(0.61f, 0.49f, 0.03f));
        c.Paint(p.Shade, Disc(0.75f, 0.49f, 0.03f));
        break;
    case DEMO_ICON_MUSIC_NOTE:
        // Two quavers joined by a beam.
        c.Paint(p.Stroke, Segment(0.38f, 0.26f, 0.38f, 0.7f, 0.06f));
        c.Paint(p.Stroke, Segment(0.72f, 0.2f, 0.72f, 0.64f, 0.06f));
        c.Paint(p.Stroke, Segment(0.38f, 0.26f, 0.72f, 0.2f, 0.1f));
        c.Paint(p.Stroke, [](float x, float y) { return Length((x - 0.31f) / 0.1f, (y - 0.72f) / 0.075f) <= 1.0f; });
        c.Paint(p.Stroke, [](float x, float y) { return Length((x - 0.65f) / 0.1f, (y - 0.66f) / 0.075f) <= 1.0f; });
        c.Paint(p.Accent, Segment(0.38f, 0.36f, 0.72f, 0.3f, 0.05f));
        break;
    case DEMO_ICON_CIRCUIT:
        // A loop of straights and bends with a chequered start line.
        c.Paint(p.Stroke, Without(RoundedBox(0.14f, 0.24f, 0.86f, 0.76f, 0.2f), RoundedBox(0.23f, 0.33f, 0.77f, 0.67f, 0.11f)));
        for (int i = 0; i < 6; i++)
            c.Paint((i & 1) != 0 ? p.Shade : p.Accent,
                    Box(0.45f + (i & 1) * 0.05f, 0.67f + (i >> 1) * 0.03f, 0.5f + (i & 1) * 0.05f, 0.7f + (i >> 1) * 0.03f));
        break;
    case DEMO_ICON_DRIFT:
        // A car from above, turned across its path, and the curving marks its tyres leave.
        for (float offset : {0.0f, 0.12f})
            c.Paint(p.Accent, [=](float x, float y) {
                const float r = Length(x - 0.9f, y - 0.95f);
                return std::fabs(r - (0.58f + offset)) <= 0.025f && x < 0.55f && y > 0.45f;
            });
        c.Paint(p.Stroke, [](float x, float y) {
            // The body: a rounded box turned by 35 degrees about (0.6, 0.42).
            const float a = 0.61f, cs = std::cos(a), sn = std::sin(a);
            const float dx = x - 0.6f, dy = y - 0.42f;
            const float u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            const float qx = std::max(std::fabs(u) - 0.17f, 0.0f), qy = std::max(std::fabs(v) - 0.07f, 0.0f);
            return Length(qx, qy) <= 0.05f;
        });
        c.Paint(p.Shade, [](float x, float y) {
            // The windscreen.
            const float a = 0.61f, cs = std::cos(a), sn = std::sin(a);
            const float dx = x - 0.6f, dy = y - 0.42f;
            const float u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            return u > 0.02f && u < 0.09f && std::fabs(v) < 0.07f;
        });
        break;
    case DEMO_ICON_PLAY:
        // A triangle pointing on, inside a ring.
        c.Paint(p.Accent, Ring(0.5f, 0.5f, 0.33f, 0.05f));
        c.Paint(p.Stroke, Triangle(0.4f, 0.3f, 0.4f, 0.7f, 0.72f, 0.5f));
        break;
    case DEMO_ICON_RESTART:
        // Three quarters of a circle, its end an arrowhead pointing back to where it began.
        c.Paint(p.Stroke, Without(Ring(0.5f, 0.52f, 0.26f, 0.09f), Box(0.5f, 0.0f, 1.0f, 0.5f)));
        c.Paint(p.Stroke, Triangle(0.5f, 0.14f, 0.5f, 0.38f, 0.7f, 0.26f));
        c.Paint(p.Accent, Disc(0.5f, 0.52f, 0.06f));
        break;
    case DEMO_ICON_EXIT:
        // An open door in its frame, an arrow passing out through it.
        c.Paint(p.Shade, Box(0.2f, 0.18f, 0.52f, 0.82f));
        c.Paint(p.Stroke, Without(Box(0.18f, 0.16f, 0.54f, 0.84f), Box(0.23f, 0.21f, 0.49f, 0.84f)));
        c.Paint(p.Stroke, Triangle(0.23f, 0.21f, 0.4f, 0.28f, 0.23f, 0.84f));
        c.Paint(p.Stroke, Triangle(0.4f, 0.28f, 0.4f, 0.76f, 0.23f, 0.84f));
        c.Paint(p.Accent, Segment(0.46f, 0.5f, 0.7f, 0.5f, 0.08f));
        c.Paint(p.Accent, Triangle(0.66f, 0.36f, 0.66f, 0.64f, 0.84f, 0.5f));
        break;
    case DEMO_ICON_STATS:
        // A base line and four bars of different heights, the tallest in the accent.
        c.Paint(p.Stroke, Segment(0.18f, 0.8f, 0.82f, 0.8f, 0.05f));
        {
            const float tops[4] = {0.56f, 0.4f, 0.24f, 0.48f};
            for (int i = 0; i < 4; i++)
                c.Paint(i == 2 ? p.Accent : p.Stroke, Box(0.22f + 0.15f * (float)i, tops[i], 0.32f + 0.15f * (float)i, 0.78f));
        }
        break;
    case DEMO_ICON_REPLAY:
        // A frame of film with its sprocket holes, a double arrow back across it.
        c.Paint(p.Stroke, RoundedBox(0.16f, 0.26f, 0.84f, 0.74f, 0.04f));
        for (int i = 0; i < 5; i++)
        {
            const float x = 0.22f + 0.13f * (float)i;
            c.Paint(p.Shade, Box(x, 0.29f, x + 0.07f, 0.35f));
            c.Paint(p.Shade, Box(x, 0.65f, x + 0.07f, 0.71f));
        }
        c.Paint(p.Accent, Triangle(0.5f, 0.4f, 0.5f, 0.6f, 0.32f, 0.5f));
        c.Paint(p.Accent, Triangle(0.68f, 0.4f, 0.68f, 0.6f, 0.5f, 0.5f));
        break;
    case DEMO_ICON_ALERT:
        // A ring round an exclamation mark.
        c.Paint(p.Accent, Ring(0.5f, 0.5f, 0.32f, 0.08f));
        c.Paint(p.Stroke, Segment(0.5f, 0.28f, 0.5f, 0.55f, 0.13f));
        c.Paint(p.Stroke, Disc(0.5f, 0.7f, 0.075f));
        break;
    case DEMO_ICON_DRAG:
        // A post with three lights, the lowest lit, over a straight's two lines.
        c.Paint(p.Stroke, RoundedBox(0.36f, 0.14f, 0.64f, 0.66f, 0.06f));
        c.Paint(p.Shade, Disc(0.5f, 0.25f, 0.07f));
        c.Paint(p.Shade, Disc(0.5f, 0.4f, 0.07f));
        c.Paint(p.Accent, Disc(0.5f, 0.55f, 0.07f));
        c.Paint(p.Stroke, Segment(0.5f, 0.66f, 0.5f, 0.76f, w));
        c.Paint(p.Stroke, Segment(0.14f, 0.84f, 0.86f, 0.84f, 0.05f));
        c.Paint(p.Accent, Segment(0.2f, 0.76f, 0.34f, 0.76f, 0.04f));
        c.Paint(p.Accent, Segment(0.66f, 0.76f, 0.8f, 0.76f, 0.04f));
        break;
    case DEMO_ICON_SPRINT:
        // A start dot, a road bending once, a flag at its end.
        c.Paint(p.Accent, Disc(0.2f, 0.78f, 0.08f));
        c.Paint(p.Stroke, Segment(0.2f, 0.78f, 0.46f, 0.56f, 0.09f));
        c.Paint(p.Stroke, Segment(0.46f, 0.56f, 0.6f, 0.6f, 0.09f));
        c.Paint(p.Stroke, Segment(0.6f, 0.6f, 0.72f, 0.4f, 0.09f));
        c.Paint(p.Stroke, Segment(0.72f, 0.4f, 0.72f, 0.14f, 0.045f));
        for (int row = 0; row < 2; row++)
            for (int col = 0; col < 3; col++)
                c.Paint(((row + col) & 1) != 0 ? p.Shade : p.Accent,
                        Box(0.74f + col * 0.05f, 0.14f + row * 0.06f, 0.79f + col * 0.05f, 0.2f + row * 0.06f));
        break;
    case DEMO_ICON_KNOCKOUT:
        // Three cars from above in a column, the last one crossed out.
        for (int i = 0; i < 3; i++)
        {
            const float y = 0.22f + 0.24f * (float)i;
            c.Paint(p.Stroke, RoundedBox(0.3f, y - 0.07f, 0.7f, y + 0.07f, 0.05f));
            c.Paint(p.Shade, Box(0.52f, y - 0.05f, 0.6f, y + 0.05f));
        }
        c.Paint(p.Accent, Segment(0.2f, 0.58f, 0.8f, 0.82f, 0.07f));
        c.Paint(p.Accent, Segment(0.8f, 0.58f, 0.2f, 0.82f, 0.07f));
        break;
    case DEMO_ICON_CAR:
        // A body with its cabin and windows, two wheels with their hubs.
        c.Paint(p.Stroke, RoundedBox(0.12f, 0.44f, 0.88f, 0.66f, 0.06f));
        c.Paint(p.Stroke, Either(Triangle(0.26f, 0.46f, 0.38f, 0.28f, 0.38f, 0.46f),
                                 Either(Box(0.38f, 0.28f, 0.62f, 0.46f), Triangle(0.62f, 0.28f, 0.74f, 0.46f, 0.62f, 0.46f))));
        c.Paint(p.Shade, Either(Triangle(0.32f, 0.44f, 0.4f, 0.32f, 0.4f, 0.44f), Box(0.42f, 0.32f, 0.49f, 0.44f)));
        c.Paint(p.Shade, Either(Box(0.51f, 0.32f, 0.6f, 0.44f), Triangle(0.6f, 0.32f, 0.68f, 0.44f, 0.6f, 0.44f)));
        for (float x : {0.3f, 0.7f})
        {
            c.Paint(p.Shade, Disc(x, 0.68f, 0.11f));
            c.Paint(p.Accent, Disc(x, 0.68f, 0.05f));
        }
        break;
    case DEMO_ICON_SPRAY_CAN:
        // A can with its cap and nozzle, a cloud of dots from the nozzle.
        c.Paint(p.Stroke, RoundedBox(0.26f, 0.38f, 0.5f, 0.84f, 0.05f));
        c.Paint(p.Shade, Box(0.3f, 0.5f, 0.46f, 0.7f));
        c.Paint(p.Stroke, Box(0.32f, 0.28f, 0.44f, 0.36f));
        c.Paint(p.Accent, Box(0.44f, 0.29f, 0.5f, 0.33f));
        {
            const float mist[5][3] = {{0.62f, 0.24f, 0.04f}, {0.7f, 0.32f, 0.05f}, {0.64f, 0.4f, 0.035f},
                                      {0.78f, 0.22f, 0.035f}, {0.8f, 0.4f, 0.04f}};
            for (const auto &d : mist) c.Paint(p.Accent, Disc(d[0], d[1], d[2]));
        }
        break;
    case DEMO_ICON_ENVELOPE:
        // A closed envelope: its body and the flap's two edges meeting in the middle.
        c.Paint(p.Stroke, RoundedBox(0.14f, 0.26f, 0.86f, 0.74f, 0.04f));
        c.Paint(p.Shade, Segment(0.18f, 0.3f, 0.5f, 0.54f, 0.06f));
        c.Paint(p.Shade, Segment(0.82f, 0.3f, 0.5f, 0.54f, 0.06f));
        c.Paint(p.Accent, Disc(0.5f, 0.54f, 0.06f));
        break;
    case DEMO_ICON_CAMERA:
        // A camera's body with its lens and flash.
        c.Paint(p.Stroke, RoundedBox(0.14f, 0.32f, 0.86f, 0.76f, 0.06f));
        c.Paint(p.Stroke, RoundedBox(0.36f, 0.22f, 0.6f, 0.34f, 0.03f));
        c.Paint(p.Shade, Disc(0.5f, 0.54f, 0.16f));
        c.Paint(p.Accent, Disc(0.5f, 0.54f, 0.09f));
        c.Paint(p.Accent, Box(0.7f, 0.38f, 0.8f, 0.44f));
        break;
    }
}
} // namespace

TextureDesc DemoIconTexture(const char *name, uint32_t hash, uint32_t accent, DemoIconShape shape, DemoIconStyle style)
{
    Palette p = {0xFF101826u, accent, 0xFFF2F4F8u, accent, 0xFF2A3448u};
    if (style == DEMO_ICON_ONE_HUE)
        p = {Shade(accent, 0x8C), Shade(accent, 0xC8), Shade(accent, 0xFF), Shade(accent, 0xE6), Shade(accent, 0xA6)};
    else if (style == DEMO_ICON_ACCENT_TILE)
        p = {Shade(accent, 0xB8), 0xFFE8ECF2u, 0xFFF8FAFCu, 0xFF101826u, Shade(accent, 0x60)};
    TextureDesc t = SolidColourTexture(name, kSize, 0x00000000u);
    t.Hash = hash;
    t.BlendMode = 1; // the corners outside the tile are clear
    const Canvas c{&t.Texels};
    c.Paint(p.Rim, RoundedBox(0.0f, 0.0f, 1.0f, 1.0f, 0.16f));
    c.Paint(p.Tile, RoundedBox(0.05f, 0.05f, 0.95f, 0.95f, 0.12f));
    DrawShape(c, p, shape);
    return t;
}

void AppendDemoIconTextures(std::vector<TextureDesc> &textures, const DemoIconRow *rows, size_t count,
                            DemoIconStyle style)
{
    for (size_t i = 0; i < count; i++)
        textures.push_back(DemoIconTexture(rows[i].Name, rows[i].Hash, rows[i].Colour, rows[i].Shape, style));
}

namespace
{
Region GlyphRegion(DemoGlyph glyph)
{
    switch (glyph)
    {
    case DEMO_GLYPH_PLAY:
        return Triangle(0.3f, 0.2f, 0.3f, 0.8f, 0.8f, 0.5f);
    case DEMO_GLYPH_PAUSE:
        return Either(Box(0.26f, 0.2f, 0.42f, 0.8f), Box(0.58f, 0.2f, 0.74f, 0.8f));
    case DEMO_GLYPH_SLOW:
        return Either(Triangle(0.46f, 0.28f, 0.46f, 0.72f, 0.82f, 0.5f),
                      Either(Disc(0.2f, 0.5f, 0.06f), Disc(0.35f, 0.5f, 0.06f)));
    case DEMO_GLYPH_SKIP_BACK:
        return Either(Box(0.16f, 0.24f, 0.26f, 0.76f),
                      Either(Triangle(0.52f, 0.24f, 0.52f, 0.76f, 0.26f, 0.5f), Triangle(0.84f, 0.24f, 0.84f, 0.76f, 0.52f, 0.5f)));
    case DEMO_GLYPH_SKIP_FORWARD:
        return Either(Box(0.74f, 0.24f, 0.84f, 0.76f),
                      Either(Triangle(0.16f, 0.24f, 0.16f, 0.76f, 0.48f, 0.5f), Triangle(0.48f, 0.24f, 0.48f, 0.76f, 0.74f, 0.5f)));
    case DEMO_GLYPH_CAMERA:
        return Without(Either(RoundedBox(0.14f, 0.32f, 0.7f, 0.74f, 0.06f), Triangle(0.7f, 0.53f, 0.88f, 0.34f, 0.88f, 0.72f)),
                       Ring(0.42f, 0.53f, 0.11f, 0.05f));
    case DEMO_GLYPH_EXIT:
        return Either(Segment(0.24f, 0.24f, 0.76f, 0.76f, 0.16f), Segment(0.76f, 0.24f, 0.24f, 0.76f, 0.16f));
    case DEMO_GLYPH_HIDE:
        return Either(Either(Segment(0.22f, 0.28f, 0.5f, 0.56f, 0.14f), Segment(0.78f, 0.28f, 0.5f, 0.56f, 0.14f)),
                      Box(0.2f, 0.68f, 0.8f, 0.8f));
    case DEMO_GLYPH_LEFT:
        return Triangle(0.72f, 0.16f, 0.72f, 0.84f, 0.22f, 0.5f);
    }
    return Box(0, 0, 0, 0);
}

// The region grown by the width in every direction (sampled in sixteen directions).
Region Grown(Region r, float width)
{
    return [=](float x, float y) {
        if (r(x, y)) return true;
        for (int k = 0; k < 16; k++)
        {
            const float a = 6.2831853f * (float)k / 16.0f;
            if (r(x + width * std::cos(a), y + width * std::sin(a))) return true;
        }
        return false;
    };
}
} // namespace

TextureDesc DemoGlyphTexture(const char *name, DemoGlyph glyph, uint32_t fill)
{
    TextureDesc t = SolidColourTexture(name, kSize, 0x00000000u);
    t.BlendMode = 1;
    const Canvas c{&t.Texels};
    const Region shape = GlyphRegion(glyph);
    c.Paint(0xFF101418u, Grown(shape, 0.06f));
    c.Paint(fill, shape);
    return t;
}

void AppendDemoOptionArrowTextures(std::vector<TextureDesc> &textures)
{
    const struct
    {
        const char *Name;
        uint32_t Hash;
        uint32_t Fill;
    } arrows[] = {
        {"OPTION_ARROW", FE_WIDGET_ARROW_TEXTURE, 0xFFFFFFFFu},
        {"OPTION_ARROW_ALT", FE_WIDGET_ARROW_TEXTURE_ALT, 0xFFFFFFFFu},
        {"OPTION_ARROW_GREY_LEFT", FE_WIDGET_ARROW_TEXTURE_GREY_LEFT, 0xFF808080u},
        {"OPTION_ARROW_GREY_RIGHT", FE_WIDGET_ARROW_TEXTURE_GREY_RIGHT, 0xFF808080u},
    };
    for (const auto &a : arrows)
    {
        textures.push_back(DemoGlyphTexture(a.Name, DEMO_GLYPH_LEFT, a.Fill));
        textures.back().Hash = a.Hash;
    }
}
