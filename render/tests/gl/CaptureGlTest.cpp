// The back buffer read on the software rasteriser: a screenshot shows the
// cleared colours where they were put, and a 320 x 240 capture of a 640 x 480
// screen reads x from 150 to 483, so the colour boundary at x = 320 lands at
// about (320 - 150) / 333 x 512 = 261 in the 512-wide capture; every capture
// overwrites "mag.tga".
#include "render/tests/RenderDeviceFixture.h"

#include "platform/RenderDevice.h"
#include "render/engine/ScreenCapture.h"
#include "render/engine/Screenshot.h"
#include "render/packs/PlatformTexture.h"

#include "render/tests/WorkFolder.h"

namespace
{

class CaptureGlTest : public RenderDeviceFixture
{
protected:
    WorkFolder Work;

    void SetUp() override
    {
        RenderForceSoftwareGl();
        ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480)) << RenderLastMessage();
        Work.Enter();
    }

    void TearDown() override
    {
        ScreenCapture::Release(SCREEN_CAPTURE_FULL);
        ScreenCapture::SetReady(false);
        Work.Leave();
        RenderDeviceFixture::TearDown();
    }

    // The left half of the back buffer in one colour, the right half in another.
    void Paint(uint32_t left, uint32_t right)
    {
        RenderDevice *device = Context.Device;
        RenderSurface *back = nullptr;
        ASSERT_TRUE(RENDER_SUCCEEDED(device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &back)));
        device->SetRenderTarget(0, back);
        back->Release();
        const RenderRect half = {320, 0, 640, 480};
        device->Clear(0, nullptr, RENDER_CLEAR_TARGET, left, 1.0f, 0);
        device->Clear(1, &half, RENDER_CLEAR_TARGET, right, 1.0f, 0);
    }

    static std::vector<uint8_t> ReadFile(const char *name) { return WorkFolder::Read(name); }

    // The pixel of a 32-bit TGA written from the top (0xAARRGGBB).
    static uint32_t TgaPixel(const std::vector<uint8_t> &f, int width, int x, int y)
    {
        const uint8_t *p = f.data() + 18 + ((size_t)y * width + x) * 4;
        return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
};

} // namespace

TEST_F(CaptureGlTest, AScreenshotShowsTheBackBuffer)
{
    Paint(0xFFFF0000u, 0xFF0000FFu);
    ASSERT_TRUE(eTakeScreenshot(nullptr));
    EXPECT_STREQ(eLastScreenshotName(), "qrvh2000.tga");
    const std::vector<uint8_t> f = ReadFile("qrvh2000.tga");
    ASSERT_EQ(f.size(), 18u + 640 * 480 * 4 + 26);
    EXPECT_EQ(TgaPixel(f, 640, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(TgaPixel(f, 640, 319, 470), 0xFFFF0000u);
    EXPECT_EQ(TgaPixel(f, 640, 320, 470), 0xFF0000FFu);
    EXPECT_EQ(TgaPixel(f, 640, 630, 10), 0xFF0000FFu);
    ASSERT_TRUE(eTakeScreenshot(nullptr));
    EXPECT_STREQ(eLastScreenshotName(), "qrvh2001.tga");
}

TEST_F(CaptureGlTest, ACaptureReadsItsRectangleAndOverwritesItsFile)
{
    ASSERT_EQ(ScreenCapture::Create(320, 240, SCREEN_CAPTURE_FULL, "GLCAPTURE"), 1);
    Paint(0xFF00FF00u, 0xFFFF00FFu);
    ScreenCapture::SetRequested();
    ScreenCapture::ServiceRequest();
    EXPECT_TRUE(ScreenCapture::IsReady());
    const uint32_t *buffer = (const uint32_t *)ScreenCapture::GetBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[256 * 512 + 250], 0xFF00FF00u);
    EXPECT_EQ(buffer[256 * 512 + 272], 0xFFFF00FFu);
    EXPECT_EQ(buffer[0], 0xFF00FF00u);
    EXPECT_EQ(buffer[511 * 512 + 511], 0xFFFF00FFu);
    // The boundary: the first magenta column of the capture.
    int first = -1;
    for (int x = 0; x < 512 && first < 0; x++)
        if (buffer[100 * 512 + x] == 0xFFFF00FFu) first = x;
    EXPECT_NEAR(first, 261, 2);
    std::vector<uint8_t> mag = ReadFile("mag.tga");
    ASSERT_EQ(mag.size(), 18u + 512 * 512 * 4 + 26);
    EXPECT_EQ(TgaPixel(mag, 512, 10, 10), 0xFF00FF00u);

    // The device texture holds the picture too.
    int32_t pitch = 0;
    const uint8_t *bits = (const uint8_t *)eLockTexture(ScreenCapture::Get()->Full.Platform, &pitch);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(*(const uint32_t *)(bits + 300 * pitch + 10 * 4), 0xFF00FF00u);
    eUnlockTexture(ScreenCapture::Get()->Full.Platform);

    Paint(0xFF0000FFu, 0xFF0000FFu);
    ScreenCapture::SetRequested();
    ScreenCapture::ServiceRequest();
    mag = ReadFile("mag.tga");
    ASSERT_EQ(mag.size(), 18u + 512 * 512 * 4 + 26);
    EXPECT_EQ(TgaPixel(mag, 512, 10, 10), 0xFF0000FFu) << "the second capture overwrote the file";
}
