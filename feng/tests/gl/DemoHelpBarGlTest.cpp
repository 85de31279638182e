// The demo's help bar drawn on the software rasteriser with the data's textures: each shown
// button's icon is its key cap, texel for pixel over the bar (not the package's plain grey
// square), and buttons of different kinds show different caps. With VX_WRITE_SCREENS set to a
// folder the frame is also written there as a PNG, to be looked at.
#include "feng/tests/gl/FEngGlFixture.h"

#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/ImageFile.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

const char kBar[] = "UI_PC_Help_Bar.fng";

int Channel(uint32_t argb, int shift)
{
    return (int)((argb >> shift) & 0xFF);
}

} // namespace

class DemoHelpBarGlTest : public FEngGlFixture
{
protected:
    void SetUp() override
    {
        FEngGlFixture::SetUp();
        FEScreenClearRegistrations();
        std::vector<TextureDesc> textures;
        std::vector<FEngFontDesc> fonts;
        AppendDemoFrontEndPlainTextures(textures);
        AppendDemoHelpBarKeyTextures(textures);
        Caps.assign(textures.end() - FE_NAV_KINDS, textures.end());
        CollectDemoFonts(&textures, &fonts);
        RegisterTextures(textures);
        ChunkWriter w;
        for (const FEngFontDesc &f : fonts) AddFEngFontChunk(w, f);
        AddDemoFrontEndLibrary(w);
        AddDemoFrontEndPackage(w, kBar);
        Files.Register(w);
        RegisterWidgetScreens();
    }
    void TearDown() override
    {
        FEngGlFixture::TearDown();
        FEScreenClearRegistrations();
    }
    // The cap's texel at (x, y) of its drawn box, over the bar's black.
    uint32_t CapPixel(FENavButtonKind kind, int x, int y) const
    {
        const TextureDesc &t = Caps[(size_t)kind];
        const uint32_t texel = t.Texels[(size_t)(y * t.Width + x)];
        const uint32_t a = texel >> 24;
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) out |= ((texel >> shift & 0xFF) * a / 255) << shift;
        return out;
    }
    std::vector<TextureDesc> Caps;
};

TEST_F(DemoHelpBarGlTest, EachButtonsIconIsTheKeyCapOfWhatItDoes)
{
    ASSERT_TRUE(FEngPushPackage(kBar, nullptr, 1, nullptr));
    PCNavigationBar *bar = GetNavigationBar();
    ASSERT_NE(bar, nullptr);
    // Quit, accept, a pad button, back.
    bar->SetButtonMask(0x1u | 0x4u | 0x1000000u | 0x400u, "UI_Test.fng");
    const FENavButtonKind kinds[] = {FE_NAV_KIND_QUIT, FE_NAV_KIND_ACCEPT, FE_NAV_KIND_BACK, FE_NAV_KIND_BUTTON1};
    FrontEndTick();
    const ImageData image = Draw();
    if (const char *out = std::getenv("VX_WRITE_SCREENS"))
    {
        std::string error;
        const std::string file = std::string(out) + "/help-bar-keys.png";
        EXPECT_TRUE(WritePngFile(file.c_str(), image, &error)) << error;
    }
    ASSERT_EQ(image.Width, 640u);
    const int w = kDemoHelpKeyWidth, h = kDemoHelpKeyHeight;
    std::vector<uint32_t> drawn[4];
    for (int slot = 0; slot < 4; slot++)
    {
        SCOPED_TRACE("slot " + std::to_string(slot + 1));
        // The icon's box on the screen: centred on the slot, on the bar's lower row.
        const int left = (int)(320.0f + kDemoHelpSlotFirstX + kDemoHelpSlotStep * (float)slot) - w / 2;
        const int top = (int)(240.0f + kDemoHelpButtonRow) - h / 2;
        int matching = 0, darkest = 255, lightest = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                const uint32_t pixel = RenderTestPixel(image, (uint32_t)(left + x), (uint32_t)(top + y));
                const uint32_t want = CapPixel(kinds[slot], x, y);
                drawn[slot].push_back(pixel & 0xFFFFFF);
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs(Channel(pixel, shift) - Channel(want, shift)) <= 8;
                matching += near ? 1 : 0;
                darkest = std::min(darkest, Channel(pixel, 8));
                lightest = std::max(lightest, Channel(pixel, 8));
            }
        EXPECT_GE(matching, w * h * 95 / 100) << "the cap, texel for pixel";
        EXPECT_GT(lightest - darkest, 150) << "a light face and a dark sign, not one grey";
    }
    // The kinds' caps differ on the screen too.
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++)
        {
            int differ = 0;
            for (size_t i = 0; i < drawn[a].size(); i++)
                differ += std::abs(Channel(drawn[a][i], 8) - Channel(drawn[b][i], 8)) > 64 ? 1 : 0;
            EXPECT_GE(differ, 4) << "slots " << a + 1 << " and " << b + 1;
        }
}
