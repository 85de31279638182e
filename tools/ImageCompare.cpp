// The reference-image comparison of the render tests.

#include "tools/ImageCompare.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Makes one pass over the pixels, gathering squared errors, the largest difference and the
// difference picture, then derives the PSNR and the verdict from the totals.
void CompareImages(const ImageData &actual, const ImageData &reference, uint32_t threshold, double allowedPercent,
                   ImageComparison *out)
{
    *out = ImageComparison();
    out->SameSize = actual.Width == reference.Width && actual.Height == reference.Height &&
                    actual.Rgba.size() == reference.Rgba.size();
    // The reset above leaves Matches false and Difference empty here.
    if (!out->SameSize) return;
    out->Pixels = (uint64_t)actual.Width * actual.Height;
    out->Difference.Width = actual.Width;
    out->Difference.Height = actual.Height;
    out->Difference.Rgba.resize(actual.Rgba.size());
    double squares = 0.0;
    for (uint64_t i = 0; i < out->Pixels; i++)
    {
        const uint8_t *a = &actual.Rgba[i * 4];
        const uint8_t *r = &reference.Rgba[i * 4];
        uint32_t largest = 0;
        for (int c = 0; c < 4; c++)
        {
            uint32_t d = (uint32_t)std::abs((int)a[c] - (int)r[c]);
            squares += (double)d * d;
            if (d > largest) largest = d;
        }
        if (largest > out->LargestDifference) out->LargestDifference = largest;
        uint8_t *d = &out->Difference.Rgba[i * 4];
        if (largest > threshold)
        {
            out->Differing++;
            // Stays within a byte: a difference of 40 gives 148 and 255 gives 255.
            d[0] = (uint8_t)(128 + largest / 2);
            d[1] = d[2] = 0;
        }
        else
        {
            // A quarter of the reference's mean colour, at most 765 / 12 = 63, so unchanged pixels
            // stay darker than the reds, which start at 128.
            d[0] = d[1] = d[2] = (uint8_t)(((uint32_t)r[0] + r[1] + r[2]) / 12);
        }
        d[3] = 255;
    }
    double mse = out->Pixels ? squares / ((double)out->Pixels * 4.0) : 0.0;
    // Equal images have no error to divide by, hence the separate case; a mean squared error of 1
    // gives about 48.1 dB.
    out->Psnr = mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
    // Multiplying out avoids dividing by zero pixels. At 0.5 percent of 76800 pixels, 384 may
    // differ and 385 may not.
    out->Matches = (double)out->Differing * 100.0 <= allowedPercent * (double)out->Pixels;
}

std::string DescribeComparison(const ImageComparison &c)
{
    if (!c.SameSize) return "the images differ in size";
    char text[160];
    std::snprintf(text, sizeof(text), "%llu of %llu pixels differ (%.2f%%), largest difference %u, PSNR %.1f dB",
                  (unsigned long long)c.Differing, (unsigned long long)c.Pixels,
                  c.Pixels ? 100.0 * (double)c.Differing / (double)c.Pixels : 0.0, c.LargestDifference, c.Psnr);
    return text;
}
