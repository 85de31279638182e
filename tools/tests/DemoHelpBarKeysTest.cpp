// The help bar's key caps as the demo data writes them: one for every kind of button the bar
// knows, under the name the bar looks for, drawn texel for pixel at the icons' size with clear
// corners (so drawn blended), each with its sign inked on its face, and no two alike; and the
// pad's buttons for the same kinds, each with a white sign, unlike one another and unlike the cap
// of its kind.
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

bool White(uint32_t argb)
{
    return (argb >> 24) == 0xFF && (argb >> 16 & 0xFF) > 200 && (argb >> 8 & 0xFF) > 200 && (argb & 0xFF) > 200;
}

TEST(DemoHelpBarKeys, EveryKindHasItsOwnPadButtonUnlikeItsKeyCap)
{
    std::vector<TextureDesc> caps, pads;
    AppendDemoHelpBarKeyTextures(caps);
    AppendDemoHelpBarPadTextures(pads);
    ASSERT_EQ(pads.size(), (size_t)FE_NAV_KINDS);
    const int w = kDemoHelpKeyWidth, h = kDemoHelpKeyHeight, stride = kDemoHelpKeyTextureWidth;
    for (int k = 0; k < FE_NAV_KINDS; k++)
    {
        const TextureDesc &t = pads[(size_t)k];
        SCOPED_TRACE(FENavPadButtonIconNames[k]);
        EXPECT_EQ(std::string(t.Name), FENavPadButtonIconNames[k]);
        EXPECT_NE(std::string(t.Name), std::string(FENavButtonIconNames[k]));
        ASSERT_EQ(t.Width, stride);
        ASSERT_EQ(t.Height, h);
        ASSERT_EQ(t.Texels.size(), (size_t)(stride * h));
        EXPECT_EQ(t.BlendMode, 1);
        for (int corner : {0, w - 1, (h - 1) * stride, (h - 1) * stride + w - 1})
            EXPECT_EQ(t.Texels[(size_t)corner] >> 24, 0u) << "corner " << corner << " clear";
        int white = 0, button = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < stride; x++)
            {
                const uint32_t c = t.Texels[(size_t)(y * stride + x)];
                if (x >= w)
                    ASSERT_EQ(c >> 24, 0u) << "clear right of the button at " << x << ", " << y;
                white += White(c) ? 1 : 0;
                button += (c >> 24) == 0xFF ? 1 : 0;
            }
        EXPECT_GE(white, 6) << "a white sign";
        EXPECT_LE(white, button / 2) << "the button shows round it";
        for (int j = 0; j < k; j++)
            EXPECT_NE(pads[(size_t)j].Texels, t.Texels) << "unlike " << FENavPadButtonIconNames[j];
        int differ = 0;
        for (size_t i = 0; i < t.Texels.size(); i++) differ += t.Texels[i] != caps[(size_t)k].Texels[i] ? 1 : 0;
        EXPECT_GE(differ, w * h / 4) << "unlike the key cap of its kind";
    }
}

} // namespace
