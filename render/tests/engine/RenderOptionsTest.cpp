#include "render/engine/RenderOptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace
{

TEST(RenderOptions, DefaultsAndUntouchedEnables)
{
    alignas(RenderOptions) unsigned char raw[sizeof(RenderOptions)];
    memset(raw, 0x55, sizeof(raw));
    RenderOptions *o = new (raw) RenderOptions();
    EXPECT_EQ(o->Version, 1);
    EXPECT_EQ(o->Size, 120);
    EXPECT_EQ(o->AnimatedTextureEnable, 1);
    EXPECT_EQ(o->SkyMorphEnable, 1);
    EXPECT_EQ(o->CarShadowEnable, 0);
    EXPECT_EQ(o->VSyncOn, 0);
    EXPECT_EQ(o->CarLightingEnable, 0x55555555) << "left to the caller";
    EXPECT_EQ(o->CarDamageEnable, 0x55555555);

    EXPECT_EQ(TheRenderOptions.CarLightingEnable, 0);
    EXPECT_EQ(TheRenderOptions.CarDamageEnable, 0);
    EXPECT_EQ(TheRenderOptionMaxima.Of(RO_FSAA), 0);
}

} // namespace
