// The help bar's key caps as the demo data writes them: one for every kind of button the bar
// knows, under the name the bar looks for, drawn texel for pixel at the icons' size with clear
// corners (so drawn blended), each with its sign inked on its face, and no two alike.
#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoHelpBarKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

bool Ink(uint32_t argb)
{
    return (argb >> 24) == 0xFF && (argb >> 16 & 0xFF) < 96 && (argb >> 8 & 0xFF) < 96 && (argb & 0xFF) < 96;
}

TEST(DemoHelpBarKeys, EveryKindHasItsOwnInkedCap)
{
    std::vector<TextureDesc> caps;
    AppendDemoHelpBarKeyTextures(caps);
    ASSERT_EQ(caps.size(), (size_t)FE_NAV_KINDS);
    const int w = kDemoHelpKeyWidth, h = kDemoHelpKeyHeight, stride = kDemoHelpKeyTextureWidth;
    std::vector<std::vector<bool>> signs;
    for (int k = 0; k < FE_NAV_KINDS; k++)
    {
        const TextureDesc &t = caps[(size_t)k];
        SCOPED_TRACE(FENavButtonIconNames[k]);
        EXPECT_EQ(std::string(t.Name), FENavButtonIconNames[k]);
        ASSERT_EQ(t.Width, stride);
        ASSERT_EQ(t.Height, h);
        ASSERT_EQ(t.Texels.size(), (size_t)(stride * h));
        EXPECT_EQ(t.BlendMode, 1);
        for (int corner : {0, w - 1, (h - 1) * stride, (h - 1) * stride + w - 1})
            EXPECT_EQ(t.Texels[(size_t)corner] >> 24, 0u) << "corner " << corner << " clear";
        for (int y = 0; y < h; y++)
            for (int x = w; x < stride; x++)
                ASSERT_EQ(t.Texels[(size_t)(y * stride + x)] >> 24, 0u) << "clear right of the cap at " << x << ", " << y;
        // The sign: ink inside the rim, on the face; the cap's middle row is not all one colour.
        std::vector<bool> sign((size_t)(stride * h), false);
        int inked = 0;
        for (int y = 2; y < h - 2; y++)
            for (int x = 2; x < w - 2; x++)
                if (Ink(t.Texels[(size_t)(y * stride + x)]))
                {
                    sign[(size_t)(y * stride + x)] = true;
                    inked++;
                }
        EXPECT_GE(inked, 6) << "a sign on the face";
        EXPECT_LE(inked, (w - 4) * (h - 4) / 2) << "the face shows round it";
        for (size_t j = 0; j < signs.size(); j++)
        {
            int differ = 0;
            for (size_t i = 0; i < sign.size(); i++) differ += sign[i] != signs[j][i] ? 1 : 0;
            EXPECT_GE(differ, 4) << "unlike " << FENavButtonIconNames[j];
        }
        signs.push_back(sign);
    }
}

} // namespace
