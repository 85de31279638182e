// The shop screens drawn on the GL device under the software rasteriser, on the demo's shop script
// ("DemoShop.inputscript"): the paint screen shows its swatch grid over the showroom car, the swatch
// under the cursor in the paint the car is previewed in (the paint the shot's log gives the car),
// and the car's body takes that paint; the performance package screen shows its three rating bars
// filled as far as the car's ratings (the car select's line of the stock car) reach; the car select
// after the shop shows the tuned car's rating bars filled as far as its ratings reach. The paint,
// package and car select shots equal their references (exactly on the software rasteriser; see
// ReferenceImage.h for other drivers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "render/tests/gl/ReferenceImage.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/ShotLog.h"
#include "shell/tests/e2e/ShotPaint.h"
#include "tools/ImageFile.h"

namespace
{

const char *const kShots =
    "VX_SCREENSHOT_AFTER=fe:UI_Paint.fng:100,fe:UI_Paint.fng:140,fe:UI_ChoosePerformancePackage.fng:50,carselect#2:90";
const int kBoundMs = 600000;

// The paint screen's swatch grid as its package lays it out on the 640 x 480 screen: twenty
// swatches of 24 pixels a row, 28 apart, the first row's first swatch's top left at (40, 300).
const int kSwatchLeft = 40, kSwatchTop = 300, kSwatchPitch = 28, kSwatchSize = 24;
// The rating bars: backings 200 wide from x 40, tops at y 328, 362 and 396; the fill starts 54
// pixels into the backing, lies 9 below its top and 12 high, and is 100 pixels long at a rating of 1.
const int kBarLeft = 40, kBarTops[3] = {328, 362, 396}, kFillStart = 54, kFillTop = 9, kFillLength = 100;
const uint8_t kFillColour[3] = {0x40, 0xA0, 0xFF};
// The car select's rating bars: backings 240 x 10 from x 240, tops at y 355, 377 and 399; the
// slider's fill starts 46 pixels into the backing and spans 148 pixels at a rating of 1, its handle
// just past the fill's end. Fill and handle draw the shell's grey button texture (192 of 255) in
// their colours, (0x30, 0xA0, 0xE0) and (0xF0, 0xF0, 0xF0).
const int kSelectBarLeft = 240, kSelectBarTop = 355, kSelectBarPitch = 22, kSelectMargin = 46, kSelectTrack = 148;
const uint8_t kSelectFillColour[3] = {36, 120, 169}, kSelectHandleColour[3] = {181, 181, 181};

int SwatchCentreX(int place) { return kSwatchLeft + place * kSwatchPitch + kSwatchSize / 2; }
int SwatchCentreY() { return kSwatchTop + kSwatchSize / 2; }

bool Near(const uint8_t *p, const int colour[3], int tolerance)
{
    for (int k = 0; k < 3; k++)
        if (std::abs((int)p[k] - colour[k]) > tolerance) return false;
    return true;
}

bool IsColour(const uint8_t *p, const uint8_t colour[3])
{
    for (int k = 0; k < 3; k++)
        if (std::abs((int)p[k] - (int)colour[k]) > 4) return false;
    return true;
}

bool IsFill(const uint8_t *p) { return IsColour(p, kFillColour); }

// The acceleration, top speed and handling a car select line of the output gives, from `at` on.
bool ReadRatings(const std::string &out, size_t at, std::vector<float> *ratings)
{
    const size_t ride = out.find("acceleration ", at);
    float a = 0.0f, t = 0.0f, h = 0.0f;
    if (ride == std::string::npos ||
        std::sscanf(out.c_str() + ride, "acceleration %f top speed %f handling %f", &a, &t, &h) != 3)
        return false;
    *ratings = {a, t, h};
    return true;
}

class ShopRenderRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("shop-render"); }
};

TEST_F(ShopRenderRunTest, ThePaintScreenShowsItsSwatchesOverTheCarAndThePackageScreenItsRatingBars)
{
    // The render options pinned, not detected, for the reference images.
    std::filesystem::create_directories(Runner.Base + "/config/vexorun");
    std::filesystem::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                               Runner.Base + "/config/vexorun/settings.ini",
                               std::filesystem::copy_options::overwrite_existing);
    int code = -1;
    const std::string out =
        Run({"VX_BOOT_TO_RACE=0", "VX_EXIT_AFTER_FRAMES=30000", "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=gl",
             "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen", kShots,
             "VX_INPUT_SCRIPT=" + Data("DemoShop.inputscript")},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << out;
    const std::map<int, ShotLog> logs = ReadShotLogs(out);

    // The paint screen, on the first swatch and then on the one right of it: each time the swatch
    // under the cursor has the paint the car is previewed in, and the car's body takes it.
    const struct
    {
        int After, Place;
    } kPaintShots[2] = {{100, 0}, {140, 1}};
    int paints[2][3] = {};
    ShotRect boxes[2] = {};
    ImageData images[2];
    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE("paint screen, swatch " + std::to_string(kPaintShots[i].Place));
        const int frame = ShotFrameAfterSignal(out, "fe:UI_Paint.fng", kPaintShots[i].After);
        ASSERT_TRUE(logs.count(frame)) << out;
        const ShotCar *car = NearestShowroomCar(logs.at(frame));
        ASSERT_NE(car, nullptr) << "the showroom car is drawn";
        for (int k = 0; k < 3; k++) paints[i][k] = car->Paint[k];
        const ImageData image = ReadShot(i);
        ASSERT_EQ(image.Width, 640u);
        ASSERT_EQ(image.Height, 480u);
        const uint8_t *swatch = ShotPixel(image, SwatchCentreX(kPaintShots[i].Place), SwatchCentreY());
        EXPECT_TRUE(Near(swatch, paints[i], 3)) << "swatch " << (int)swatch[0] << " " << (int)swatch[1] << " "
                                                 << (int)swatch[2] << ", paint " << paints[i][0] << " "
                                                 << paints[i][1] << " " << paints[i][2];
        // The demo's gloss group offers five swatches: the grid's sixth place shows the panel.
        const uint8_t *panel = ShotPixel(image, SwatchCentreX(5), SwatchCentreY());
        for (int place = 0; place < 5; place++)
        {
            const uint8_t *p = ShotPixel(image, SwatchCentreX(place), SwatchCentreY());
            EXPECT_FALSE(p[0] == panel[0] && p[1] == panel[1] && p[2] == panel[2]) << "swatch " << place << " shows";
        }
        ShotCar shown = *car;
        shown.Min[2] = std::max(shown.Min[2], 0.0f);
        ASSERT_TRUE(ProjectShotCar(logs.at(frame).Camera, shown, image, &boxes[i]));
        // The swatch panel lies over the car's lower part: the body is read above it.
        boxes[i].Y1 = std::min(boxes[i].Y1, kSwatchTop - 12);
        ASSERT_GT(boxes[i].Y1, boxes[i].Y0);
        images[i] = image;
    }
    // The second paint is a strong hue (the first a near black): the car's body takes it in the
    // second shot, part of the box being the glass and the item icon over the car; in the first shot
    // the same box holds next to none of it, nor in the second the hue turned a third and two thirds
    // of the way round.
    float hue, saturation, value;
    ShotHsv(paints[1][0], paints[1][1], paints[1][2], &hue, &saturation, &value);
    ASSERT_GE(saturation, 0.5f) << "the second swatch's paint has a hue to look for";
    const float share = ShotPaintShare(images[1], boxes[1], paints[1]);
    const float before = ShotPaintShare(images[0], boxes[0], paints[1]);
    std::printf("paint screen: %.1f%% of the car's box above the panel takes the paint (%d %d %d), %.1f%% before it "
                "was tried on\n",
                share * 100.0f, paints[1][0], paints[1][1], paints[1][2], before * 100.0f);
    EXPECT_GE(share, 0.15f) << "the car's body takes the previewed paint";
    EXPECT_LE(before, 0.02f) << "the car took another paint on the first swatch";
    for (int turn = 1; turn <= 2; turn++)
    {
        const int other[3] = {paints[1][(3 - turn) % 3], paints[1][(4 - turn) % 3], paints[1][(5 - turn) % 3]};
        EXPECT_LE(ShotPaintShare(images[1], boxes[1], other), 0.02f)
            << "the box also takes the hue of paint " << other[0] << " " << other[1] << " " << other[2];
    }
    EXPECT_FALSE(paints[0][0] == paints[1][0] && paints[0][1] == paints[1][1] && paints[0][2] == paints[1][2])
        << "moving the cursor changes the car's paint";

    // The package screen: each bar's fill ends where the stock car's rating puts it (the level 1
    // package's preview only lengthens a bar past it).
    std::vector<float> ratings;
    {
        const std::string prefix = "CAR SELECT: car 0x";
        const size_t at = out.find(prefix);
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_TRUE(ReadRatings(out, at, &ratings)) << out;
    }
    const ImageData package = ReadShot(2);
    for (int bar = 0; bar < 3; bar++)
    {
        const int y = kBarTops[bar] + kFillTop + 6;
        int last = -1, filled = 0;
        for (int x = kBarLeft + kFillStart; x < kBarLeft + kFillStart + kFillLength + 4; x++)
            if (IsFill(ShotPixel(package, x, y))) last = x, filled++;
        const int expected = kBarLeft + kFillStart + (int)(ratings[(size_t)bar] * kFillLength + 0.5f);
        std::printf("package screen: bar %d rating %.4f, fill to x %d (expected %d), %d pixels\n", bar,
                    ratings[(size_t)bar], last + 1, expected, filled);
        EXPECT_GT(filled, 0) << "bar " << bar << " is filled";
        EXPECT_NEAR(last + 1, expected, 2) << "bar " << bar;
    }

    // The car select after the shop: the tuned car (its line the last the car select printed) with
    // each bar filled from the track's start to where its rating puts the end, the handle there.
    std::vector<float> tuned;
    {
        const size_t at = out.rfind("CAR SELECT: car 0x");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_TRUE(ReadRatings(out, at, &tuned)) << out;
    }
    const ImageData select = ReadShot(3);
    for (int bar = 0; bar < 3; bar++)
    {
        const int y = kSelectBarTop + kSelectBarPitch * bar + 4;
        const int start = kSelectBarLeft + kSelectMargin;
        int last = -1, filled = 0, handle = -1;
        for (int x = start - 8; x < start + kSelectTrack + 8; x++)
        {
            const uint8_t *p = ShotPixel(select, x, y);
            if (IsColour(p, kSelectFillColour)) last = x, filled++;
            if (handle < 0 && IsColour(p, kSelectHandleColour)) handle = x;
        }
        const int expected = start + (int)(tuned[(size_t)bar] * (float)kSelectTrack + 0.5f);
        std::printf("car select: bar %d rating %.4f, fill to x %d (expected %d), %d pixels, handle from x %d\n", bar,
                    tuned[(size_t)bar], last + 1, expected, filled, handle);
        EXPECT_EQ(filled, last + 1 - start) << "bar " << bar << " is filled from the track's start";
        EXPECT_NEAR(last + 1, expected, 2) << "bar " << bar;
        EXPECT_NEAR(handle, last + 1, 1) << "bar " << bar << "'s handle stands at the fill's end";
    }

    // The paint screen on the second swatch, the package screen and the car select equal their
    // references.
    const struct
    {
        int Shot;
        const char *Name;
    } kReferences[3] = {{1, "shop-paint"}, {2, "shop-package"}, {3, "shop-car-select"}};
    for (const auto &r : kReferences)
    {
        SCOPED_TRACE(r.Name);
        ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, ReadShot(r.Shot), r.Name);
    }
}

} // namespace
