// The quick race's mode select and mode options drawn on the software rasteriser with the demo's
// packages, fonts and labels: the title in its band, the race types' icons on the strip with the
// current one's name under it, the options' rows with their values, and nothing of the online
// header offline. Each frame is written as a PNG (into VX_SHOT_DIR, else the temporary folder).
#include "feng/tests/gl/FEngGlFixture.h"
#include "fe/shell/tests/gl/ShellGlHelpers.h"

#include "fe/shell/QRModeOptionsScreen.h"
#include "fe/shell/QRModeSelectScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoQRModePackages.h"
#include "tools/ImageFile.h"
#include "tools/LanguageWriter.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// Pixels of a rectangle whose colour passes a test.
template <typename Test> int PixelsIn(const ImageData &image, int x0, int y0, int x1, int y1, Test test)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            n += test((int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)) ? 1 : 0;
        }
    return n;
}

int BrightIn(const ImageData &image, int x0, int y0, int x1, int y1)
{
    return PixelsIn(image, x0, y0, x1, y1, [](int r, int g, int b) { return r + g + b >= 3 * 160; });
}

class QRSetupScreensGlTest : public FEngGlFixture
{
  protected:
    void SetUp() override
    {
        FEngGlFixture::SetUp();
        const uint32_t white[16] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        RegisterTexture("FE_BUTTON", 4, 4, white);
        RegisterTexture("FE_HIGHLIGHT", 4, 4, white);
        // The race types' icons as the demo data has them, found by the hashes the screen gives them.
        std::vector<TextureDesc> icons;
        AppendDemoQRModeTextures(icons);
        for (const TextureDesc &icon : icons)
        {
            ASSERT_TRUE(eRegisterRuntimeTexture(
                icon.Hash, MakePatternTexture(icon.Name, icon.Width, icon.Height, icon.Texels.data(), 0, 0, 0)));
            Registered.push_back(icon.Hash);
        }
        ChunkWriter w;
        for (DemoFontId id : {DEMO_FONT_BODY, DEMO_FONT_TITLE, DEMO_FONT_SMALL})
        {
            TrueTypeFont font;
            std::string error;
            ASSERT_TRUE(BuildDemoFont(id, &font, &error)) << error;
            RegisterTexture(font.Texture.Name, font.Texture.Width, font.Texture.Height, font.Texture.Texels.data(), 1);
            AddFEngFontChunk(w, font.Font);
        }
        for (const char *package : {QR_MODE_SELECT_PACKAGE, QR_MODE_OPTIONS_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{QR_MODE_SELECT_PACKAGE, CreateUIQRModeSelect, 0x401},
                                    {QR_MODE_OPTIONS_PACKAGE, CreateUIQRModeOptions, 0x401}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        ASSERT_TRUE(Language->Loaded());
        SetCurrentLanguage(0);
        TheFEDatabase.GameMode = 2;
        std::memset(TheFEDatabase.Profiles[0].RaceOptions, 0, sizeof(TheFEDatabase.Profiles[0].RaceOptions));
        TheFEDatabase.GetRaceOptions().Init();
    }
    void TearDown() override
    {
        FEScreenClearRegistrations();
        DeleteQRTrackSelectScreenManager();
        ResetShellScreenLinks();
        SetCurrentLanguage(-1);
        Language.reset();
        FEngGlFixture::TearDown();
    }
    static void Frames(int n) { shellgl::Frames(n); }
    static void Shot(const ImageData &image, const char *name) { shellgl::Shot(image, name); }
    std::unique_ptr<LanguageTableFixture> Language;
};

TEST_F(QRSetupScreensGlTest, TheModeSelectShowsItsTitleAndTheRaceTypesOnTheStrip)
{
    ASSERT_TRUE(FEngPushPackage(QR_MODE_SELECT_PACKAGE, nullptr, 1, nullptr));
    Frames(60);
    const ImageData image = Draw();
    Shot(image, "qr-mode-select");
    EXPECT_GT(BrightIn(image, 0, 0, 640, 60), 150) << "the title in its band";
    // The strip's first icon, in the circuit's blue, at the strip's centre (0, -40).
    EXPECT_GT(PixelsIn(image, 290, 170, 350, 230, [](int r, int g, int b) { return b > 150 && b > r + 60 && g > 60; }),
              1000)
        << "the circuit icon";
    EXPECT_GT(BrightIn(image, 200, 300, 440, 330), 30) << "the current type's name under the strip";
    EXPECT_EQ(PixelsIn(image, 0, 60, 640, 100, [](int r, int g, int b) { return g > 150 && r < 120 && b < 120; }), 0)
        << "no online header offline";
}

TEST_F(QRSetupScreensGlTest, TheModeOptionsListTheRowsOfTheCircuit)
{
    ASSERT_TRUE(CreateQRTrackSelectScreenManager());
    gQRTrackSelectScreenManager->SetCurrentStep(QR_MODE_OPTIONS_PACKAGE);
    ASSERT_TRUE(FEngPushPackage(QR_MODE_OPTIONS_PACKAGE, nullptr, 1, nullptr));
    Frames(60);
    const ImageData image = Draw();
    Shot(image, "qr-mode-options");
    EXPECT_GT(BrightIn(image, 0, 0, 640, 60), 150) << "the title in its band";
    // Six rows 24 pixels apart from the first at 86: each has its name on the left and its value on
    // the right; the seventh row shows nothing.
    for (int row = 0; row < 7; row++)
    {
        const int top = 86 + 24 * row - 10;
        if (row < 6)
        {
            EXPECT_GT(BrightIn(image, 100, top, 300, top + 20), 20) << "row " << row << "'s name";
            EXPECT_GT(BrightIn(image, 400, top, 570, top + 20), 10) << "row " << row << "'s value";
        }
        else
            EXPECT_EQ(BrightIn(image, 100, top + 5, 570, top + 20), 0) << "no seventh row";
    }
}

} // namespace
