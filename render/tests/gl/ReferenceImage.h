#pragma once
// Reference images (the renderer's in render/tests/data/<name>.png): an image
// drawn on the software rasteriser must equal its reference exactly there;
// on another driver (VX_RENDER_OTHER_DRIVER=1) it must reach a PSNR of 40 dB
// with no more than 0.1% of its pixels off by more than 8/255. With
// VX_WRITE_REFERENCES set to a folder the image is written there instead
// (scripts/regen-render-references.sh).
#include "tools/ImageCompare.h"
#include "tools/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The image against <folder>/<name>.png, as above.
inline void ExpectMatchesReferenceIn(const std::string &folder, const ImageData &image, const char *name)
{
    std::string error;
    const std::string file = std::string(name) + ".png";
    if (const char *out = std::getenv("VX_WRITE_REFERENCES"))
    {
        ASSERT_TRUE(WritePngFile((std::string(out) + "/" + file).c_str(), image, &error)) << error;
        return;
    }
    ImageData expected;
    ASSERT_TRUE(ReadImageFile((folder + "/" + file).c_str(), &expected, &error)) << error;
    const bool otherDriver = std::getenv("VX_RENDER_OTHER_DRIVER") != nullptr;
    ImageComparison c;
    CompareImages(image, expected, otherDriver ? 8 : 0, otherDriver ? 0.1 : 0.0, &c);
    const bool matches = c.Matches && (!otherDriver || c.Psnr >= 40.0);
    if (!matches)
    {
        WritePngFile((std::string(name) + "-actual.png").c_str(), image, &error);
        WritePngFile((std::string(name) + "-difference.png").c_str(), c.Difference, &error);
    }
    EXPECT_TRUE(matches) << name << ": " << DescribeComparison(c) << " (" << name << "-actual.png and " << name
                         << "-difference.png written)";
}

#ifdef VX_RENDER_TEST_DATA
inline void ExpectMatchesReference(const ImageData &image, const char *name)
{
    ExpectMatchesReferenceIn(VX_RENDER_TEST_DATA, image, name);
}
#endif
