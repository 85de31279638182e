// The built-in "Gouraud" method drawn by the OpenGL device on the software
// rasteriser: the frame matches its reference image
// (gfxlib/device/tests/data/gouraud.png; scripts/regen-render-references.sh
// writes it anew).

#include <gtest/gtest.h>

#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceView.h"
#include "gfxlib/device/GraphicsContext.h"
#include "gfxlib/device/RenderMethod.h"
#include "gfxlib/device/tests/GouraudScene.h"
#include "tools/ImageCompare.h"
#include "tools/RenderTestContext.h"

#include <cstdlib>
#include <string>

using namespace ZJGL;

namespace
{

// The comma expression calls the function for its effect and yields true. As a namespace-scope
// initialiser it runs before the test body, and so before the OpenGL system is created there.
const bool kForced = (RenderForceSoftwareGl(), true);
const uint32_t kWidth = 160, kHeight = 120;

TEST(GouraudFrame, MatchesItsReferenceImage)
{
    ASSERT_TRUE(kForced);
    RenderSystem *system = RenderCreateSystemOf(RENDER_BACKEND_GL);
    ASSERT_TRUE(DeviceLayerStart(system));
    // The test drops its own reference as soon as the layer has started; from here on the device
    // is reached through gDevice.
    system->Release();
    PlatformWindow window = PlatformCreateWindow("GameFrame", "gouraud", kWidth, kHeight, nullptr);
    GraphicsContext *context = CreateContext(&window);
    // The context takes the same size as the window, the scene and the reference image, so that
    // scene coordinates match pixels.
    context->Width = kWidth;
    context->Height = kHeight;
    context->WindowMode = WINDOW_WINDOWED;
    ASSERT_EQ(ContextOpen(context, true, false), 1)
        << "no OpenGL 3.3 context on the software rasteriser: " << RenderLastMessage();
    ContextMakeCurrent(context);

    GouraudScene scene(kWidth, kHeight);
    // The first two triangles share the diagonal from the top right to the bottom left and have
    // the same colours at both shared corners, so the blend runs on across the seam. Together they
    // cover the whole frame. The third lies over them, black along its top edge and yellow at its
    // lower tip.
    scene.Triangle(0, 0, 0xFFFF0000, kWidth, 0, 0xFF00FF00, 0, kHeight, 0xFF0000FF);
    scene.Triangle(kWidth, 0, 0xFF00FF00, kWidth, kHeight, 0xFFFFFFFF, 0, kHeight, 0xFF0000FF);
    scene.Triangle(40, 30, 0xFF000000, 120, 30, 0xFF000000, 80, 100, 0xFFFFFF00);
    View *view = CreateView(context);
    ASSERT_TRUE(ViewBegin(view));
    // The scene covers every pixel, so this dark grey should not show in the result; a gap between
    // the triangles would let it through.
    gDevice.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
    EXPECT_EQ(RunRenderMethod(FindRenderMethod("Gouraud"), scene.Build(), 8, 0, 0, false), 1u)
        << RenderLastMessage();
    ViewEnd(view);

    ImageData image;
    ASSERT_TRUE(RenderTestReadBack(gDevice.Device, nullptr, &image));
    // The corners take their vertices' colours; the inner triangle's tip is yellow.
    EXPECT_EQ(RenderTestPixel(image, 0, 0) & 0xFFF0F0F0u, 0xFFF00000u);
    // The mask drops the low four bits of each colour channel, so a corner may be a few steps off
    // its vertex colour: green must be at least 0xF0 and red and blue below 0x10.
    EXPECT_EQ(RenderTestPixel(image, kWidth - 1, 0) & 0xFFF0F0F0u, 0xFF00F000u);
    // The inner triangle runs from y 30 to its tip at y 100, so at y 95 yellow has reached about
    // 65/70 of full strength, near 0xED. The mask keeps the top three bits, which gives 0xE0 for
    // red and green.
    EXPECT_EQ(RenderTestPixel(image, 80, 95) & 0xFFE0E0E0u, 0xFFE0E000u);
    std::string error;
    const std::string reference = std::string(VX_GFXLIB_DEVICE_TEST_DATA) + "/gouraud.png";
    // With the variable set, the frame is written into that folder and no comparison is made; the
    // pixel checks above still hold in that mode.
    if (const char *folder = std::getenv("VX_WRITE_REFERENCES"))
    {
        EXPECT_TRUE(WritePngFile((std::string(folder) + "/gouraud.png").c_str(), image, &error)) << error;
    }
    else
    {
        ImageData expected;
        ASSERT_TRUE(ReadImageFile(reference.c_str(), &expected, &error)) << error;
        ImageComparison comparison;
        CompareImages(image, expected, 2, 0.1, &comparison);
        if (!comparison.Matches)
        {
            // Both images go into the current directory before the check below reports the
            // failure, so its message can point at them.
            WritePngFile("gouraud-actual.png", image, &error);
            WritePngFile("gouraud-difference.png", comparison.Difference, &error);
        }
        EXPECT_TRUE(comparison.Matches) << DescribeComparison(comparison)
                                        << " (gouraud-actual.png and gouraud-difference.png written)";
    }
    // The layer stops while its window still exists; the window goes last.
    DeviceLayerStop();
    PlatformDestroyWindow(window);
}

} // namespace
