// A plain image (the demo data's white front-end texture in the image's own colour, or its grey
// button texture, which darkens that colour by its grey) drawn on the software rasteriser over a
// known colour: at full alpha it hides what is under it, below full alpha the pixel mixes the two
// in proportion to the alpha, at alpha 0 it is not drawn.
#include "feng/tests/gl/FEngGlFixture.h"

#include "tools/DemoFrontEndData.h"
#include "tools/DemoShopScreensData.h"

#include <string>

namespace
{

int Channel(uint32_t argb, int shift)
{
    return (int)((argb >> shift) & 0xFF);
}

} // namespace

class PlainImageBlendGlTest : public FEngGlFixture
{
};

TEST_F(PlainImageBlendGlTest, APanelBelowFullAlphaMixesItsColourWithWhatIsUnder)
{
    std::vector<TextureDesc> textures;
    AppendDemoFrontEndPlainTextures(textures);
    RegisterTextures(textures);
    // Under: an opaque plain image of a known colour over the middle of the screen; over it, the
    // panel (both colours in even steps, which the front end's halved colours keep exactly).
    const uint32_t under = 0xFF2060A0u, panel = 0x00E04010u;
    // The panel's texture, and its texel (the same in every texel of these plain textures).
    struct Texture
    {
        const char *Resource;
        uint32_t Texel;
    };
    std::vector<Texture> panelTextures;
    for (const char *resource : {kDemoWhiteTextureResource, "FRONTEND\\FE_BUTTON.tga"})
        for (const TextureDesc &t : textures)
            if (std::string(resource).find(std::string(t.Name) + ".") != std::string::npos)
                panelTextures.push_back({resource, t.Texels.at(0)});
    ASSERT_EQ(panelTextures.size(), 2u);
    const uint32_t alphas[] = {0xFF, 0x80, 0x40, 0xC0, 0x00};
    for (const Texture &texture : panelTextures)
        for (const uint32_t alpha : alphas)
        {
            SCOPED_TRACE(std::string(texture.Resource) + ", alpha " + std::to_string(alpha));
            FEngPackageDesc p = FEngTestPackage("UI_PanelOver.fng");
            p.Resources = {{kDemoWhiteTextureResource}, {texture.Resource}};
            p.Objects.push_back(FEngTestImage(1, "UNDER", 0, 0, 20, 200, 200, under));
            p.Objects.push_back(FEngTestImage(2, "PANEL", 0, 0, 10, 100, 100, panel | alpha << 24));
            p.Objects[0].ResourceIndex = 0;
            p.Objects[1].ResourceIndex = 1;
            Files.Add(p);
            ASSERT_TRUE(FEngPushPackage("UI_PanelOver.fng", nullptr, 1, nullptr));
            FrontEndTick();
            const ImageData image = Draw();
            FEngPopPackage("UI_PanelOver.fng");
            Files.Clear();
            const uint32_t inside = RenderTestPixel(image, 320, 240), beside = RenderTestPixel(image, 320 + 75, 240);
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int p0 = Channel(panel, shift) * Channel(texture.Texel, shift) / 255, u = Channel(under, shift);
                const int mixed = (p0 * (int)alpha + u * (255 - (int)alpha) + 127) / 255;
                EXPECT_NEAR(Channel(inside, shift), mixed, 3) << "channel at bit " << shift;
                EXPECT_NEAR(Channel(beside, shift), u, 2) << "the colour under, beside the panel";
            }
        }
}
