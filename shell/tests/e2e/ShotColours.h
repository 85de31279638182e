#pragma once
// Whether a shot shows a screen at all: the share of its pixels that take its commonest colour,
// leaving out the rectangles where the help bar and the now-playing banner may stand (a screen
// that is all backdrop under them is still an empty screen).
#include <cstdint>
#include <map>
#include <vector>

#include "tools/DemoFrontEndData.h"
#include "tools/DemoHudData.h"
#include "tools/ImageFile.h"

// A rectangle in the 640 x 480 screen's coordinates, centred on the screen (x right, y down).
struct ShotArea
{
    float Left, Top, Right, Bottom;
};

// The help bar along the foot and the banner at the top right.
inline std::vector<ShotArea> ShotOverlayAreas()
{
    return {{-320.0f, kDemoHelpBarTop, 320.0f, 240.0f},
            {kDemoChyronX - kDemoChyronWidth * 0.5f, kDemoChyronY - kDemoChyronHeight * 0.5f,
             kDemoChyronX + kDemoChyronWidth * 0.5f, kDemoChyronY + kDemoChyronHeight * 0.5f}};
}

// The share (0..1) of the pixels outside the areas left out that have the shot's commonest colour.
inline double ShotCommonestColourShare(const ImageData &image, const std::vector<ShotArea> &leftOut)
{
    const float k = image.Width / 640.0f;
    std::map<uint32_t, int> counts;
    int total = 0, most = 0;
    for (uint32_t y = 0; y < image.Height; y++)
        for (uint32_t x = 0; x < image.Width; x++)
        {
            const float sx = (float)x / k - 320.0f, sy = (float)y / k - 240.0f;
            bool out = false;
            for (const ShotArea &a : leftOut) out = out || (sx >= a.Left && sx < a.Right && sy >= a.Top && sy < a.Bottom);
            if (out) continue;
            const uint8_t *p = &image.Rgba[((size_t)y * image.Width + x) * 4];
            const int n = ++counts[(uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]];
            if (n > most) most = n;
            total++;
        }
    return total > 0 ? (double)most / total : 1.0;
}
