// A front-end package drawn on the software rasteriser: an image, a CBV image, a string and a
// rotated group with an image in it, and a line graph's line over them. The frame must match its
// reference image; independently, the image's rectangle and the rotated child's corners lie where
// positions, sizes and the angle put them, the CBV image's centre shows its texel times its colour,
// and the line shows its colour on its row.
#include "feng/tests/gl/FEngGlFixture.h"

#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/FEGraph.h"
#include "render/engine/eMatrices.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/WorldPass.h"
#include "render/tests/gl/ReferenceImage.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

#include <cmath>
#include <cstdlib>
#include <string>


namespace
{

const float kAngle = 0.5235988f; // 30 degrees

int Channel(uint32_t argb, int shift)
{
    return (int)((argb >> shift) & 0xFF);
}

} // namespace

class FEngPackageGlTest : public FEngGlFixture
{
protected:
    TextureInfo *Texture(const char *name, uint32_t texel)
    {
        uint32_t texels[16];
        for (int i = 0; i < 16; i++)
            texels[i] = texel;
        return RegisterTexture(name, 4, 4, texels);
    }
};

TEST_F(FEngPackageGlTest, APackageMatchesItsReferenceAndItsGeometry)
{
    Texture("FE_PLAIN", 0xFFFFFFFFu);
    Texture("FE_GREY", 0xFF808080u);
    FEngPackageDesc p = FEngTestPackage("UI_Reference.fng");
    p.Resources = {{"FE_PLAIN.tga"}, {"FE_GREY.tga"}, {"FONTS\\Ref_Font.ffn"}};
    // The text's font: its glyphs sample the plain texture, so each shows as a white block.
    ChunkWriter font;
    AddFEngFontChunk(font, FEngAsciiFont("REF_FONT_ENGLISH", "FE_PLAIN", 16));
    Files.Register(font);
    // The image: 100 x 60 at (-200, -100), screen pixels 70..169 by 110..169.
    p.Objects.push_back(FEngTestImage(1, "IMG", -200, -100, 10, 100, 60, 0xFFFFFFFF));
    p.Objects.back().ResourceIndex = 0;
    // The CBV image: 80 x 80 at (150, -100), its corners coloured (R 64, G 128, B 255).
    FEngObjectDesc cbv;
    cbv.Type = 9;
    cbv.GUID = 2;
    cbv.Name = "CBV";
    cbv.ResourceIndex = 1;
    cbv.Start = FEngObjectStart(9, 150, -100, 10, 80, 80, 0xFF4080FF);
    cbv.Scripts.push_back(FEngInitScript());
    p.Objects.push_back(cbv);
    FEngObjectDesc text;
    text.Type = 2;
    text.GUID = 3;
    text.Name = "TEXT";
    text.Flags = 0x2;
    text.ResourceIndex = 2;
    text.Start = FEngObjectStart(2, 0, 200, 5, 1, 1, 0xFFFFFFFF);
    text.Extra.Wide(0x7453, "Reference");
    text.Scripts.push_back(FEngInitScript());
    p.Objects.push_back(text);
    // The group at (0, 100) turned by 30 degrees; its child 60 x 30 at (40, 0) in it.
    FEngObjectDesc group;
    group.Type = 5;
    group.GUID = 4;
    group.Name = "GROUP";
    group.Start = FEngObjectStart(5, 0, 100, 0, 1, 1, 0xFFFFFFFF);
    const float q[4] = {0, 0, std::sin(kAngle / 2), std::cos(kAngle / 2)};
    std::memcpy(&group.Start[10], q, 16);
    group.Scripts.push_back(FEngInitScript());
    p.Objects.push_back(group);
    FEngObjectDesc child = FEngTestImage(5, "CHILD", 40, 0, 10, 60, 30, 0xFFFFFFFF);
    child.Parent = 4;
    child.ResourceIndex = 0;
    p.Objects.push_back(child);
    Files.Add(p);
    ASSERT_TRUE(FEngPushPackage("UI_Reference.fng", nullptr, 1, nullptr));
    // A line graph's line from (20, 400) to (620, 400), in clip space, drawn with the plain white.
    Texture("WHITE16X16_NOALPHA", 0xFFFFFFFFu);
    ASSERT_NE(gFEGraphLineSink, nullptr) << "the front end's renderer takes the graphs' lines";
    gFEGraphLineSink(20.0f / 320.0f - 1.0f, 1.0f - 400.0f / 240.0f, 620.0f / 320.0f - 1.0f, 1.0f - 400.0f / 240.0f,
                     0xFF00FF00u);
    EXPECT_EQ(FEngQueuedLineCount(), 1);
    const ImageData image = Draw();

    // The image's rectangle.
    EXPECT_NE(RenderTestPixel(image, 70, 110) & 0xFFFFFF, 0u);
    EXPECT_NE(RenderTestPixel(image, 168, 168) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 68, 140) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 171, 140) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 120, 108) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 120, 171) & 0xFFFFFF, 0u);

    // The text "Reference" from (320, 440): nine glyphs of 16 x 16 cells, 12 apart.
    EXPECT_NE(RenderTestPixel(image, 326, 448) & 0xFFFFFF, 0u);
    EXPECT_NE(RenderTestPixel(image, 320 + 8 * 12 + 6, 448) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 320 + 9 * 12 + 8, 448) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 316, 448) & 0xFFFFFF, 0u);

    // The rotated child's corners: local (40 +- 30, +-15), turned, moved to (320, 340).
    const float c = std::cos(kAngle), s = std::sin(kAngle);
    const float cx = 40.0f * c + 320.0f, cy = 40.0f * s + 340.0f;
    for (int corner = 0; corner < 4; corner++)
    {
        const float lx = (corner == 0 || corner == 3) ? -30.0f : 30.0f;
        const float ly = corner < 2 ? -15.0f : 15.0f;
        const float x = lx * c - ly * s + cx, y = lx * s + ly * c + cy;
        // Two pixels towards the centre is inside, three away from it outside.
        const float dx = cx - x, dy = cy - y, len = std::sqrt(dx * dx + dy * dy);
        const uint32_t inside = RenderTestPixel(image, (uint32_t)(x + 2 * dx / len), (uint32_t)(y + 2 * dy / len));
        const uint32_t outside = RenderTestPixel(image, (uint32_t)(x - 3 * dx / len), (uint32_t)(y - 3 * dy / len));
        EXPECT_NE(inside & 0xFFFFFF, 0u) << "corner " << corner;
        EXPECT_EQ(outside & 0xFFFFFF, 0u) << "corner " << corner;
    }

    // The CBV image's centre: the grey texel (128) times the corner colour. The polygon carries it
    // halved (0x80 standing for full intensity) and the device draw takes it back to full scale.
    const uint32_t centre = RenderTestPixel(image, 470, 140);
    EXPECT_NEAR(Channel(centre, 16), 128 * (64 / 2 * 2) / 255, 2) << std::hex << centre;
    EXPECT_NEAR(Channel(centre, 8), 128 * (128 / 2 * 2) / 255, 2) << std::hex << centre;
    EXPECT_NEAR(Channel(centre, 0), 128 * (255 / 2 * 2) / 255, 2) << std::hex << centre;

    // The graph line across row 400 in its own colour, over the packages, and the queue empty
    // after the frame.
    EXPECT_EQ(RenderTestPixel(image, 320, 400) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(RenderTestPixel(image, 320, 396) & 0xFFFFFF, 0u);
    EXPECT_EQ(FEngQueuedLineCount(), 0);

    ExpectMatchesReferenceIn(VX_FENG_TEST_DATA, image, "fe-package");
}
