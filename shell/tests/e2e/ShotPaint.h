#pragma once
// A painted car in a shot: the screen rectangle of a car's box as a shot's camera projects it, and
// whether pixels take the hue of the car's paint (lighting changes a colour's brightness, not its
// hue).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shell/tests/e2e/ShotCamera.h"
#include "tools/ImageFile.h"

struct ShotRect
{
    int X0, Y0, X1, Y1; // inclusive, clipped to the screen
    int Area() const { return (X1 - X0 + 1) * (Y1 - Y0 + 1); }
};

// The screen rectangle of a car's box; false when a corner is behind the camera or nothing is on
// the screen.
inline bool ProjectShotCar(const ShotCamera &camera, const ShotCar &car, const ImageData &image, ShotRect *rect)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int c = 0; c < 8; c++)
    {
        float world[3], x, y, depth;
        car.Corner(c, world);
        if (!ProjectToShot(camera, world, &x, &y, &depth)) return false;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    rect->X0 = std::max(0, (int)std::floor(x0));
    rect->Y0 = std::max(0, (int)std::floor(y0));
    rect->X1 = std::min((int)image.Width - 1, (int)std::ceil(x1));
    rect->Y1 = std::min((int)image.Height - 1, (int)std::ceil(y1));
    return rect->X0 <= rect->X1 && rect->Y0 <= rect->Y1;
}

// Hue in degrees, saturation and value (0..1) of a colour.
inline void ShotHsv(int r, int g, int b, float *h, float *s, float *v)
{
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    *v = hi / 255.0f;
    *s = hi > 0 ? (float)(hi - lo) / (float)hi : 0.0f;
    if (hi == lo)
    {
        *h = 0.0f;
        return;
    }
    const float d = (float)(hi - lo);
    const float hue = hi == r ? (g - b) / d : (hi == g ? 2.0f + (b - r) / d : 4.0f + (r - g) / d);
    *h = std::fmod(hue * 60.0f + 360.0f, 360.0f);
}

inline const uint8_t *ShotPixel(const ImageData &image, int x, int y)
{
    return &image.Rgba[((size_t)y * image.Width + x) * 4];
}

// Whether a pixel takes a paint's hue: within 20 degrees, with a saturation at least half the
// paint's and not so dark that its hue means nothing.
inline bool TakesShotPaint(const uint8_t *p, const int paint[3])
{
    float ph, ps, pv, h, s, v;
    ShotHsv(paint[0], paint[1], paint[2], &ph, &ps, &pv);
    ShotHsv(p[0], p[1], p[2], &h, &s, &v);
    const float d = std::fabs(std::fmod(h - ph + 540.0f, 360.0f) - 180.0f);
    return v >= 0.08f && s >= ps * 0.5f && d <= 20.0f;
}

// The share of a rectangle's pixels that take a paint's hue.
inline float ShotPaintShare(const ImageData &image, const ShotRect &r, const int paint[3])
{
    int n = 0;
    for (int y = r.Y0; y <= r.Y1; y++)
        for (int x = r.X0; x <= r.X1; x++) n += TakesShotPaint(ShotPixel(image, x, y), paint) ? 1 : 0;
    return (float)n / (float)r.Area();
}
