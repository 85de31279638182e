#include "tools/DemoTipPictures.h"

#include <algorithm>
#include <cmath>

const char *const kDemoTipPictureNames[DEMO_TIP_PICTURES] = {"LOADING_TIP_GARAGE", "LOADING_TIP_CITY",
                                                            "LOADING_TIP_RACE"};

namespace
{

const int W = DEMO_TIP_PICTURE_WIDTH, H = DEMO_TIP_PICTURE_HEIGHT;

struct Rgb
{
    float R, G, B;
};

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

// A small painter over the picture's texels: rectangles, convex polygons, discs and gradients,
// each optionally blended over what is there.
class Canvas
{
  public:
    Canvas() : Texels((size_t)W * H, 0xFF000000u) {}

    void Plot(int x, int y, Rgb c, float alpha = 1.0f)
    {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return;
        uint32_t &t = Texels[(size_t)y * W + x];
        const Rgb old = {(float)(t >> 16 & 0xFF), (float)(t >> 8 & 0xFF), (float)(t & 0xFF)};
        const Rgb out = Mix(old, c, std::clamp(alpha, 0.0f, 1.0f));
        auto channel = [](float v) { return (uint32_t)std::clamp((int)std::lround(v), 0, 255); };
        t = 0xFF000000u | channel(out.R) << 16 | channel(out.G) << 8 | channel(out.B);
    }
    void Rect(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1.0f)
    {
        for (int y = (int)std::floor(y0); y < (int)std::ceil(y1); y++)
            for (int x = (int)std::floor(x0); x < (int)std::ceil(x1); x++)
                Plot(x, y, c, alpha);
    }
    // A vertical gradient from the top colour to the bottom colour over [y0, y1).
    void VerticalGradient(int y0, int y1, Rgb top, Rgb bottom)
    {
        for (int y = y0; y < y1; y++)
        {
            const Rgb c = Mix(top, bottom, (float)(y - y0) / (float)std::max(1, y1 - y0 - 1));
            for (int x = 0; x < W; x++)
                Plot(x, y, c);
        }
    }
    // A convex polygon, filled by rows through pixel centres.
    void Polygon(const float (*p)[2], int n, Rgb c, float alpha = 1.0f)
    {
        float minY = p[0][1], maxY = p[0][1];
        for (int i = 1; i < n; i++)
        {
            minY = std::min(minY, p[i][1]);
            maxY = std::max(maxY, p[i][1]);
        }
        for (int y = std::max(0, (int)std::floor(minY)); y <= std::min(H - 1, (int)std::ceil(maxY)); y++)
        {
            const float cy = (float)y + 0.5f;
            float left = 1e9f, right = -1e9f;
            for (int i = 0; i < n; i++)
            {
                const float *a = p[i], *b = p[(i + 1) % n];
                if ((cy < a[1]) == (cy < b[1]))
                    continue;
                const float x = a[0] + (cy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                left = std::min(left, x);
                right = std::max(right, x);
            }
            for (int x = (int)std::ceil(left - 0.5f); (float)x + 0.5f <= right; x++)
                Plot(x, y, c, alpha);
        }
    }
    // A disc; its rim softened over one pixel.
    void Disc(float cx, float cy, float r, Rgb c, float alpha = 1.0f)
    {
        for (int y = (int)(cy - r - 1); y <= (int)(cy + r + 1); y++)
            for (int x = (int)(cx - r - 1); x <= (int)(cx + r + 1); x++)
            {
                const float d = std::hypot((float)x + 0.5f - cx, (float)y + 0.5f - cy);
                Plot(x, y, c, alpha * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
            }
    }
    // A soft glow: alpha falling off with the distance from the centre.
    void Glow(float cx, float cy, float r, Rgb c, float strength)
    {
        for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
            for (int x = (int)(cx - r); x <= (int)(cx + r); x++)
            {
                const float d = std::hypot((float)x + 0.5f - cx, (float)y + 0.5f - cy) / r;
                if (d < 1.0f)
                    Plot(x, y, c, strength * (1.0f - d) * (1.0f - d));
            }
    }

    std::vector<uint32_t> Texels;
};

// A fixed sequence for windows and stars, so that every data set draws the same pictures.
struct Draws
{
    uint32_t Seed;
    float Next()
    {
        Seed = Seed * 1664525u + 1013904223u;
        return (float)(Seed >> 8) / 16777216.0f;
    }
};

// A car seen from the side: body, glasshouse, wheels with rims, head and tail lights; facing right.
void SideCar(Canvas &c, float x, float y, float length, Rgb body)
{
    const float s = length / 120.0f;
    const float lower[][2] = {{x, y - 14 * s},           {x + 6 * s, y - 24 * s},   {x + 112 * s, y - 25 * s},
                              {x + 120 * s, y - 17 * s}, {x + 119 * s, y - 6 * s}, {x + 1 * s, y - 6 * s}};
    c.Polygon(lower, 6, body);
    const float cabin[][2] = {{x + 28 * s, y - 24 * s}, {x + 44 * s, y - 38 * s}, {x + 80 * s, y - 38 * s},
                              {x + 96 * s, y - 24 * s}};
    c.Polygon(cabin, 4, body);
    const float glass[][2] = {{x + 33 * s, y - 25 * s}, {x + 46 * s, y - 35 * s}, {x + 78 * s, y - 35 * s},
                              {x + 91 * s, y - 25 * s}};
    c.Polygon(glass, 4, {40, 60, 80});
    c.Rect(x + 61 * s, y - 36 * s, x + 63 * s, y - 24 * s, body);
    c.Rect(x + 2 * s, y - 17 * s, x + 118 * s, y - 16 * s, Mix(body, {255, 255, 255}, 0.35f));
    c.Rect(x + 114 * s, y - 21 * s, x + 120 * s, y - 17 * s, {255, 240, 200});
    c.Rect(x, y - 21 * s, x + 4 * s, y - 17 * s, {220, 20, 20});
    for (float wx : {x + 24 * s, x + 96 * s})
    {
        c.Disc(wx, y - 6 * s, 11 * s, {20, 20, 22});
        c.Disc(wx, y - 6 * s, 6.5f * s, {170, 175, 185});
        c.Disc(wx, y - 6 * s, 2.0f * s, {60, 60, 65});
    }
}

// A car seen from behind: body, rear window, tail lights, bumper and tyres.
void RearCar(Canvas &c, float cx, float bottom, float width, Rgb body)
{
    const float s = width / 60.0f;
    c.Rect(cx - 27 * s, bottom - 8 * s, cx - 17 * s, bottom, {18, 18, 20});
    c.Rect(cx + 17 * s, bottom - 8 * s, cx + 27 * s, bottom, {18, 18, 20});
    const float shell[][2] = {{cx - 30 * s, bottom - 6 * s}, {cx - 29 * s, bottom - 24 * s}, {cx + 29 * s, bottom - 24 * s},
                              {cx + 30 * s, bottom - 6 * s}};
    c.Polygon(shell, 4, body);
    const float roof[][2] = {{cx - 24 * s, bottom - 24 * s}, {cx - 18 * s, bottom - 36 * s},
                             {cx + 18 * s, bottom - 36 * s}, {cx + 24 * s, bottom - 24 * s}};
    c.Polygon(roof, 4, body);
    const float window[][2] = {{cx - 21 * s, bottom - 25 * s}, {cx - 16 * s, bottom - 34 * s},
                               {cx + 16 * s, bottom - 34 * s}, {cx + 21 * s, bottom - 25 * s}};
    c.Polygon(window, 4, {30, 40, 55});
    for (float side : {-1.0f, 1.0f})
    {
        c.Rect(cx + side * 26 * s - 5 * s, bottom - 20 * s, cx + side * 26 * s + 5 * s, bottom - 16 * s, {255, 40, 30});
        c.Glow(cx + side * 26 * s, bottom - 18 * s, 9 * s, {255, 60, 40}, 0.5f);
    }
    c.Rect(cx - 30 * s, bottom - 8 * s, cx + 30 * s, bottom - 5 * s, {30, 30, 34});
    c.Rect(cx - 8 * s, bottom - 14 * s, cx + 8 * s, bottom - 10 * s, {235, 235, 225});
}

// The garage: a tiled floor, a back wall with a roller door and a tool board, strip lights and a
// red car on a two-post lift.
std::vector<uint32_t> Garage()
{
    Canvas c;
    c.VerticalGradient(0, 86, {58, 64, 72}, {92, 96, 104});
    c.VerticalGradient(86, H, {70, 72, 76}, {36, 38, 42});
    for (int x = -40; x < W + 40; x += 32)
    {
        const float line[][2] = {{(float)x, 86}, {(float)x + 1.5f, 86}, {128 + ((float)x + 1.5f - 128) * 1.9f, (float)H},
                                 {128 + ((float)x - 128) * 1.9f, (float)H}};
        c.Polygon(line, 4, {30, 32, 36}, 0.6f);
    }
    for (int y : {96, 110})
        c.Rect(0, (float)y, W, (float)y + 1, {30, 32, 36}, 0.6f);
    // The roller door: slats under a steel lintel, half open onto the street light.
    c.Rect(150, 14, 242, 86, {210, 170, 90});
    c.Rect(148, 10, 244, 16, {110, 114, 120});
    for (int y = 16; y < 56; y += 4)
    {
        c.Rect(150, (float)y, 242, (float)y + 3, {150, 156, 164});
        c.Rect(150, (float)y + 3, 242, (float)y + 4, {96, 100, 108});
    }
    c.Rect(150, 56, 242, 58, {70, 72, 76});
    // The tool board with spanners and a poster.
    c.Rect(14, 22, 70, 62, {120, 92, 60});
    for (int i = 0; i < 6; i++)
        c.Rect(19 + 8.5f * (float)i, 28, 22 + 8.5f * (float)i, 44 + 2.0f * (float)(i % 3), {190, 195, 205});
    c.Disc(30, 53, 5, {200, 60, 40});
    c.Disc(48, 53, 5, {60, 120, 200});
    c.Rect(82, 20, 118, 52, {225, 220, 200});
    c.Rect(86, 24, 114, 40, {200, 60, 40});
    c.Rect(86, 43, 114, 46, {60, 60, 60});
    // Strip lights and their glow.
    for (float lx : {50.0f, 196.0f})
    {
        c.Rect(lx - 30, 3, lx + 30, 6, {250, 252, 240});
        c.Glow(lx, 5, 48, {255, 255, 230}, 0.35f);
    }
    // The lift: two posts and arms, the car raised on it.
    c.Rect(26, 40, 32, 112, {230, 190, 40});
    c.Rect(222, 40, 228, 112, {230, 190, 40});
    c.Rect(20, 110, 38, 114, {60, 60, 60});
    c.Rect(216, 110, 234, 114, {60, 60, 60});
    c.Rect(32, 88, 70, 91, {200, 165, 40});
    c.Rect(184, 88, 222, 91, {200, 165, 40});
    SideCar(c, 58, 96, 140, {196, 28, 34});
    // The shadow under the lift.
    c.Glow(128, 118, 70, {0, 0, 0}, 0.45f);
    return c.Texels;
}

// The city at night: a violet sky with stars, towers with lit windows, a bridge of lights and the
// wet road with street lamps and their reflections.
std::vector<uint32_t> City()
{
    Canvas c;
    Draws d = {0x5EED1234u};
    c.VerticalGradient(0, 84, {10, 12, 38}, {96, 48, 110});
    for (int i = 0; i < 40; i++)
        c.Plot((int)(d.Next() * W), (int)(d.Next() * 40), {255, 255, 240}, 0.4f + 0.6f * d.Next());
    c.Disc(214, 20, 9, {245, 240, 220});
    c.Glow(214, 20, 26, {200, 200, 255}, 0.25f);
    // Two rows of towers, the far ones paler.
    for (int row = 0; row < 2; row++)
    {
        float x = -4;
        while (x < W)
        {
            const float w = 14 + 18 * d.Next();
            const float top = row == 0 ? 30 + 30 * d.Next() : 44 + 28 * d.Next();
            const Rgb wall = row == 0 ? Rgb{44, 40, 70} : Rgb{20, 20, 34};
            c.Rect(x, top, x + w, 86, wall);
            for (float wy = top + 4; wy < 82; wy += 5)
                for (float wx = x + 3; wx < x + w - 3; wx += 4)
                    if (d.Next() < (row == 0 ? 0.35f : 0.5f))
                        c.Rect(wx, wy, wx + 2, wy + 2, d.Next() < 0.8f ? Rgb{255, 214, 120} : Rgb{150, 210, 255},
                               row == 0 ? 0.6f : 0.95f);
            if (row == 1 && d.Next() < 0.3f)
                c.Disc(x + w * 0.5f, top - 2, 1.2f, {255, 40, 40});
            x += w + 2 + 6 * d.Next();
        }
    }
    // The road: asphalt, the kerb, lane marks in perspective and street lamps with reflections.
    c.VerticalGradient(86, H, {30, 30, 42}, {16, 16, 22});
    c.Rect(0, 86, W, 88, {120, 110, 130});
    for (int i = 0; i < 6; i++)
    {
        const float y0 = 92 + 6.0f * (float)i * (1 + 0.25f * (float)i), y1 = y0 + 2 + (float)i;
        const float dash[][2] = {{126 - 0.5f * (float)i, y0}, {130 + 0.5f * (float)i, y0},
                                 {131 + 0.8f * (float)i, y1}, {125 - 0.8f * (float)i, y1}};
        c.Polygon(dash, 4, {235, 220, 150});
    }
    for (float lx : {20.0f, 84.0f, 172.0f, 236.0f})
    {
        c.Rect(lx - 1, 52, lx + 1, 88, {60, 62, 70});
        c.Rect(lx - 6, 51, lx + 1, 53, {60, 62, 70});
        c.Disc(lx - 6, 54, 2, {255, 220, 140});
        c.Glow(lx - 6, 54, 16, {255, 200, 110}, 0.5f);
        c.Glow(lx - 6, 104, 14, {255, 200, 110}, 0.25f);
    }
    RearCar(c, 150, 122, 52, {40, 110, 200});
    return c.Texels;
}

// The start line at dusk: an orange sky over hills, a grandstand, the road running to the
// horizon, the chequered line and two cars on the grid.
std::vector<uint32_t> Race()
{
    Canvas c;
    Draws d = {0xC0FFEE11u};
    c.VerticalGradient(0, 60, {40, 50, 110}, {250, 150, 70});
    c.Disc(60, 56, 14, {255, 220, 150});
    c.Glow(60, 56, 40, {255, 190, 100}, 0.4f);
    const float hills[][2] = {{0, 60}, {0, 48}, {60, 40}, {120, 50}, {190, 38}, {256, 46}, {256, 60}};
    c.Polygon(hills, 7, {60, 50, 70});
    c.VerticalGradient(60, H, {70, 110, 60}, {40, 80, 40});
    // The grandstand with its crowd on the right.
    const float stand[][2] = {{170, 64}, {250, 52}, {256, 52}, {256, 86}, {170, 86}};
    c.Polygon(stand, 5, {90, 92, 100});
    for (int i = 0; i < 160; i++)
        c.Plot(172 + (int)(d.Next() * 84), 60 + (int)(d.Next() * 24),
               d.Next() < 0.5f ? Rgb{230, 60, 50} : Rgb{240, 230, 200}, 0.8f);
    c.Rect(168, 48, 256, 52, {200, 200, 210});
    // The road to the horizon with its kerbs.
    const float road[][2] = {{118, 60}, {138, 60}, {250, (float)H}, {6, (float)H}};
    c.Polygon(road, 4, {62, 62, 68});
    for (int i = 0; i < 12; i++)
    {
        const float t0 = (float)i / 12.0f, t1 = ((float)i + 1) / 12.0f;
        const float y0 = 60 + t0 * t0 * 68, y1 = 60 + t1 * t1 * 68;
        const Rgb kerb = i % 2 == 0 ? Rgb{220, 40, 40} : Rgb{240, 240, 240};
        const float l0 = 118 - 112 * (y0 - 60) / 68, l1 = 118 - 112 * (y1 - 60) / 68;
        const float r0 = 138 + 112 * (y0 - 60) / 68, r1 = 138 + 112 * (y1 - 60) / 68;
        const float left[][2] = {{l0 - 3, y0}, {l0, y0}, {l1, y1}, {l1 - 6, y1}};
        const float right[][2] = {{r0, y0}, {r0 + 3, y0}, {r1 + 6, y1}, {r1, y1}};
        c.Polygon(left, 4, kerb);
        c.Polygon(right, 4, kerb);
    }
    // The chequered start line across the road.
    const float lineTop = 96;
    for (int row = 0; row < 2; row++)
    {
        const float y0 = lineTop + 4.0f * (float)row, y1 = y0 + 4;
        const float l = 118 - 112 * (y0 - 60) / 68, r = 138 + 112 * (y0 - 60) / 68;
        for (int k = 0; k < 24; k++)
        {
            const float x0 = l + (r - l) * (float)k / 24.0f, x1 = l + (r - l) * ((float)k + 1) / 24.0f;
            c.Rect(x0, y0, x1, y1, (k + row) % 2 == 0 ? Rgb{245, 245, 245} : Rgb{20, 20, 20});
        }
    }
    RearCar(c, 96, 124, 58, {230, 190, 30});
    RearCar(c, 168, 118, 50, {30, 150, 90});
    return c.Texels;
}

} // namespace

std::vector<uint32_t> DrawDemoTipPicture(int which)
{
    switch (which)
    {
    case 0:
        return Garage();
    case 1:
        return City();
    default:
        return Race();
    }
}
