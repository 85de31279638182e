#pragma once
// Comparing a rendered image with its reference: a pixel differs when any
// channel differs by more than the threshold; the images match when at most
// the allowed percentage of pixels differ.

#include "tools/ImageFile.h"

#include <cstdint>

struct ImageComparison
{
    bool SameSize = false;
    uint64_t Pixels = 0;
    uint64_t Differing = 0;
    uint32_t LargestDifference = 0;
    double Psnr = 0.0;            // in dB over all channels; infinite for equal images
    bool Matches = false;
    ImageData Difference;         // differing pixels in red (brighter for larger), others grey
};

void CompareImages(const ImageData &actual, const ImageData &reference, uint32_t threshold, double allowedPercent,
                   ImageComparison *out);
// One line: "12 of 76800 pixels differ (0.02%), largest difference 40, PSNR 51.3 dB".
std::string DescribeComparison(const ImageComparison &comparison);
